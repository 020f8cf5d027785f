/*
 * Drives the clan window, which shows at most one of three panels: the clan list, a clan's
 * profile, or the form for creating and editing. Actions such as Join or Leave only send a
 * request; answers come back through calls such as ClansListOpen, ClanOpen and CreateResponse,
 * which fill rows and switch panels. profileClan holds the clan on show, and clanToSave the form's
 * draft, which the step buttons change until CreateConfirm sends it. Row lists hold handles, so a
 * row destroyed by its own answer can stay listed until the list is cleared.
 */
#include "game/realtime/ui_clan.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/core/censor.h"
#include "game/core/email_address.h"
#include "game/core/session_manager.h"
#include "game/core/ui_announcement.h"
#include "game/realtime/clan_look.h"
#include "game/realtime/requests.h"
#include "game/realtime/sender.h"
#include "game/realtime/tools.h"
#include "game/realtime/user.h"

namespace kx::realtime {

namespace {

constexpr std::int32_t kMaxMinTrophies = 5500;
constexpr std::int32_t kTrophiesStep = 100;

// The server serves nothing before the session's login: requests then are not sent.
void Send(Packet packet) {
  if (User::LoggedIn()) Sender::TCP_Send(packet);
}

void Toast(const std::string& text, AnnouncementColor color) {
  if (UI_Announcement* toasts = UI_Announcement::instance()) toasts->DisplayAnnouncement(text, color);
}

const Data::UserData& Player() {
  static const Data::UserData none;
  const User* user = User::instance();
  return user ? user->data : none;
}

template <class T>
void SetText(const Handle<T>& h, const std::string& text) {
  if (T* t = h.Get()) t->text = text;
}

void SetShown(const Handle<GameObject>& h, bool shown) {
  if (GameObject* o = h.Get()) o->SetActive(shown);
}

template <class C>
void SetShown(const Handle<C>& h, bool shown) {
  if (C* c = h.Get()) c->gameObject()->SetActive(shown);
}

void SetUsable(const Handle<ui::Button>& h, bool usable) {
  if (ui::Button* b = h.Get()) b->interactable = usable;
}

void Bind(const Handle<ui::Button>& h, const Object* target, std::function<void()> action) {
  if (ui::Button* b = h.Get()) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(target, std::move(action));
  }
}

bool RankMay(std::int32_t rank, const std::int32_t (&ranks)[2]) {
  return std::find(std::begin(ranks), std::end(ranks), rank) != std::end(ranks);
}

Color ToColor(const std::string& text, Rgb fallback) {
  // Channels go from 0..255 to 0..1, so 255 gives 1, and alpha is fixed at 1.
  const Rgb c = ClanColor(text, fallback);
  return {c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f};
}

// The colour's position in `list`, or -1 when it is not there.
std::int32_t IndexOf(const std::vector<Color>& list, const std::string& hex) {
  // Compares the written hex rather than the floats, so tiny rounding differences and alpha do not
  // matter. `hex` must be in ColorToHex's form, six upper-case digits without a prefix. The first
  // of equal colours wins.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (Tools::ColorToHex(list[i]) == hex) return static_cast<std::int32_t>(i);
  return -1;
}

// One step through a list of `count`, wrapping; from -1, next gives the first and previous the last.
std::int32_t Step(std::int32_t index, std::int32_t count, bool increase) {
  if (count <= 0) return -1;
  if (index < 0) return increase ? 0 : count - 1;
  // The remainder in C++ keeps the sign, so count is added before the second one: with 5 entries,
  // previous from 0 is (-1 % 5 + 5) % 5 = 4, and next from 4 is (5 % 5 + 5) % 5 = 0.
  return ((index + (increase ? 1 : -1)) % count + count) % count;
}

void ShowBadge(const Handle<ui::Image>& background, const Handle<ui::Image>& icon, const Data::Clan& clan,
               const std::vector<SpritePtr>& patterns) {
  if (ui::Image* b = background.Get()) b->color = ToColor(clan.backgroundColor, kDefaultBackgroundColor);
  if (ui::Image* i = icon.Get()) {
    i->color = ToColor(clan.patternColor, kDefaultPatternColor);
    const std::int32_t n = static_cast<std::int32_t>(patterns.size());
    // ClanPictureIndex maps the stored pattern to a list position; with no patterns loaded the
    // sprite is cleared, so an earlier clan's picture does not remain.
    i->sprite = n > 0 ? patterns[static_cast<std::size_t>(ClanPictureIndex(clan.pattern, n))] : nullptr;
  }
}

template <class Row>
void DestroyRows(std::vector<Handle<Row>>& rows) {
  for (Handle<Row>& row : rows)
    if (Row* r = row.Get()) Destroy(r->gameObject());  // rows an answer removed are skipped
  rows.clear();
}

// Null when the template gives no object or the object has no Row component; callers then leave
// that entry out.
template <class Row>
Row* MakeRow(const ui::Template& tmpl, const Handle<GameObject>& parent) {
  GameObject* o = ui::Instantiate(tmpl, parent.Get());
  return o ? o->GetComponent<Row>() : nullptr;
}

}  // namespace

