#pragma once
// The main menu's two shared dialogs: the text entry (team texts, display name, a roster
// player's name, a friend's or a conference's name) and the yes/no confirmation whose
// question and confirm action the caller sets.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/controls.h"
#include "game/core/enums.h"

namespace kx {

class Censor;
class ShellArt;

/// One editable text of a window: the dialog's caption, the text showing the value, the
/// input's limit and the value written.
class TextValueHolder : public Component {
 public:
  std::string inputWindowLabel;
  Handle<ui::Text> UI_textObject;
  int characterLimit = 20;
  TeamInfoType infoToChange = TeamInfoType::SchoolCity;
};

class TextInputWindowManager : public Component {
 public:
  Handle<TextValueHolder> tvh;  ///< the holder being edited; empty outside a holder edit
  Handle<ui::InputField> inputField;
  int characterLimit = 20;
  Handle<ui::Text> labelText;
  Handle<ui::Button> saveBtn;
  Handle<ui::Button> cancelBtn;
  Handle<GameObject> window;  ///< the dialog as shown and hidden

  /// Where the friend and conference openings send the name; empty: that window is absent
  /// (the join opening then closes without a request).
  std::function<void(const std::string&)> submitFriendRequest, createConference, joinConference;
  /// Writes a roster player's name (the training window sets it while open).
  std::function<void(const std::string&)> editPlayerName;
  /// The name filter (the session hub's).
  const Censor* censor = nullptr;

  /// Opens for a holder (an absent holder is ignored): its caption and limit, saving with SetTeamInfo.
  void SetTVH(TextValueHolder* holder);
  void InitForAddFriend();
  void InitForCreateConference();
  void InitForJoinConference();
  /// Shows the dialog and focuses the input.
  void OpenWindow();
  /// Drops every save action, forgets the holder, empties the input, hides the dialog.
  void CloseWindow();
  /// The save of a holder edit: filtered, refused when empty, invalid characters turned
  /// into "1", written to the holder's target; the dialog closes. Refusals keep it open.
  void SetTeamInfo();
  void TrySubmitFriendRequest();
  void TryCreateConferenceGroup();
  void TryJoinConference();
  /// Save actions added since the last close.
  int saveActionCount() const { return static_cast<int>(saveActions_.size()); }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void Open(const std::string& caption, int limit, void (TextInputWindowManager::*save)());
  std::string Typed() const;
  std::vector<void (TextInputWindowManager::*)()> saveActions_;
};

class ConfirmationInputHandler : public Component {
 public:
  Handle<ui::Button> confirmBtn;
  Handle<ui::Button> cancelBtn;
  Handle<ui::Text> infoText;
  Handle<GameObject> window;

  /// The caller protocol in one call: the question, the confirm action, the dialog shown.
  void Ask(const std::string& question, std::function<void()> onConfirm);
  /// Adds a caller's action to the confirm button.
  void AddConfirmAction(std::function<void()> action) { actions_.push_back(std::move(action)); }
  /// Confirm: closes the dialog and runs the callers' actions in the order added.
  void OnConfirm();
  /// Empties the question, drops the callers' actions, hides the dialog.
  void CloseWindow();
  int confirmActionCount() const { return static_cast<int>(actions_.size()); }

 protected:
  void Awake() override;

 private:
  std::vector<std::function<void()>> actions_;
};

/// Builds both dialogs (hidden) under `parent`, as "Text Input Window" and "Confirmation Window".
void BuildDialogs(const ShellArt& art, GameObject* parent, TextInputWindowManager*& textInput,
                  ConfirmationInputHandler*& confirmation);

}  // namespace kx
