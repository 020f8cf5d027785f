#pragma once
// The sign-in of a build without the game backend: the device guest only. A guest login
// plays from this device's save file (a new record from the default profile when there is
// none); e-mail logins and registration are refused with a red toast.
#include "game/core/session_links.h"
#include "game/shell/account_service.h"

namespace kx {

class OfflineAccounts : public AccountService, public BackendLink {
 public:
  /// Becomes the current account service and the session's backend link.
  OfflineAccounts();
  ~OfflineAccounts() override;

  // AccountService
  /// No platform account here: the sign-in choices.
  void StartPlatformSignIn() override;
  void LogInWithEmail(const std::string& email, const std::string& password) override;
  /// Loads (or creates) the device record and starts the session.
  void AnonymousLogin() override;
  void NewAccountRegistration(const std::string& email, const std::string& name, const std::string& password) override;
  void OnForgotPasswordClicked(const std::string& email) override;
  bool isAnonymous() const override { return anonymous_; }
  bool userIsVerified() const override { return false; }
  bool isTester() const override { return false; }
  void TryUpdateContactEmail(const std::string& email) override;
  void AddRecoveryInfo(const std::string& email, const std::string& username, const std::string& password) override;
  void DeleteAccount() override;
  void Logout() override { anonymous_ = false; }

  // BackendLink
  std::string GetDisplayName() const override { return "Player"; }
  /// Empty: the device file is "default.ec".
  std::string player4digitID() const override { return {}; }
  bool ServerClockKnown() const override { return false; }
  int32_t ServerMonth() const override { return 1; }
  /// Never known: the minimum date (no server answers in this build).
  DateTime savedUTCTime() const override { return DateTime::MinValue(); }
  void AddTimeFirstSavedListener(std::function<void()>) override {}
  std::string networkPlayerDisplayName() const override { return {}; }
  void StartMultiplayerSearch() override;

 private:
  bool anonymous_ = false;
};

/// The toast of an action this build cannot do without the backend.
inline constexpr const char* kNeedsBackendMessage = "This needs the game's online service, which this build does not have.";

}  // namespace kx