std::string JoinTypeText(Data::ClanJoinType type) {
  switch (type) {
    case Data::ClanJoinType::AnyoneCanJoin: return "Anyone Can Join";
    case Data::ClanJoinType::TakingJoinRequests: return "Request Only";
    case Data::ClanJoinType::NotAcceptingNewMembers: return "Closed";
  }
  return "Closed";
}

// An unknown rank gives nullopt, and the member row then leaves its label as it was.
std::optional<std::string> RankText(std::int32_t rank) {
  switch (rank) {
    case 2: return "Co-Leader";
    case 1: return "Leader";
    case 0: return "Member";
    default: return std::nullopt;
  }
}

// ---- rows ----

void UI_ClanItem::Initialize(const Data::Clan& clan, const std::vector<SpritePtr>& patterns) {
  _clan = clan;
  SetText(_nameText, clan.name);
  SetText(_trophiesText, std::to_string(clan.trophies));
  SetText(_rankText, std::to_string(clan.rank));
  ShowBadge(_background, _icon, clan, patterns);
  const std::int64_t id = clan.id;
  Bind(_button, this, [id] { Send(Requests::OpenClan(id)); });
}

void UI_ClanMember::Initialize(const Data::ClanMember& member, bool viewerMayKick, std::int32_t viewerRank) {
  _data = member;
  SetText(_nameText, member.name);
  SetText(_trophiesText, std::to_string(member.trophies));
  SetText(_levelText, std::to_string(member.level));
  if (auto rank = RankText(member.rank)) SetText(_rankText, *rank);
  const bool shown = viewerMayKick && member.rank < viewerRank;
  SetShown(_kickButton, shown);
  if (!shown) return;
  // The button stays visible but greyed out for a member whose warID is 0 or more.
  SetUsable(_kickButton, member.warID < 0);
  Bind(_kickButton, this, [self = Handle<UI_ClanMember>(this)] {
    UI_ClanMember* row = self.Get();
    if (!row) return;
    // Disabled before sending so that a second click cannot repeat the request; KickResponse
    // enables it again if the kick fails.
    SetUsable(row->_kickButton, false);
    Send(Requests::KickMember(row->id()));
  });
}

// Only 1 counts as success and removes the row; its handle stays in clanMembers until
// ClearMembers.
void UI_ClanMember::KickResponse(std::int32_t result) {
  if (result == 1) Destroy(gameObject());
  else SetUsable(_kickButton, true);
}

void UI_ClanJoinRequest::Initialize(const Data::JoinRequest& request, bool viewerMayAnswer) {
  _data = request;
  SetText(_name, request.name);
  SetText(_trophies, std::to_string(request.trophies));
  SetText(_level, std::to_string(request.level));
  // Viewers without the right still see the requests, with both buttons greyed out.
  SetUsable(_acceptButton, viewerMayAnswer);
  SetUsable(_rejectButton, viewerMayAnswer);
  Bind(_acceptButton, this, [this] { Answer(true); });
  Bind(_rejectButton, this, [this] { Answer(false); });
}

