/*
 * Runs a chat window with a clan tab and a global tab that share one poll cycle. Open picks the
 * tab and polls; Poll passes the newest row's id to the chat request, and ChatSynced appends what
 * comes back, so the rows themselves hold the place to read on from. Update starts the next poll
 * once the sync period has passed and the last one is answered or given up. Send locks the input
 * until ChatSendResponse or a timeout unlocks it.
 */
#include "game/realtime/ui_chat.h"

#include "engine/core/log.h"
#include "game/core/censor.h"
#include "game/core/email_address.h"
#include "game/core/session_manager.h"
#include "game/core/ui_announcement.h"
#include "game/realtime/requests.h"
#include "game/realtime/sender.h"
#include "game/realtime/user.h"

namespace kx::realtime {

namespace {

constexpr float kTweenSeconds = 0.1f;

// Without a User the shared default data is returned, so callers need no null check.
const Data::UserData& Player() {
  static const Data::UserData none;
  const User* user = User::instance();
  return user ? user->data : none;
}

void SetShown(const Handle<GameObject>& h, bool shown) {
  if (GameObject* o = h.Get()) o->SetActive(shown);
}

template <class C>
void SetShown(const Handle<C>& h, bool shown) {
  if (C* c = h.Get()) c->gameObject()->SetActive(shown);
}

template <class C>
void SetUsable(const Handle<C>& h, bool usable) {
  if (C* c = h.Get()) c->interactable = usable;
}

void Bind(const Handle<ui::Button>& h, const Object* target, std::function<void()> action) {
  if (ui::Button* b = h.Get()) {
    // Clearing first keeps a repeated Bind from running the action twice per click.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(target, std::move(action));
  }
}

// Reads exactly n decimal digits at `at` and moves past them; too little text or a non-digit gives
// -1 and leaves `at` where it was.
int Digits(std::string_view t, std::size_t& at, std::size_t n) {
  if (at + n > t.size()) return -1;
  int v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = t[at + i];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  at += n;
  return v;
}

// Walks back from the last row, because a row may be destroyed while its handle is still listed; 0
// means no live row.
std::int64_t NewestId(const std::vector<Handle<UI_ChatItem>>& rows) {
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (const UI_ChatItem* row = it->Get()) return row->id();
  return 0;
}

void Trim(std::vector<Handle<UI_ChatItem>>& rows, std::int32_t max) {
  while (static_cast<std::int32_t>(rows.size()) > max) {
    // The oldest rows stand in front, so those go first.
    if (UI_ChatItem* row = rows.front().Get()) Destroy(row->gameObject());
    rows.erase(rows.begin());
  }
}

}  // namespace

std::optional<DateTime> ReadChatTime(std::string_view text) {
  if (auto t = DateTime::Parse(text)) return t;
  // yyyy-mm-dd hh:mm:ss, with a "T" in place of the blank in the XML-schema form
  std::size_t at = 0;
  // For "2024-05-06T07:08:09" the parts are 2024, 5, 6, 7, 8 and 9. Failures are only collected
  // here and tested together at the end, and text after the seconds is ignored.
  const int year = Digits(text, at, 4);
  const bool d1 = at < text.size() && text[at++] == '-';
  const int month = Digits(text, at, 2);
  const bool d2 = at < text.size() && text[at++] == '-';
  const int day = Digits(text, at, 2);
  const bool sep = at < text.size() && (text[at] == ' ' || text[at] == 'T') && ++at;
  const int hour = Digits(text, at, 2);
  const bool c1 = at < text.size() && text[at++] == ':';
  const int minute = Digits(text, at, 2);
  const bool c2 = at < text.size() && text[at++] == ':';
  const int second = Digits(text, at, 2);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || !d1 || !d2 || !sep || !c1 || !c2)
    return std::nullopt;
  return DateTime::FromParts(year, month, day, hour, minute, second);
}

void UI_ChatItem::Inirialize(const Data::CharMessage& message, DateTime serverNow) {
  _data = message;
  if (ui::Text* t = _nameText.Get()) t->text = message.name;
  if (ui::Text* t = _messageText.Get()) t->text = message.message;
  // A time that cannot be read is shown as serverNow.
  if (ui::Text* t = _timeText.Get()) t->text = ReadChatTime(message.time).value_or(serverNow).ToString();
}

void UI_Chat::Awake() { SetShown(_elements, false); }

void UI_Chat::Start() {
  Bind(_buttonSend, this, [this] { Send(); });
  Bind(_buttonClose, this, [this] { Close(); });
  Bind(_buttonClan, this, [this] { Clan(); });
  Bind(_buttonGlobal, this, [this] { Global(); });
}

void UI_Chat::Open() {
  if (!User::LoggedIn()) User::ShowNotConnected();
  // An earlier opening may have been closed with a message still unanswered; its lock must not
  // carry over.
  sending = false;
  sendWaited_ = 0;
  if (ui::Text* t = _chatLabelText.Get()) t->text.clear();
  SetShown(_chatGridClan, true);
  SetShown(_chatGridGlobal, true);
  SetUsable(_buttonClan, false);
  SetUsable(_buttonGlobal, false);
  SetShown(_elements, true);
  type = Player().clanID > 0 ? Data::ChatType::clan : Data::ChatType::global;
  if (GameObject* p = _panel.Get()) {
    p->transform().localScale = {0, 0, 1};
    ui::TweenScale(p, {1, 1, 1}, kTweenSeconds, Ease::InOutQuart, nullptr);
  }
  ShowTab(type);
  SetUsable(_inputMessage, true);
  SetUsable(_buttonSend, true);
  _active = true;
  Poll();
}

