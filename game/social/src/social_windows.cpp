/*
 * Builds the three social windows as node trees and wires their buttons to the managers. Each
 * builder makes a hidden window, puts its manager on a separate node of the layer, fills in the
 * manager's handles and row templates, and returns an opening action. The templates run later,
 * when a manager adds a row, and the child names they give are the ones the managers look up.
 * Callbacks hold handles instead of raw pointers, so a click after its target is gone does
 * nothing.
 */
#include "game/social/social_windows.h"

#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "game/backend/backend_login.h"
#include "game/shell/dialogs.h"
#include "game/shell/main_menu.h"
#include "game/shell/shell_ui.h"
#include "game/social/conference_window.h"
#include "game/social/friends_window.h"
#include "game/social/leaderboard_window.h"

namespace kx {

namespace {

// The same green as the `#00FF08` in the conference manager's startColorTagUN: hex 08 is 8, hence
// 8/255 for blue.
const Color kNameGreen{0, 1, 8.f / 255.f, 1};

/// A hidden full-screen window: a dimmed backdrop that takes the touches behind it, a panel
/// and a close button.
GameObject* Window(const ShellArt& art, GameObject& layer, const char* name, Vec2 panelSize, GameObject** panel) {
  auto* dim = ui::AddNode<ui::Image>(&layer, name);
  dim->rectTransform()->Stretch();
  dim->color = {0.02f, 0.03f, 0.07f, 0.92f};
  GameObject* w = dim->gameObject();
  // Hidden before the panel is added, so the contents are built under an inactive parent and
  // nothing shows until the window is opened.
  w->SetActive(false);
  *panel = ShellPanel(art, w, "Panel", {0, 0}, panelSize)->gameObject();
  return w;
}

ui::Button* CloseButton(const ShellArt& art, GameObject* panel, Vec2 at, std::function<void()> close) {
  ui::Button* b = ShellButton(art, panel, "Close", "Close", at, {260, 90});
  b->onClick.AddPersistentListener(std::move(close));
  return b;
}

std::function<void()> Hider(GameObject* w) {
  // Captures a handle, so the returned action may be kept longer than the window and then does
  // nothing.
  return [h = Handle<GameObject>(w)] {
    if (GameObject* g = h.Get()) g->SetActive(false);
  };
}

/// A column of rows (top to bottom) under `parent`.
GameObject* RowList(GameObject* parent, const char* name, Vec2 at, Vec2 size) {
  // The layout group places the children, so a row template sets its own size and leaves its
  // position alone.
  auto* rt = ui::CreateNode(parent, name);
  ShellPlace(rt, at, size);
  auto* layout = rt->gameObject()->AddComponent<ui::VerticalLayoutGroup>();
  layout->spacing = 6;
  return rt->gameObject();
}

/// The node the managers live on: always active while the menu is.
GameObject* ManagerHost(GameObject& layer, const char* name) { return ui::CreateNode(&layer, name)->gameObject(); }

// Binds a button to a member function without arguments. The target is passed to AddListener as
// well as captured by handle, and the handle is looked up at click time, before the call.
template <class T>
void OnClick(ui::Button* b, T* target, void (T::*fn)()) {
  b->onClick.AddListener(target, [h = Handle<T>(target), fn] {
    if (T* t = h.Get()) (t->*fn)();
  });
}

}  // namespace

std::function<void()> BuildLeaderboardWindow(GameObject& layer, const ShellArt& art) {
  GameObject* panel = nullptr;
  GameObject* w = Window(art, layer, "Leaderboard Window", {1700, 960}, &panel);
  auto* m = ManagerHost(layer, "Leaderboard Manager")->AddComponent<LeaderboardWindowManager>();
  m->leaderboardLabelTxt = ShellLabel(panel, "Board Title", "Trophies", {250, 410}, {1000, 80}, 52);
  ShellLabel(panel, "Global Heading", "Global", {-620, 330}, {380, 60}, 40);
  ShellLabel(panel, "Friends Heading", "Friends", {-620, -60}, {380, 60}, 40);
  // Pairs a button's node name and caption with the method it runs. The first four entries are the
  // global boards and the last four the friends boards; the position formula below relies on that
  // order.
  struct Board {
    const char* name;
    const char* label;
    void (LeaderboardWindowManager::*show)();
  } const boards[] = {
      {"Global Trophies", "Trophies", &LeaderboardWindowManager::ShowGlobalTrophiesLeaderboard},
      {"Global Longest Field Goal", "Longest FG", &LeaderboardWindowManager::ShowGlobalLongFGLeaderboard},
      {"Global Passing Yards", "Pass Yards", &LeaderboardWindowManager::ShowGlobalMostPassLeaderboard},
      {"Global Rushing Yards", "Rush Yards", &LeaderboardWindowManager::ShowGlobalRushLeaderboard},
      {"Friends Trophies", "Trophies", &LeaderboardWindowManager::ShowFriendTrophiesLeaderboard},
      {"Friends Longest Field Goal", "Longest FG", &LeaderboardWindowManager::ShowFriendLongFGLeaderboard},
      {"Friends Passing Yards", "Pass Yards", &LeaderboardWindowManager::ShowFriendMostPassLeaderboard},
      {"Friends Rushing Yards", "Rush Yards", &LeaderboardWindowManager::ShowFriendRushLeaderboard},
  };
  for (int i = 0; i < 8; ++i) {
    // Places two groups of four, 80 apart. Entries 0 to 3 get y = 250, 170, 90 and 10 under the
    // Global heading; entries 4 to 7 get -140, -220, -300 and -380 under the Friends heading.
    const float y = (i < 4 ? 250.f : -140.f) - 80.f * static_cast<float>(i % 4);
    OnClick(ShellButton(art, panel, boards[i].name, boards[i].label, {-620, y}, {380, 72}), m, boards[i].show);
  }
  m->playerContentParent = RowList(panel, "Rows", {250, -40}, {1100, 760});
  // Runs on each new row. AddRows finds the texts by the names "Pos", "Name" and "Value", so a
  // name changed here alone would leave that column blank.
  m->listObjectTemplate = {"Leaderboard Row", [](GameObject& row) {
                             row.GetComponent<ui::RectTransform>()->sizeDelta = {1100, 34};
                             ShellLabel(&row, "Pos", "", {-480, 0}, {120, 34}, 28);
                             ShellLabel(&row, "Name", "", {-40, 0}, {700, 34}, 28, ui::TextAnchor::MiddleLeft);
                             ShellLabel(&row, "Value", "", {440, 0}, {200, 34}, 28, ui::TextAnchor::MiddleRight);
                           }};
  CloseButton(art, panel, {700, 410}, Hider(w));
  // The window is shown first and the board requested after, so the title and rows change in a
  // window already open. Each opening returns to the global trophies board.
  return [h = Handle<GameObject>(w), mh = Handle<LeaderboardWindowManager>(m)] {
    if (GameObject* g = h.Get()) g->SetActive(true);
    if (LeaderboardWindowManager* mm = mh.Get()) mm->ShowGlobalTrophiesLeaderboard();
  };
}

std::function<void()> BuildFriendsWindow(GameObject& layer, const ShellArt& art, MainMenuUIManager& menu,
                                         std::function<void()> openConference) {
  GameObject* panel = nullptr;
  GameObject* w = Window(art, layer, "Friends Window", {1300, 960}, &panel);
  auto* m = ManagerHost(layer, "Friends Manager")->AddComponent<FriendsManager>();
  ShellLabel(panel, "Title", "Friends", {0, 410}, {800, 80}, 56);
  ui::Button* add = ShellButton(art, panel, "Add Friend", "Add Friend", {-380, 410}, {360, 90}, shell_art::kAccentButton);
  // The menu comes in as a reference, but the listener keeps a handle, since the click comes long
  // after this function has returned.
  add->onClick.AddPersistentListener([menu = Handle<MainMenuUIManager>(&menu)] {
    MainMenuUIManager* mm = menu.Get();
    if (!mm || !mm->textInputWindow) return;
    // The dialog's callback must be in place before InitForAddFriend opens it. The client is
    // looked up when the name is submitted, not when the button is clicked.
    mm->textInputWindow->submitFriendRequest = [](const std::string& name) {
      if (BackEndLogin* b = BackEndLogin::instance()) b->SubmitAddFriendRequest(name);
    };
    mm->textInputWindow->InitForAddFriend();
  });
  // An empty function would give a button with nothing to run, so the button is left out. The test
  // has to come before the move, which gives the function away.
  if (openConference) {
    ui::Button* conference = ShellButton(art, panel, "Conference", "Conference", {-380, -410}, {360, 90});
    conference->onClick.AddPersistentListener(std::move(openConference));
  }
  m->friendsContentParent = RowList(panel, "Rows", {0, 0}, {1200, 680});
  // The builder captures `art` by copy because rows are made after this function returns, when the
  // caller's reference may no longer be valid.
  m->friendRowTemplate = {
      "Friend Row", [art](GameObject& row) {
        row.GetComponent<ui::RectTransform>()->sizeDelta = {1200, 80};
        auto* f = row.AddComponent<FriendListObject>();
        // The text is reached in two ways: AddFriendRow finds it by the name "FriendName" to write
        // it, and the row's component reads it back through this handle when a button is clicked.
        f->friendNameTextObject = ShellLabel(&row, "FriendName", "", {-300, 0}, {560, 70}, 34, ui::TextAnchor::MiddleLeft);
        OnClick(ShellButton(art, &row, "Challenge", "Challenge", {180, 0}, {260, 70}), f, &FriendListObject::ChallengeFriend);
        OnClick(ShellButton(art, &row, "Remove", "Remove", {460, 0}, {230, 70}), f, &FriendListObject::DeleteFriend);
      }};
  CloseButton(art, panel, {480, 410}, Hider(w));
  // Initialize destroys the old rows before it asks again, so opening the window twice does not
  // double the list.
  return [h = Handle<GameObject>(w), mh = Handle<FriendsManager>(m)] {
    if (GameObject* g = h.Get()) g->SetActive(true);
    if (FriendsManager* mm = mh.Get()) mm->Initialize();
  };
}

std::function<void()> BuildConferenceWindow(GameObject& layer, const ShellArt& art) {
  GameObject* panel = nullptr;
  GameObject* w = Window(art, layer, "Conference Window", {1700, 960}, &panel);
  auto* m = ManagerHost(layer, "Conference Window Manager")->AddComponent<ConferenceUIManager>();
  // The manager scales and hides this object itself, unlike the other two windows, where the close
  // button hides the window directly.
  m->window = w;
  m->conferenceNameText = ShellLabel(panel, "Conference Name", "conference manager", {0, 410}, {1100, 80}, 52);
  // Closing goes through the manager, so the window pops out and its rows are cleared; merely
  // hiding it would leave them behind.
  CloseButton(art, panel, {700, 410}, [mh = Handle<ConferenceUIManager>(m)] {
    if (ConferenceUIManager* mm = mh.Get()) mm->CloseWindow();
  });

  // This node and "Conference View" below both stretch over the panel and occupy the same space,
  // so the manager shows one and hides the other.
  auto* choices = ui::CreateNode(panel, "Create Or Join");
  choices->Stretch();
  m->createOrJoinWindow = choices->gameObject();
  m->createConferenceBtn = ShellButton(art, choices->gameObject(), "Create Conference", "Create Conference", {0, 80},
                                       {620, 110}, shell_art::kAccentButton);
  m->joinConferenceBtn = ShellButton(art, choices->gameObject(), "Join Conference", "Join Conference", {0, -80}, {620, 110});
  OnClick(m->createConferenceBtn.Get(), m, &ConferenceUIManager::OnClickCreateConfBtn);
  OnClick(m->joinConferenceBtn.Get(), m, &ConferenceUIManager::OnClickJoinConfBtn);

  auto* viewRt = ui::CreateNode(panel, "Conference View");
  viewRt->Stretch();
  GameObject* view = viewRt->gameObject();
  m->conferenceViewWindow = view;
  ShellLabel(view, "Members Heading", "Members", {-560, 320}, {500, 60}, 40);
  ShellLabel(view, "Applications Heading", "Applications", {0, 320}, {500, 60}, 40);
  ShellLabel(view, "Chat Heading", "Chat", {560, 320}, {500, 60}, 40);
  m->memberViewParent = RowList(view, "Members", {-560, -20}, {520, 600});
  m->applicationViewParent = RowList(view, "Applications", {0, -20}, {520, 600});
  m->chatViewParent = RowList(view, "Chat", {560, 0}, {520, 560});
  // The handles set here are what SetUpBtn fills after the row is made: it writes the name and
  // role and decides whether the remove button shows. The click handler is bound now but reads
  // memberID when clicked, by which time SetUpBtn has set it.
  m->memberRowTemplate = {
      "Member Row", [art](GameObject& row) {
        row.GetComponent<ui::RectTransform>()->sizeDelta = {520, 70};
        auto* r = row.AddComponent<GroupMemberListObject>();
        r->memberNameTxt = ShellLabel(&row, "Name", "", {-90, 10}, {340, 40}, 24, ui::TextAnchor::MiddleLeft);
        r->memberRoleTxt = ShellLabel(&row, "Role", "", {-90, -22}, {340, 26}, 20, ui::TextAnchor::MiddleLeft);
        r->kickMemberBtn = ShellButton(art, &row, "Remove", "Remove", {180, 0}, {150, 60});
        OnClick(r->kickMemberBtn.Get(), r, &GroupMemberListObject::OnClickKickMember);
      }};
  m->applicantRowTemplate = {
      "Applicant Row", [art](GameObject& row) {
        row.GetComponent<ui::RectTransform>()->sizeDelta = {520, 70};
        auto* r = row.AddComponent<GroupApplicantListObject>();
        r->memberNameTxt = ShellLabel(&row, "Name", "", {-90, 0}, {340, 60}, 24, ui::TextAnchor::MiddleLeft);
        // SetUpBtn shows or hides this button through the handle, so the handle has to be set
        // while the row is being built.
        r->acceptMemberBtn = ShellButton(art, &row, "Accept", "Accept", {180, 0}, {150, 60});
        OnClick(r->acceptMemberBtn.Get(), r, &GroupApplicantListObject::OnClickAcceptMember);
      }};
  m->chatLineTemplate = {
      "Chat Line", [](GameObject& row) {
        row.GetComponent<ui::RectTransform>()->sizeDelta = {520, 76};
        ShellLabel(&row, "Name", "", {0, 20}, {500, 34}, 26, ui::TextAnchor::MiddleLeft)->color = kNameGreen;
        ShellLabel(&row, "Message", "", {0, -18}, {500, 40}, 24, ui::TextAnchor::MiddleLeft);
      }};
  ui::InputField* chat = ShellInput(art, view, "Chat Input", "Say something", {470, -370}, {700, 80});
  // Takes the manager's limit as it stands now. SubmitChatEntry reads the field at each call, so a
  // later change to it would reach the cut there but not this input.
  chat->characterLimit = m->chatInputCharacterLimit;
  ui::Button* send = ShellButton(art, view, "Send", "Send", {740, -370}, {180, 80});
  // Uses its own listener instead of OnClick because it needs the input field too; both are held
  // by handle and checked before use.
  send->onClick.AddListener(m, [mh = Handle<ConferenceUIManager>(m), ch = Handle<ui::InputField>(chat)] {
    ConferenceUIManager* mm = mh.Get();
    ui::InputField* in = ch.Get();
    // An empty input adds no line.
    if (!mm || !in || in->text().empty()) return;
    mm->SubmitChatEntry(in->text());
    // Clears the field for the next message without raising its change event, so listeners do not
    // take this for typing.
    in->SetTextWithoutNotify("");
  });
  OnClick(ShellButton(art, view, "Leave", "Leave Conference", {-560, -370}, {460, 80}), m,
          &ConferenceUIManager::OnClickLeaveGroup);
  // Starts with the create-or-join view as the visible one, matching the initial title; Init picks
  // the right view on opening.
  view->SetActive(false);
  // Open ends in Init, which activates the window itself, so nothing is shown here first.
  return [mh = Handle<ConferenceUIManager>(m)] {
    if (ConferenceUIManager* mm = mh.Get()) mm->Open();
  };
}

}  // namespace kx