void UI_ClanJoinRequest::Answer(bool accept) {
  // The server's answer is handed on as a bare result code, so this handle is how the answer finds
  // its row.
  active = this;
  SetUsable(_acceptButton, false);
  SetUsable(_rejectButton, false);
  Send(Requests::JoinResponse(_data.id, accept));
}

void UI_ClanJoinRequest::Response(std::int32_t result) {
  // Cleared first, and only if it still points here, so that another row waiting for its own
  // answer keeps its mark.
  if (active.Refers(this)) active.reset();
  if (result == 1) {
    Destroy(gameObject());
  } else {
    SetUsable(_acceptButton, true);
    SetUsable(_rejectButton, true);
  }
}

// ---- window ----

void UI_Clan::Awake() { SetShown(_elements, false); }

void UI_Clan::Start() {
  Bind(_closeButton, this, [this] { Close(); });
  Bind(_createButton, this, [this] { CreateOpen(); });
  Bind(_createConfirm, this, [this] { CreateConfirm(); });
  Bind(_createCancel, this, [this] { CreateCancel(); });
  Bind(_createJoinNext, this, [this] { CreateJoinNext(); });
  Bind(_createJoinPrev, this, [this] { CreateJoinPrev(); });
  Bind(_createTrophiesNext, this, [this] { CreateTrophiesNext(); });
  Bind(_createTrophiesPrev, this, [this] { CreateTrophiesPrev(); });
  Bind(_createPatternNext, this, [this] { CreatePatternNext(); });
  Bind(_createPatternPrev, this, [this] { CreatePatternPrev(); });
  Bind(_profileJoin, this, [this] { Join(); });
  Bind(_profileLeave, this, [this] { Leave(); });
  Bind(_profileClans, this, [this] { Clans(); });
  Bind(_profileEdit, this, [this] { Edit(); });
}

// All panels start hidden and stay so until the answer arrives: GetClans leads to the list,
// OpenClan to the profile. A player without a clan also drops the profile viewed before.
void UI_Clan::Open() {
  if (!User::LoggedIn()) User::ShowNotConnected();
  _active = true;
  SetShown(_profilePanel, false);
  SetShown(_listPanel, false);
  SetShown(_createPanel, false);
  if (Player().clanID <= 0) {
    profileClan.reset();
    Send(Requests::GetClans());
  } else {
    Send(Requests::OpenClan(0));
  }
  SetShown(_elements, true);
}

