/*
 * Stands in for the account service when there is no backend: a guest can play from the save file
 * on the device, while actions that need a server show one shared announcement. Some of these then
 * call a screen callback, so the interface does not keep waiting. An instance registers itself as
 * both the current account service and the session's backend link, and withdraws when destroyed.
 */
#include "game/shell/offline_accounts.h"

#include "engine/core/log.h"
#include "game/core/save_load.h"
#include "game/core/save_record.h"
#include "game/core/session_manager.h"
#include "game/core/ui_announcement.h"

namespace kx {

namespace {
// Not owned, and null while no service is registered, so callers of Current() must check it.
AccountService* g_current = nullptr;

void Refuse() {
  if (ToastLink* t = SessionLinks::Get().toasts) t->DisplayAnnouncement(kNeedsBackendMessage, 1, 0, 0, 1);
}
}  // namespace

AccountService* AccountService::Current() { return g_current; }
void AccountService::SetCurrent(AccountService* service) { g_current = service; }

OfflineAccounts::OfflineAccounts() {
  AccountService::SetCurrent(this);
  SessionLinks::Get().backend = this;
}

OfflineAccounts::~OfflineAccounts() {
  // Withdraws only its own registration, so destroying an old instance leaves a newer one in
  // place.
  if (AccountService::Current() == this) AccountService::SetCurrent(nullptr);
  if (SessionLinks::Get().backend == this) SessionLinks::Get().backend = nullptr;
}

void OfflineAccounts::StartPlatformSignIn() {
  if (screens.authenticationStartPanel) screens.authenticationStartPanel();
}

void OfflineAccounts::LogInWithEmail(const std::string&, const std::string&) {
  Refuse();
  if (screens.authenticationStartPanel) screens.authenticationStartPanel();
}

void OfflineAccounts::AnonymousLogin() {
  SessionManager* hub = SessionManager::instance();
  if (!hub) {
    LogError("KX: guest login without a session hub");
    return;
  }
  anonymous_ = true;
  LogInfo("Logging in with Custom Device ID");
  // No cloud copy: the device file is the record (a new one when this device has none).
  GameSave::current.reset();
  SaveLoad::Global().LoadLocalDataFile(player4digitID());
  // No local record after loading means a new player: the hub creates the first save, and the
  // steps for a returning player are skipped.
  if (!GameSave::currentLocal) {
    hub->CreateInitialGameSave();
    return;
  }
  SaveLoad::Global().LoadOldLocalSavedData();
  hub->OnPlayerAuthenticatedAndFilesDownloaded();
}

void OfflineAccounts::NewAccountRegistration(const std::string&, const std::string&, const std::string&) {
  Refuse();
  if (screens.authenticationStartPanel) screens.authenticationStartPanel();
}

void OfflineAccounts::OnForgotPasswordClicked(const std::string&) { Refuse(); }
void OfflineAccounts::TryUpdateContactEmail(const std::string&) { Refuse(); }

void OfflineAccounts::AddRecoveryInfo(const std::string&, const std::string&, const std::string&) {
  // Besides the message, the failure callback tells the binding screen that its request has ended.
  Refuse();
  if (screens.bindingFailed) screens.bindingFailed();
}

void OfflineAccounts::DeleteAccount() { Refuse(); }
void OfflineAccounts::StartMultiplayerSearch() { Refuse(); }

}  // namespace kx