void UI_Chat::ShowTab(Data::ChatType tab) {
  const bool clan = tab == Data::ChatType::clan;
  if (ui::Text* t = _chatLabelText.Get()) t->text = clan ? "Conference" : "Global";
  SetShown(_clanParent, clan);
  SetShown(_globalParent, !clan);
  SetShown(_buttonClan, !clan);
  // The clan tab can be chosen only from the global tab and by a player who has a clan.
  SetUsable(_buttonClan, !clan && Player().clanID > 0);
  SetShown(_buttonGlobal, clan);
  SetUsable(_buttonGlobal, clan);
}

void UI_Chat::Clan() {
  type = Data::ChatType::clan;
  ShowTab(type);
  Poll();
}

void UI_Chat::Global() {
  type = Data::ChatType::global;
  ShowTab(type);
  Poll();
}

void UI_Chat::Poll() {
  timer = 0;
  updating = true;
  pollWaited_ = 0;
  const auto& rows = type == Data::ChatType::clan ? clanChats : globalChats;
  Packet p = Requests::GetChats(type, NewestId(rows));
  // Without a login nothing is sent, yet updating stays set, so the next try waits for the timeout
  // in Update.
  if (User::LoggedIn()) Sender::TCP_Send(p);
}

void UI_Chat::Update() {
  if (!_active) return;
  const float dt = engine().time().deltaTime;
  const float timeout = kAnswerTimeoutPeriods * static_cast<float>(Data::chatSyncPeriod);
  // Answers that never come must not stop the polls or keep the input locked for good.
  if (updating && (pollWaited_ += dt) >= timeout) {
    LogWarning("KX: a chat poll got no answer; polling again");
    updating = false;
  }
  if (sending && (sendWaited_ += dt) >= timeout) {
    LogWarning("KX: a chat message got no answer");
    UnlockInput(false);
  }
  // The timer stops at the period and waits there while a poll is pending, so Update does not
  // stack polls.
  if (timer < static_cast<float>(Data::chatSyncPeriod)) timer += dt;
  else if (!updating) Poll();
}

void UI_Chat::ChatSynced(const std::vector<Data::CharMessage>& messages) {
  if (!_active) return;
  // Kept per tab, since one answer may mix both types and ids are compared only within a type.
  std::int64_t newestClan = NewestId(clanChats), newestGlobal = NewestId(globalChats);
  const DateTime now = Player().nowTime;
  for (const Data::CharMessage& m : messages) {
    const bool clan = m.type == Data::ChatType::clan;
    std::int64_t& newest = clan ? newestClan : newestGlobal;
    if (m.id <= newest) continue;  // already shown (a repeated or late answer)
    // With 7 as the newest, ids 7, 8, 8, 9 add rows for 8 and 9. A lower id arriving after a
    // higher one is dropped too, so rows stay in ascending order and NewestId can rely on the
    // last.
    newest = m.id;
    GameObject* o = ui::Instantiate(messageRowTemplate, (clan ? _chatGridClan : _chatGridGlobal).Get());
    UI_ChatItem* row = o ? o->GetComponent<UI_ChatItem>() : nullptr;
    if (!row) continue;
    row->Inirialize(m, now);
    (clan ? clanChats : globalChats).emplace_back(row);
  }
  Trim(clanChats, Data::clanChatArchiveMaxMessages);
  Trim(globalChats, Data::globalChatArchiveMaxMessages);
  // The newest message is at the bottom; keep it in view.
  for (const Handle<GameObject>& grid : {_chatGridClan, _chatGridGlobal})
    if (GameObject* g = grid.Get())
      if (auto* scroll = g->GetComponentInParent<ui::ScrollRect>()) scroll->SetVerticalNormalizedPosition(0);
  updating = false;
}

void UI_Chat::Send() {
  ui::InputField* input = _inputMessage.Get();
  const std::string text = TrimWhiteSpace(input ? input->text() : std::string());
  if (text.empty()) return;
  const SessionManager* hub = SessionManager::instance();
  if (hub && hub->censor && hub->censor->Test(text)) {
    if (UI_Announcement* toasts = UI_Announcement::instance())
      toasts->DisplayAnnouncement("Inappropriate words used. Please write another message.", AnnouncementColor::Red());
    return;
  }
  sending = true;
  sendWaited_ = 0;
  SetUsable(_inputMessage, false);
  SetUsable(_buttonSend, false);
  // The clan id goes along only for the clan tab; global messages carry 0.
  Packet p = Requests::SendChat(text, type, type == Data::ChatType::clan ? Player().clanID : 0);
  if (User::LoggedIn()) Sender::TCP_Send(p);
}

// A timeout keeps the typed text so the player can send it again; an answer clears it.
void UI_Chat::UnlockInput(bool clearText) {
  sending = false;
  if (clearText)
    if (ui::InputField* input = _inputMessage.Get()) input->SetText("");
  SetUsable(_inputMessage, true);
  SetUsable(_buttonSend, true);
}

void UI_Chat::ChatSendResponse(std::int32_t) { UnlockInput(true); }

void UI_Chat::Close() {
  _active = false;
  SetShown(_chatGridClan, false);
  SetShown(_chatGridGlobal, false);
  SetUsable(_inputMessage, false);
  SetUsable(_buttonSend, false);
  if (GameObject* p = _panel.Get()) {
    // Hiding waits for the tween to end, so the shrinking panel stays visible. The lambda copies
    // the handle and does not touch the window object.
    ui::TweenScale(p, {0, 0, 1}, kTweenSeconds, Ease::InOutQuart, [h = _elements] { SetShown(h, false); });
  } else {
    SetShown(_elements, false);
  }
}

}  // namespace kx::realtime