// Taken by value because the colours are normalised before the copy is kept: "0" becomes white for
// the background and black for the pattern, so CreateOpen later starts from full hex text.
void UI_Clan::ClanOpen(Data::Clan clan) {
  if (clan.backgroundColor == "0") clan.backgroundColor = "FFFFFF";
  if (clan.patternColor == "0") clan.patternColor = "000000";
  profileClan = clan;
  const Data::UserData& me = Player();
  SetShown(_profileJoin, me.clanID <= 0 && me.clanID != clan.id);
  const bool mine = me.clanID >= 1 && me.clanID == clan.id;
  SetShown(_profileLeave, mine);
  SetShown(_profileEdit, mine);
  SetShown(_profileJoinRequests, mine);
  SetUsable(_profileJoin, static_cast<std::int32_t>(clan.members.size()) < Data::clanMaxMembers);
  SetText(_profileName, clan.name);
  ShowBadge(_profileBackground, _profileIcon, clan, patterns);
  // Going through ToColor and back gives the form IndexOf compares. A colour outside the palette
  // gives -1, from which the first step lands on an end of the list.
  bgColorIndex = IndexOf(_backgroundColors, Tools::ColorToHex(ToColor(clan.backgroundColor, kDefaultBackgroundColor)));
  patternColorIndex = IndexOf(_patternColors, Tools::ColorToHex(ToColor(clan.patternColor, kDefaultPatternColor)));
  // CloseRequestsList disables this button; the reloaded profile makes it usable again.
  SetUsable(_profileRequestsClose, true);

  ClearMembers();
  const bool mayKick = me.clanID > 0 && me.clanID == clan.id && RankMay(me.clanRank, Data::clanRanksWithKickMembersPermission);
  std::vector<Data::ClanMember> members = clan.members;
  // Lowest townHallLevel comes first; the stable sort keeps members of equal level in the order
  // received. Levels 3, 1, 3 become 1 and then the two 3s as they came.
  std::stable_sort(members.begin(), members.end(),
                   [](const Data::ClanMember& a, const Data::ClanMember& b) { return a.townHallLevel < b.townHallLevel; });
  for (const Data::ClanMember& m : members)
    if (auto* row = MakeRow<UI_ClanMember>(memberRowTemplate, _profileMembersGrid)) {
      row->Initialize(m, mayKick, me.clanRank);
      clanMembers.emplace_back(row);
    }

  SetShown(_profileRequestsPanel, false);
  SetShown(_listPanel, false);
  SetShown(_createPanel, false);
  SetShown(_profilePanel, true);
}

void UI_Clan::ClansListOpen(const Data::ClansList& list) {
  DestroyRows(clanItems);
  for (const Data::Clan& clan : list.clans)
    if (auto* row = MakeRow<UI_ClanItem>(clanRowTemplate, _clansParent)) {
      row->Initialize(clan, patterns);
      clanItems.emplace_back(row);
    }
  SetShown(_createButton, Player().clanID <= 0);
  const bool hasClans = !list.clans.empty();
  // On page 1 of 3 only next and last are usable, on page 3 only previous and first; an empty list
  // turns off all four.
  const bool forward = list.page != list.pagesCount && hasClans;
  const bool back = list.page != 1 && hasClans;
  SetUsable(_nextButton, forward);
  SetUsable(_lastButton, forward);
  SetUsable(_prevButton, back);
  SetUsable(_firstButton, back);
  SetText(_pageText, std::to_string(list.page) + "/" + std::to_string(list.pagesCount));
  SetShown(_listPanel, true);
  SetShown(_profilePanel, false);
  SetShown(_createPanel, false);
}

void UI_Clan::Clans() { Send(Requests::GetClans()); }

void UI_Clan::Join() {
  // Does nothing when no profile is held, as after Open for a player without a clan.
  if (profileClan) Send(Requests::JoinClan(profileClan->id));
}

void UI_Clan::Leave() { Send(Requests::LeaveClan()); }

void UI_Clan::RequestsOpen() { Send(Requests::JoinRequests()); }

void UI_Clan::OpenRequestsList(const std::vector<Data::JoinRequest>& requests) {
  // The rows are about to go, so an answer to an old row must not find one of them.
  UI_ClanJoinRequest::active.reset();
  ClearRequests();
  const Data::UserData& me = Player();
  const bool mayAnswer = me.clanID > 0 && RankMay(me.clanRank, Data::clanRanksWithAcceptJoinRequstsPermission);
  for (const Data::JoinRequest& r : requests)
    if (auto* row = MakeRow<UI_ClanJoinRequest>(requestRowTemplate, _profileRequestGrid)) {
      row->Initialize(r, mayAnswer);
      requestItems.emplace_back(row);
    }
  SetShown(_profileRequestsPanel, true);
}

void UI_Clan::CloseRequestsList() {
  SetUsable(_profileRequestsClose, false);
  // Asks for the clan again instead of just hiding the panel, so members accepted meanwhile can
  // appear.
  Open();
}

// An answer for a member no longer listed, for example after a refill, is ignored.
void UI_Clan::kickResponse(std::int64_t memberID, std::int32_t result) {
  for (Handle<UI_ClanMember>& h : clanMembers)
    if (UI_ClanMember* row = h.Get(); row && row->id() == memberID) {
      row->KickResponse(result);
      return;
    }
}

