#pragma once
// The one screen of "Authentication": it starts the platform sign-in, offers the sign-in
// choices when no remembered login works (create an account, e-mail login, guest, platform
// sign-in), checks what the player types and hands it to the backend client, shows the
// update panel, and loads the main menu behind a loading bar that follows the real load for
// its first part and lasts at least its minimum time.
#include <string>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/ui/controls.h"
#include "game/core/session_links.h"

namespace kx {

class AccountService;

class StartLoading : public Singleton<StartLoading, SingletonPolicy::TakeNewest>, public LoginScreenLink {
 public:
  std::string storeURL, otherStoreURL;
  Handle<GameObject> _updatePanel;
  Handle<ui::Button> _buttonUpdate;
  int gameSceneIndex = 2;  ///< build index of the main menu
  Handle<GameObject> _progressBar;
  Handle<ui::Image> progressBarImage;
  Handle<ui::Text> loadingText;
  Handle<GameObject> _authPanel;
  Handle<ui::Button> _buttonCreate, _buttonRecover, _buttonConfirm, _buttonCancel, _buttonPlayAsGuest,
      _buttonSignInWithPlatform, _buttonConfirmPlayAsGuest, _buttonCancelPlayAsGuest, _buttonForgotPassword;
  Handle<GameObject> _guestWarningPanel;
  Handle<ui::InputField> _inputName, _inputEmail, _inputPassword, _inputPasswordConfirm;
  Handle<ui::Text> _textLog;
  std::string loadingMessage = "Loading";
  std::string loadingDots;
  float minLoadTime = 5;  ///< seconds
  float realLoadPortion = 0.8f;
  float dotsTimer = 0;     ///< seconds
  float dotsSpeed = 0.5f;  ///< seconds
  bool creatingNew = false;
  std::string email;  ///< the last e-mail that passed the check (trimmed)
  bool isConnectedToServer = false;
  /// The backend client's sign-in side (null: sign-ins are refused).
  AccountService* accounts = nullptr;

  void AuthenticationStartPanel();
  void BackendLoginFailed() { AuthenticationStartPanel(); }
  void UpdateAvailable();
  /// Loads the main menu behind the loading bar.
  void StartGame() override;

  void CreateNew();
  void RecoverAccount();
  void RecoverCancel() { AuthenticationStartPanel(); }
  void PlayAsGuest();
  void PlayAsGuestConfirm();
  void SignInWithPlatformClicked();
  void OnUpdateButtonClick();
  /// `email` = the trimmed input; false (red toast) unless it is a valid address.
  bool ConfirmEmailIsValid();
  void Confirm();
  void ConfirmCreate();
  void OnForgotPasswordClicked();
  /// The bar's fill now (0..1).
  float fill() const;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void HideAll();
  Routine LoadMainMenu();
};

}  // namespace kx
