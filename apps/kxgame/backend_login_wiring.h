#pragma once
// The backend client in the running game: `BackEndLogin`, the platform sign-in manager and the
// logout holder join the persistent managers of "Authentication"; the shell's screens reach
// the client through `BackendAccounts`, and the client's restarts go to the scene flow.
#include <string>

#include "game/shell/account_service.h"

namespace kx {

class AppStorage;
class AssetDatabase;
struct SceneFlowContent;

/// The shell's account service on the backend client (becomes `AccountService::Current()`).
class BackendAccounts : public AccountService {
 public:
  BackendAccounts();
  ~BackendAccounts() override;
  void StartPlatformSignIn() override;
  void LogInWithEmail(const std::string& email, const std::string& password) override;
  void AnonymousLogin() override;
  void NewAccountRegistration(const std::string& email, const std::string& name, const std::string& password) override;
  void OnForgotPasswordClicked(const std::string& email) override;
  bool isAnonymous() const override;
  bool userIsVerified() const override;
  bool isTester() const override;
  void TryUpdateContactEmail(const std::string& email) override;
  void AddRecoveryInfo(const std::string& email, const std::string& username, const std::string& password) override;
  void DeleteAccount() override;
  void Logout() override;
};

/// Adds the backend client's managers to `content`. `storage` (may be null: nothing is
/// remembered) must outlive the engine; `gamesAccount`: the machine's local games-services
/// account signs in (without it there is no platform account and the choices show).
void AddBackendLoginManagers(SceneFlowContent& content, const AssetDatabase& db, AppStorage* storage, bool gamesAccount);

}  // namespace kx