// Fills the draft from profileClan if there is one, otherwise with defaults. `edit` has no effect
// on the form; it only decides whether CreateConfirm sends EditClan or CreateClan.
void UI_Clan::CreateOpen(bool edit) {
  editingProfile = edit;
  clanToSave = Data::Clan();
  if (profileClan) {
    clanToSave.name = profileClan->name;
    clanToSave.minTrophies = profileClan->minTrophies;
    clanToSave.pattern = profileClan->pattern;
    clanToSave.background = profileClan->background;
    clanToSave.patternColor = profileClan->patternColor;
    clanToSave.backgroundColor = profileClan->backgroundColor;
    clanToSave.joinType = profileClan->joinType;
  } else {
    clanToSave.name.clear();
    clanToSave.patternColor = "000000";
    clanToSave.backgroundColor = "FFFFFF";
    clanToSave.joinType = Data::ClanJoinType::AnyoneCanJoin;
  }
  const std::int32_t n = static_cast<std::int32_t>(patterns.size());
  // Brings the pattern into range before the step buttons and the badge use it as an index.
  clanToSave.pattern = n > 0 ? ClanPictureIndex(clanToSave.pattern, n) : 0;
  bgColorIndex = IndexOf(_backgroundColors, Tools::ColorToHex(ToColor(clanToSave.backgroundColor, kDefaultBackgroundColor)));
  patternColorIndex = IndexOf(_patternColors, Tools::ColorToHex(ToColor(clanToSave.patternColor, kDefaultPatternColor)));
  // Set without notifying, so filling the field does not count as typing by the player.
  if (ui::InputField* f = _createName.Get()) f->SetTextWithoutNotify(clanToSave.name);
  ShowForm();
  SetShown(_createPanel, true);
  SetShown(_listPanel, false);
  SetShown(_profilePanel, false);
}

// Redraws from clanToSave after a step. The name is left out, so stepping a value does not
// overwrite what is being typed.
void UI_Clan::ShowForm() {
  SetText(_createTrophiesText, std::to_string(clanToSave.minTrophies));
  SetText(_createJoinText, JoinTypeText(clanToSave.joinType));
  ShowBadge(_createBackground, _createIcon, clanToSave, patterns);
}

void UI_Clan::CreateJoinNext() {
  using J = Data::ClanJoinType;
  // Cycles anyone, request only, closed, and back to anyone; CreateJoinPrev runs the same ring
  // backwards.
  const J t = clanToSave.joinType;
  clanToSave.joinType = t == J::NotAcceptingNewMembers ? J::AnyoneCanJoin
                        : t == J::AnyoneCanJoin        ? J::TakingJoinRequests
                                                       : J::NotAcceptingNewMembers;
  ShowForm();
}

void UI_Clan::CreateJoinPrev() {
  using J = Data::ClanJoinType;
  const J t = clanToSave.joinType;
  clanToSave.joinType = t == J::TakingJoinRequests ? J::AnyoneCanJoin
                        : t == J::AnyoneCanJoin    ? J::NotAcceptingNewMembers
                                                   : J::TakingJoinRequests;
  ShowForm();
}

void UI_Clan::CreateTrophiesNext() {
  clanToSave.minTrophies += kTrophiesStep;
  // 5500 + 100 = 5600 passes the maximum and wraps to 0.
  if (clanToSave.minTrophies > kMaxMinTrophies) clanToSave.minTrophies = 0;
  ShowForm();
}

void UI_Clan::CreateTrophiesPrev() {
  clanToSave.minTrophies -= kTrophiesStep;
  // 0 - 100 = -100 wraps to 5500, the reverse of the step above.
  if (clanToSave.minTrophies < 0) clanToSave.minTrophies = kMaxMinTrophies;
  ShowForm();
}

