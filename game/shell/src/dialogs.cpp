/*
 * Runs two modal windows, a one-field text entry and a yes/no question, and builds both under a
 * given parent. Opening the text entry stores a member function as the save action; the one Save
 * listener runs it later, and the action checks the typed text, hands it on and closes the window.
 * A refused text leaves the window open with its action still stored, so the user can correct it
 * and save again. Both dialogs empty their stored actions in CloseWindow, so a new way out has to
 * go through it too.
 */
#include "game/shell/dialogs.h"

#include "engine/core/log.h"
#include "game/core/censor.h"
#include "game/core/content.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/core/static_strings.h"
#include "game/core/ui_announcement.h"
#include "game/shell/shell_ui.h"

namespace kx {

namespace {
// Without a toast link the message is silently dropped.
void Red(const std::string& message) {
  if (ToastLink* t = SessionLinks::Get().toasts) t->DisplayAnnouncement(message, 1, 0, 0, 1);
}

// Does nothing when the handle yields no object. With five children under the parent, a shown
// window gets index 4, the last place.
void Show(const Handle<GameObject>& window, bool on) {
  if (GameObject* w = window.Get()) {
    w->SetActive(on);
    // In front of its siblings (other windows) while shown.
    if (Transform* p = w->transform().parent(); on && p)
      w->transform().SetSiblingIndex(static_cast<int>(p->childCount()) - 1);
  }
}
}  // namespace

// ---- text entry ----

void TextInputWindowManager::Awake() {
  // One persistent listener each; the save runs the actions of the current opening.
  if (ui::Button* b = saveBtn.Get())
    b->onClick.AddPersistentListener(
        [this] {
          // Works on a copy because a successful save calls CloseWindow, which clears saveActions_
          // while this loop would still be walking it.
          auto actions = saveActions_;
          for (auto fn : actions) (this->*fn)();
        },
        this);
  if (ui::Button* b = cancelBtn.Get()) b->onClick.AddPersistentListener([this] { CloseWindow(); }, this);
  Show(window, false);
}

// Gives the field the component's own limit, which holds until an opening brings a positive one.
void TextInputWindowManager::Start() {
  if (ui::InputField* f = inputField.Get()) f->characterLimit = characterLimit;
}

// A missing input field reads as empty text, which the friend and conference actions refuse like a
// blank entry.
std::string TextInputWindowManager::Typed() const {
  const ui::InputField* f = inputField.Get();
  return f ? f->text() : std::string();
}

// A limit of 0 leaves the field's current limit alone. The action is appended, and CloseWindow
// empties the list, so an opening that follows a close starts with just its own action.
void TextInputWindowManager::Open(const std::string& caption, int limit, void (TextInputWindowManager::*save)()) {
  if (ui::Text* l = labelText.Get()) l->text = caption;
  if (ui::InputField* f = inputField.Get(); f && limit > 0) f->characterLimit = limit;
  saveActions_.push_back(save);
  OpenWindow();
}

// The holder is remembered because SetTeamInfo reads it at save time to learn which value to
// change. A null holder leaves the dialog as it was.
void TextInputWindowManager::SetTVH(TextValueHolder* holder) {
  if (!holder) return;
  tvh = holder;
  Open(holder->inputWindowLabel, holder->characterLimit, &TextInputWindowManager::SetTeamInfo);
}

// The friend opening keeps the last limit applied.
void TextInputWindowManager::InitForAddFriend() {
  Open("Enter Friend Display Name", 0, &TextInputWindowManager::TrySubmitFriendRequest);
}
void TextInputWindowManager::InitForCreateConference() {
  Open("Enter Conference Name", 30, &TextInputWindowManager::TryCreateConferenceGroup);
}
void TextInputWindowManager::InitForJoinConference() {
  Open("Enter Conference Name", 30, &TextInputWindowManager::TryJoinConference);
}

void TextInputWindowManager::OpenWindow() {
  Show(window, true);
  if (ui::InputField* f = inputField.Get()) f->ActivateInputField();
}

// Undoes what an opening set up: the action, the holder and the text, which is emptied without
// notifying the field's listeners. The character limit is not reset, and InitForAddFriend builds
// on that.
void TextInputWindowManager::CloseWindow() {
  saveActions_.clear();
  tvh.reset();
  if (ui::InputField* f = inputField.Get()) {
    f->SetTextWithoutNotify("");
    f->DeactivateInputField();
  }
  Show(window, false);
}

// Tests the name filter first, then the holder, then for blank text. Each failure returns before
// anything is written and keeps the window open.
void TextInputWindowManager::SetTeamInfo() {
  const std::string typed = Typed();
  const Censor* filter = censor;
  // The dialog's own filter takes precedence; the session hub's is looked up only when none is set
  // here.
  if (!filter) {
    if (SessionManager* hub = SessionManager::instance()) filter = hub->censor;
  }
  if (filter && filter->Test(typed)) {
    Red("Inappropriate words used. Please chose a better name.");
    return;
  }
  TextValueHolder* holder = tvh.Get();
  if (!holder) {
    LogInfo("No text field was set to be changed...");
    return;
  }
  if (typed.empty()) {
    Red("Text entry cannot be blank!");
    return;
  }
  // The label and the stored value both get this cleaned text, so what is shown matches what is
  // kept.
  const std::string text = StaticStrings::ReplaceInvalidCharacters(typed);
  if (ui::Text* shown = holder->UI_textObject.Get()) shown->text = text;
  SessionManager* hub = SessionManager::instance();
  // With no hub or no player team the label still changes, but the team cases below write nothing.
  Team* team = hub ? hub->GetPlayerTeam() : nullptr;
  switch (holder->infoToChange) {
    case TeamInfoType::SchoolCity:
      if (team) team->CitySchool = text;
      break;
    case TeamInfoType::Mascot:
      if (team) team->teamMascot = text;
      break;
    case TeamInfoType::Location:
      if (team) team->teamLocation = text;
      break;
    case TeamInfoType::HeadCoach:
      if (team) team->headCoachName = text;
      break;
    case TeamInfoType::UserDisplayName:
      // The profile's name, and the account's name on the backend.
      if (hub && hub->currentPlayerProfile) hub->currentPlayerProfile->userDisplayName = text;
      if (BackendLink* backend = SessionLinks::Get().backend) backend->UpdateUserDisplayName(text);
      break;
    case TeamInfoType::PlayerName:
      // The dialog holds no player itself, so the new name goes out through a callback.
      if (editPlayerName) editPlayerName(text);
      break;
  }
  CloseWindow();
}

// The window closes as soon as the request is handed over; no result is awaited, and with no
// callback set it just closes.
void TextInputWindowManager::TrySubmitFriendRequest() {
  const std::string typed = Typed();
  if (typed.empty()) {
    Red("Friend Name cannot be empty!");
    return;
  }
  if (submitFriendRequest) submitFriendRequest(typed);
  CloseWindow();
}

// Same pattern as the friend request: a blank name keeps the window open, any other goes to the
// callback if there is one.
void TextInputWindowManager::TryCreateConferenceGroup() {
  const std::string typed = Typed();
  if (typed.empty()) {
    Red("Conference Name cannot be empty!");
    return;
  }
  if (createConference) createConference(typed);
  CloseWindow();
}

void TextInputWindowManager::TryJoinConference() {
  const std::string typed = Typed();
  if (typed.empty()) {
    Red("Conference Name cannot be empty!");
    return;
  }
  if (joinConference) joinConference(typed);
  CloseWindow();
}

// ---- confirmation ----

void ConfirmationInputHandler::Awake() {
  if (ui::Button* b = confirmBtn.Get()) b->onClick.AddPersistentListener([this] { OnConfirm(); }, this);
  if (ui::Button* b = cancelBtn.Get()) b->onClick.AddPersistentListener([this] { CloseWindow(); }, this);
  Show(window, false);
}

void ConfirmationInputHandler::Ask(const std::string& question, std::function<void()> onConfirm) {
  if (ui::Text* t = infoText.Get()) t->text = question;
  // An empty function is not queued, since calling one in OnConfirm would throw.
  if (onConfirm) AddConfirmAction(std::move(onConfirm));
  Show(window, true);
}

void ConfirmationInputHandler::OnConfirm() {
  // Closing first drops the actions, so the dialog is free again for an action that asks anew.
  std::vector<std::function<void()>> run;
  // The swap has to come before CloseWindow, which clears actions_ and would leave nothing to run.
  run.swap(actions_);
  CloseWindow();
  for (auto& fn : run) fn();
}

// Also serves the No button, where the queued actions are dropped without being run.
void ConfirmationInputHandler::CloseWindow() {
  if (ui::Text* t = infoText.Get()) t->text.clear();
  actions_.clear();
  Show(window, false);
}

// Hands both components back through the reference parameters. Each sits on its own cover, so
// hiding the window also deactivates the object that carries the component.
void BuildDialogs(const ShellArt& art, GameObject* parent, TextInputWindowManager*& textInput,
                  ConfirmationInputHandler*& confirmation) {
  // Each dialog: a dimming cover over the whole screen that blocks touches, and its panel.
  auto cover = [&](const char* name) {
    auto* dim = ui::AddNode<ui::Image>(parent, name);
    dim->rectTransform()->Stretch();
    dim->color = {0, 0, 0, 0.55f};
    return dim->gameObject();
  };
  GameObject* tw = cover("Text Input Window");
  GameObject* tp = ShellPanel(art, tw, "Panel", {0, 0}, {1000, 460})->gameObject();
  ui::Text* caption = ShellLabel(tp, "Caption", "", {0, 140}, {900, 70}, 44);
  ui::InputField* field = ShellInput(art, tp, "Input", "Type here...", {0, 20});
  // Centres at -220 and 220 with a width of 380 put the inner edges at -30 and 30, a gap of 60
  // units between the buttons.
  ui::Button* save = ShellButton(art, tp, "Save", "Save", {-220, -140}, {380, 96}, shell_art::kAccentButton);
  ui::Button* cancel = ShellButton(art, tp, "Cancel", "Cancel", {220, -140}, {380, 96});
  textInput = tw->AddComponent<TextInputWindowManager>();
  // Awake hooks its listeners through these handles and hides the window, so they must be filled
  // in before it runs.
  textInput->window = tw;
  textInput->labelText = caption;
  textInput->inputField = field;
  textInput->saveBtn = save;
  textInput->cancelBtn = cancel;

  GameObject* cw = cover("Confirmation Window");
  GameObject* cp = ShellPanel(art, cw, "Panel", {0, 0}, {1100, 440})->gameObject();
  ui::Text* info = ShellLabel(cp, "Info", "", {0, 80}, {1000, 200}, 44);
  ui::Button* yes = ShellButton(art, cp, "Confirm", "Yes", {-220, -130}, {380, 96}, shell_art::kAccentButton);
  ui::Button* no = ShellButton(art, cp, "Cancel", "No", {220, -130}, {380, 96});
  confirmation = cw->AddComponent<ConfirmationInputHandler>();
  confirmation->window = cw;
  confirmation->infoText = info;
  confirmation->confirmBtn = yes;
  confirmation->cancelBtn = no;
}

}  // namespace kx
