#pragma once
// What the shell's screens ask of the backend client: the sign-in paths, registration, the
// account upkeep of the settings window and logout, and the screens the client reaches back.
// The running game hands the screens one service; tests hand a recording one.
#include <functional>
#include <string>

namespace kx {

/// The shell's screens the backend client reaches; each may be empty (that screen is absent).
struct AccountScreens {
  std::function<void()> authenticationStartPanel;  ///< login screen: the sign-in choices
  std::function<void()> updateAvailable;           ///< login screen: the update panel
  std::function<void()> connectionFailed;          ///< main menu: the connection-failed popup
  std::function<void()> settingsLogOut;            ///< settings: the logout warning panel
  std::function<void()> bindingSucceeded;          ///< settings: guest binding done
  std::function<void()> bindingFailed;             ///< settings: guest binding refused
};

class AccountService {
 public:
  virtual ~AccountService() = default;
  /// Starts the platform games-services sign-in; what follows (backend login, remembered
  /// e-mail login, or the sign-in choices) is the client's.
  virtual void StartPlatformSignIn() = 0;
  /// E-mail login with the typed (trimmed) address and password; the login is remembered
  /// only once it succeeded.
  virtual void LogInWithEmail(const std::string& email, const std::string& password) = 0;
  /// Device guest login.
  virtual void AnonymousLogin() = 0;
  /// Registration after the login screen's checks; remembered only once it succeeded.
  virtual void NewAccountRegistration(const std::string& email, const std::string& name, const std::string& password) = 0;
  /// Sends the account-recovery mail.
  virtual void OnForgotPasswordClicked(const std::string& email) = 0;
  virtual bool isAnonymous() const = 0;
  virtual bool userIsVerified() const = 0;
  virtual bool isTester() const = 0;
  /// Sets the account's contact e-mail (the backend mails a verification link).
  virtual void TryUpdateContactEmail(const std::string& email) = 0;
  /// Binds an e-mail, user name and password to the signed-in guest account; answers
  /// through `bindingSucceeded` or `bindingFailed`.
  virtual void AddRecoveryInfo(const std::string& email, const std::string& username, const std::string& password) = 0;
  virtual void DeleteAccount() = 0;
  /// Ends the account session: state cleared, poll and uploads stopped, credentials forgotten.
  virtual void Logout() = 0;
  /// The screens the client reaches; replaced as screens come and go.
  AccountScreens screens;

  /// The service of the running game (null: none; the screens then refuse sign-ins).
  static AccountService* Current();
  static void SetCurrent(AccountService* service);
};

}  // namespace kx