void UI_Clan::CreatePatternNext() {
  // Step returns -1 when there are no patterns; the draft then holds 0 instead.
  clanToSave.pattern = std::max(0, Step(clanToSave.pattern, static_cast<std::int32_t>(patterns.size()), true));
  ShowForm();
}

void UI_Clan::CreatePatternPrev() {
  clanToSave.pattern = std::max(0, Step(clanToSave.pattern, static_cast<std::int32_t>(patterns.size()), false));
  ShowForm();
}

void UI_Clan::UpdateBGColor(bool increase) {
  // CreateOpen sets the starting index. With an empty palette Step gives -1, and the draft keeps
  // its colour.
  bgColorIndex = Step(bgColorIndex, static_cast<std::int32_t>(_backgroundColors.size()), increase);
  if (bgColorIndex < 0) return;
  const Color c = _backgroundColors[static_cast<std::size_t>(bgColorIndex)];
  if (ui::Image* b = _createBackground.Get()) b->color = c;
  clanToSave.backgroundColor = Tools::ColorToHex(c);
}

void UI_Clan::UpdatePatternColor(bool increase) {
  patternColorIndex = Step(patternColorIndex, static_cast<std::int32_t>(_patternColors.size()), increase);
  if (patternColorIndex < 0) return;
  const Color c = _patternColors[static_cast<std::size_t>(patternColorIndex)];
  if (ui::Image* i = _createIcon.Get()) i->color = c;
  clanToSave.patternColor = Tools::ColorToHex(c);
}

void UI_Clan::CreateConfirm() {
  const ui::InputField* input = _createName.Get();
  const std::string name = TrimWhiteSpace(input ? input->text() : std::string());
  if (name.empty() || static_cast<std::int32_t>(name.size()) < Data::clanNameMinLength) {
    Toast("Clan Name should not be less than " + std::to_string(Data::clanNameMinLength) + " characters!",
          AnnouncementColor::Red());
    return;
  }
  const SessionManager* hub = SessionManager::instance();
  if (hub && hub->censor && hub->censor->Test(name)) {
    Toast("Inappropriate words used. Please choose a better clan name.", AnnouncementColor::Red());
    return;
  }
  ClanForm form;
  // The name comes from the input field, as clanToSave.name still holds the text the form opened
  // with.
  form.name = name;
  form.minTrophies = clanToSave.minTrophies;
  form.pattern = clanToSave.pattern;
  form.background = clanToSave.background;
  form.patternColor = clanToSave.patternColor == "0" ? "000000" : clanToSave.patternColor;
  form.backgroundColor = clanToSave.backgroundColor == "0" ? "FFFFFF" : clanToSave.backgroundColor;
  form.joinType = clanToSave.joinType;
  Send(editingProfile ? Requests::EditClan(form) : Requests::CreateClan(form));
}

// Any refusal leaves the form open with its draft, so the player can change it and confirm again.
void UI_Clan::CreateResponse(std::int32_t result) {
  switch (result) {
    case 1:
      if (User* user = User::instance()) user->RushSyncRequest();
      Close();
      Toast("Clan Created Successfully!", AnnouncementColor::Green());
      break;
    case 2: Toast("You already are in a clan!", AnnouncementColor::Red()); break;
    case 3: Toast("You can only join a clan once every 24 hours!", AnnouncementColor::Red()); break;
    case 4: Toast("You don't have enough resources!", AnnouncementColor::Red()); break;
    default: Toast("Failed to create the clan!", AnnouncementColor::Red()); break;
  }
}

void UI_Clan::ClearMembers() { DestroyRows(clanMembers); }
void UI_Clan::ClearRequests() { DestroyRows(requestItems); }

void UI_Clan::ClearRows() {
  ClearMembers();
  ClearRequests();
  DestroyRows(clanItems);
}

// Rows are destroyed, but profileClan and the draft stay.
void UI_Clan::Close() {
  ClearRows();
  _active = false;
  SetShown(_elements, false);
}

}  // namespace kx::realtime
