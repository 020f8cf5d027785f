#pragma once
// The settings window of the main menu: the three volume sliders (mixer at once, stored when
// the window closes), the contact e-mail, binding a guest account, deleting the account,
// logout and quit.
#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/ui/controls.h"
#include "game/core/session_links.h"

namespace kx {

class AppStorage;
class AudioMixer;
class AccountService;
class ConfirmationInputHandler;
class TextInputWindowManager;
class TextValueHolder;

/// The three volume preferences and mixer parameters.
inline constexpr const char* kVolumeNames[3] = {"MasterVolume", "MusicVolume", "SFXVolume"};

/// Mixer level of a linear slider value: 20 x log10(value) decibels (1 gives 0 dB).
float SliderToDecibels(float value);

class SettingsManager : public Singleton<SettingsManager, SingletonPolicy::TakeNewest>, public SettingsLink {
 public:
  Handle<GameObject> _elements;
  std::shared_ptr<AudioMixer> audioMixer;
  Handle<ui::Slider> masterVolumeSlider, musicVolumeSlider, sfxVolumeSlider;
  Handle<ui::Button> _closeButton, _cancelButton, _saveButton, _logoutButton, _deleteAccountButton, _quitButton;
  Handle<GameObject> _emailInputFieldBox;
  Handle<ui::InputField> _emailInput;
  Handle<GameObject> _authCodeWindow;
  Handle<ui::Button> _authCodeSubmitButton;
  Handle<GameObject> _logoutWarningPanel;
  Handle<ui::Button> _logoutConfirmBtn, _logoutCancelBtn;
  Handle<GameObject> _isVerified, _isNotVerified;
  Handle<ui::Text> _updateContactEmailTxt;
  Handle<ui::Button> _updateButton;
  Handle<ui::Text> _accountBindingTextLabel;
  Handle<ui::Button> _BindBtn, _confirmBindBtn, _closeBindBtn;
  Handle<GameObject> _accountBindingWindow;
  Handle<ui::InputField> _emailBindingInput, _usernameBindingInput, _passwordBindingInput, _passwordConfirmBindingInput;
  std::string contactEmailUpdate;
  /// The player's display name as shown, edited through the menu's text-entry dialog.
  Handle<TextValueHolder> _displayNameHolder;
  Handle<ui::Button> _editDisplayNameBtn;

  /// Where the volumes are stored and what logout erases; may be null (nothing stored).
  AppStorage* storage = nullptr;
  /// The backend client's account side; may be null (account actions refused).
  AccountService* accounts = nullptr;
  /// The main menu's yes/no dialog.
  ConfirmationInputHandler* confirmation = nullptr;
  /// The main menu's text-entry dialog (the display-name edit).
  TextInputWindowManager* textInput = nullptr;

  /// Shows the window in its locked e-mail view, with the verification marks, the binding
  /// offer of an unverified account and the profile's display name.
  void Open();
  /// Writes the three volumes to their preferences, commits, hides the window.
  void Close();
  void SetMasterVolume(float v) { SetVolume(0, v); }
  void SetMusicVolume(float v) { SetVolume(1, v); }
  void SetSFXVolume(float v) { SetVolume(2, v); }
  void ContactEmail(const std::string& text) { contactEmailUpdate = text; }
  void EditEmail();
  /// Back to the locked view, the input showing the realtime session's e-mail.
  void CancelEmail();
  /// Trimmed; refused without "@"; else sent, with the green notice at once.
  void SendContactemailUpdate();
  /// Realtime e-mail code replies (1 success, 3 taken by another account, else invalid); a
  /// confirmed code becomes the realtime session's e-mail and the backend's contact e-mail.
  void EmailSendResponse(int32_t response, int32_t expiration) override;
  void EmailConfirmResponse(int32_t response, const std::string& password) override;
  /// The code window's submit: no request carries the typed code.
  void TryConfirmEmail() {}
  /// Opens the text-entry dialog on the display name (saved to the profile and the backend).
  void EditDisplayName();
  /// Checks the binding form (passwords match, 8 characters, e-mail with "@"; the user name
  /// must pass the name filter) and sends it.
  void BindAccountDetails();
  void OnBindingSuccesss();
  void OnBindingFailed();
  void OnClickDeleteAccount();
  /// Shows the logout warning.
  void LogOut();
  /// Ends the account session, erases the preferences and stored passwords, restarts at
  /// "Authentication".
  void CompleteLogout();
  void QuitGame();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SetVolume(int which, float v);
  ui::Slider* SliderOf(int which) const;
};

}  // namespace kx
