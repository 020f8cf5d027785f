/*
 * Drives the conference window from state held elsewhere: `BackEndLogin::isInConf` picks the view,
 * and ConferenceManager supplies the name, role lists, applications and administrator flag.
 * Opening asks for a new listing and shows the state already known; Refresh then redraws the
 * window in place if it is still shown. The button handlers hand their requests to
 * ConferenceManager, some by way of the menu's text-entry and confirmation dialogs, and the row
 * components do so for the id they hold. Member and applicant rows are remembered by handle, so a
 * redraw or a close can destroy them.
 */
#include "game/social/conference_window.h"

#include "engine/ui/tween.h"
#include "game/backend/backend_login.h"
#include "game/backend/conference_manager.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/shell/dialogs.h"
#include "game/shell/main_menu.h"

namespace kx {

namespace {

void SetShown(const Handle<GameObject>& h, bool shown) {
  if (GameObject* g = h.Get()) g->SetActive(shown);
}

// Without a login the key is built from an empty id, so a caller that must not send such a key
// checks the id first, as Open does.
backend::EntityKey OwnKey() {
  BackEndLogin* login = BackEndLogin::instance();
  return ConferenceManager::EntityKeyMaker(login ? login->entityId : std::string());
}

}  // namespace

void ConferenceUIManager::Awake() { SocialLinks::Get().conference = this; }

void ConferenceUIManager::OnDestroy() {
  // Clears the link only while it still points here, so a display that registered later keeps its
  // place.
  if (SocialLinks::Get().conference == this) SocialLinks::Get().conference = nullptr;
}

void ConferenceUIManager::Open() {
  if (ConferenceManager* m = ConferenceManager::instance()) {
    BackEndLogin* login = BackEndLogin::instance();
    // The listing needs the player's entity id; without one the request is skipped and the window
    // opens all the same.
    if (login && !login->entityId.empty()) m->ListGroups(OwnKey());
  }
  Init();
}

void ConferenceUIManager::Init() {
  BackEndLogin* login = BackEndLogin::instance();
  if (login && login->isInConf) EnableConferenceView();
  else EnableJoinCreate();
  GameObject* w = window.Get();
  if (!w) return;
  // Scale drops to zero before the object is activated, so the window is not seen at full size
  // before the tween grows it.
  w->transform().localScale = {0, 0, 1};
  w->SetActive(true);
  ui::TweenScale(w, {1, 1, 1});
}

void ConferenceUIManager::Refresh() {
  GameObject* w = window.Get();
  // A hidden window ignores the new listing, as the next Init reads the manager's state afresh.
  if (!w || !w->activeSelf()) return;
  // The open window shows the new listing in place (no second pop-in).
  BackEndLogin* login = BackEndLogin::instance();
  if (login && login->isInConf) EnableConferenceView();
  else EnableJoinCreate();
}

void ConferenceUIManager::EnableConferenceView() {
  ConferenceManager* m = ConferenceManager::instance();
  SetConferenceName(m ? m->conferenceName : std::string());
  ClearRows();  // a second Init shows every row once
  ListGroupMembers();
  ListGroupApplications();
  SetShown(createOrJoinWindow, false);
  SetShown(conferenceViewWindow, true);
}

void ConferenceUIManager::EnableJoinCreate() {
  SetShown(createOrJoinWindow, true);
  SetShown(conferenceViewWindow, false);
  SetConferenceName("conference manager");
}

void ConferenceUIManager::SetConferenceName(const std::string& val) {
  if (ui::Text* t = conferenceNameText.Get()) t->text = val;
}

// Appends one row per member of each role: a role with two members followed by a role with one
// gives three rows. It does not clear first, so the caller must run ClearRows before it.
void ConferenceUIManager::ListGroupMembers() {
  ConferenceManager* m = ConferenceManager::instance();
  if (!m) return;
  for (const backend::GroupRole& role : m->groupMembersList)
    for (const backend::EntityKey& member : role.members) {
      GameObject* row = ui::Instantiate(memberRowTemplate, memberViewParent.Get());
      // One failed row ends the whole listing, because the remaining rows would use the same
      // template and parent. Rows made so far stay in the list and are still cleaned up.
      if (!row) return;
      if (auto* r = row->GetComponent<GroupMemberListObject>()) r->SetUpBtn(role.roleId, member.id, m->isAdmin);
      memberObjs.push_back(row);
    }
}

void ConferenceUIManager::ListGroupApplications() {
  ConferenceManager* m = ConferenceManager::instance();
  if (!m) return;
  for (const backend::GroupApplication& app : m->groupApplications) {
    GameObject* row = ui::Instantiate(applicantRowTemplate, applicationViewParent.Get());
    if (!row) return;
    if (auto* r = row->GetComponent<GroupApplicantListObject>()) r->SetUpBtn(app.entity.id, m->isAdmin);
    appObjs.push_back(row);
  }
}

void ConferenceUIManager::OnClickJoinConfBtn() {
  MainMenuUIManager* menu = MainMenuUIManager::instance();
  if (!menu || !menu->textInputWindow) return;
  // The callback is set before the dialog opens. OwnKey is called inside it, so the key reflects
  // the login at the time the text is submitted.
  menu->textInputWindow->joinConference = [](const std::string& groupId) {
    if (ConferenceManager* m = ConferenceManager::instance()) m->ApplyToGroup(groupId, OwnKey());
  };
  menu->textInputWindow->InitForJoinConference();
}

void ConferenceUIManager::OnClickCreateConfBtn() {
  MainMenuUIManager* menu = MainMenuUIManager::instance();
  if (!menu || !menu->textInputWindow) return;
  menu->textInputWindow->createConference = [](const std::string& name) {
    if (ConferenceManager* m = ConferenceManager::instance()) m->CreateGroup(name, OwnKey());
  };
  menu->textInputWindow->InitForCreateConference();
}

void ConferenceUIManager::OnClickLeaveGroup() {
  MainMenuUIManager* menu = MainMenuUIManager::instance();
  if (!menu || !menu->confirmationInputHandler) return;
  // The dialog may outlive this component, so the callback holds a handle and does nothing once
  // the component is gone.
  menu->confirmationInputHandler->Ask("Are you sure want to leave this conference?", [self = Handle<ConferenceUIManager>(this)] {
    if (ConferenceUIManager* me = self.Get()) me->LeaveGroup();
  });
}

void ConferenceUIManager::LeaveGroup() {
  BackEndLogin* login = BackEndLogin::instance();
  ConferenceManager* m = ConferenceManager::instance();
  // Leaving is the same request as removing a member, made with the player's own id and the entity
  // type from the login.
  if (login && m) m->KickMember({login->entityId, login->entityType});
}

void ConferenceUIManager::SubmitChatEntry(const std::string& val) {
  // Our texts draw no markup, so the name's colour tags are the line's "Name" child drawn
  // green; a typed tag shows as typed.
  GameObject* line = ui::Instantiate(chatLineTemplate, chatViewParent.Get());
  if (!line) return;
  if (auto* t = ui::FindChild<ui::Text>(line, "Name")) t->text = GetUsername();
  // Cuts the message again here whatever the input field allowed: with the limit at 120, a string
  // of size 130 keeps its first 120 and one of size 120 passes whole.
  if (auto* t = ui::FindChild<ui::Text>(line, "Message"))
    t->text = val.size() > static_cast<size_t>(chatInputCharacterLimit) ? val.substr(0, chatInputCharacterLimit) : val;
}

std::string ConferenceUIManager::GetUsername() const {
  SessionManager* hub = SessionManager::instance();
  return hub && hub->currentPlayerProfile ? hub->currentPlayerProfile->userDisplayName : std::string();
}

void ConferenceUIManager::CloseWindow() {
  GameObject* w = window.Get();
  // A window that is not visible skips the tween and finishes at once, so the rows are cleared on
  // this path too.
  if (!w || !w->activeInHierarchy()) {
    OnCompleteTween();
    return;
  }
  ui::TweenScale(w, {0, 0, 1}, ui::kPanelTweenSeconds, Ease::InOutQuart, [self = Handle<ConferenceUIManager>(this)] {
    if (ConferenceUIManager* me = self.Get()) me->OnCompleteTween();
  });
}

void ConferenceUIManager::OnCompleteTween() {
  SetShown(window, false);
  ClearRows();
}

void ConferenceUIManager::ClearRows() {
  // Both lists get the same treatment. A row already destroyed resolves to null and is skipped,
  // and emptying the list keeps a second call harmless.
  for (auto* list : {&memberObjs, &appObjs}) {
    for (Handle<GameObject>& row : *list)
      if (GameObject* g = row.Get()) Destroy(g);
    list->clear();
  }
}

// ---- rows ----

void GroupApplicantListObject::SetUpBtn(const std::string& id, bool showAcceptBtn) {
  // The id is kept apart from the label because the click handler sends memberID, not the shown
  // text.
  memberID = id;
  if (ui::Text* t = memberNameTxt.Get()) t->text = id;
  if (ui::Button* b = acceptMemberBtn.Get()) b->gameObject()->SetActive(showAcceptBtn);
}

void GroupApplicantListObject::OnClickAcceptMember() {
  if (ConferenceManager* m = ConferenceManager::instance()) m->AcceptApplication(memberID);
}

void GroupMemberListObject::SetUpBtn(const std::string& role, const std::string& id, bool showKicBtn) {
  if (ui::Text* t = memberRoleTxt.Get()) t->text = role;
  memberID = id;
  if (ui::Text* t = memberNameTxt.Get()) t->text = id;
  BackEndLogin* login = BackEndLogin::instance();
  // For an administrator's own row showKicBtn and own are both true, so the button is hidden.
  // Without a login own is false and showKicBtn alone decides.
  const bool own = login && id == login->entityId;
  if (ui::Button* b = kickMemberBtn.Get()) b->gameObject()->SetActive(showKicBtn && !own);
}

void GroupMemberListObject::OnClickKickMember() {
  if (ConferenceManager* m = ConferenceManager::instance()) m->KickMember(ConferenceManager::EntityKeyMaker(memberID));
}

}  // namespace kx
