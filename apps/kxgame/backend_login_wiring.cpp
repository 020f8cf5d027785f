/*
 * Joins the shell's account screens, the backend client and the scene flow. Player actions go from
 * the account service to the current BackEndLogin; the client's callbacks go back to whichever
 * screens the service holds, and its restarts to the scene flow. AddBackendLoginManagers
 * configures the client and the platform account at once, but adds the components in a step that
 * runs later with an engine. The account service must be current when that step runs, or the
 * screen callbacks stay unset.
 */
#include "apps/kxgame/backend_login_wiring.h"

#include <memory>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/storage/app_storage.h"
#include "engine/ui/build.h"
#include "engine/ui/graphics.h"
#include "game/backend/backend_host.h"
#include "game/backend/backend_login.h"
#include "game/backend/backend_settings.h"
#include "game/backend/platform_sign_in.h"
#include "game/backend/platform_sign_in_manager.h"
#include "game/shell/scene_flow.h"

namespace kx {

namespace {
// Looks the client up on each call, so no pointer to it is kept. Null means the action is dropped,
// with a log entry.
BackEndLogin* Client() {
  BackEndLogin* b = BackEndLogin::instance();
  if (!b) LogError("KX: no backend client; the account action is dropped");
  return b;
}

// The client reaches whichever shell screen the service holds at that moment.
void ConnectScreens(BackEndLogin& b, AccountService& service) {
  // `slot` is a pointer to a member, read when the callback fires and not when it is made. A
  // screen registered later is therefore reached, and an empty slot does nothing. The service is
  // held by reference and must outlive these callbacks.
  auto forward = [&service](std::function<void()> AccountScreens::*slot) {
    return [&service, slot] {
      if (service.screens.*slot) (service.screens.*slot)();
    };
  };
  b.screens.authenticationStartPanel = forward(&AccountScreens::authenticationStartPanel);
  b.screens.updateAvailable = forward(&AccountScreens::updateAvailable);
  b.screens.connectionFailed = forward(&AccountScreens::connectionFailed);
  b.screens.settingsLogOut = forward(&AccountScreens::settingsLogOut);
  b.screens.bindingSucceeded = forward(&AccountScreens::bindingSucceeded);
  b.screens.bindingFailed = forward(&AccountScreens::bindingFailed);
}
// The label shown while an upload runs, over every scene (hidden until then).
GameObject* BuildSavingIndicator(Engine& engine, const std::string& text) {
  ui::Canvas* canvas = ui::CreateCanvas(engine, "Saving Indicator", {1920, 1080}, 900);
  engine.DontDestroyOnLoad(canvas->gameObject());
  auto* label = ui::AddNode<ui::Text>(canvas->gameObject(), "Saving");
  label->rectTransform()->Place({1, 0}, {-180, 50}, {320, 60});
  label->text = text;
  label->fontSize = 36;
  // Only the label is switched off and returned; its canvas stays active, so activating the label
  // alone is enough to show it.
  label->gameObject()->SetActive(false);
  return label->gameObject();
}
}  // namespace

BackendAccounts::BackendAccounts() { AccountService::SetCurrent(this); }
BackendAccounts::~BackendAccounts() {
  // Clears the current service only if it is still this one, so destroying an old object does not
  // unset a newer one.
  if (AccountService::Current() == this) AccountService::SetCurrent(nullptr);
}

void BackendAccounts::StartPlatformSignIn() {
  // The sign-in manager comes first; without it the client tries a silent sign-in, and without
  // both the action is logged and dropped.
  if (PlatformSignInManager* psm = PlatformSignInManager::instance()) psm->OnClickSignInWithPlatformBtn();
  else if (BackEndLogin* b = Client()) b->TrySilentSignIn();
}
void BackendAccounts::LogInWithEmail(const std::string& email, const std::string& password) {
  if (BackEndLogin* b = Client()) b->LogInWithTypedEmail(email, password);
}
void BackendAccounts::AnonymousLogin() {
  if (BackEndLogin* b = Client()) b->AnonymousLogin();
}
void BackendAccounts::NewAccountRegistration(const std::string& email, const std::string& name, const std::string& password) {
  if (BackEndLogin* b = Client()) b->RegisterAndRemember(email, name, password);
}
void BackendAccounts::OnForgotPasswordClicked(const std::string& email) {
  if (BackEndLogin* b = Client()) b->OnForgotPasswordClicked(email);
}
// The queries ask for the instance directly and not through Client(), so screens may ask before a
// client exists: they get false and nothing is logged.
bool BackendAccounts::isAnonymous() const { return BackEndLogin::instance() && BackEndLogin::instance()->isAnonymous; }
bool BackendAccounts::userIsVerified() const {
  return BackEndLogin::instance() && BackEndLogin::instance()->userIsVerified;
}
bool BackendAccounts::isTester() const { return BackEndLogin::instance() && BackEndLogin::instance()->isTester; }
void BackendAccounts::TryUpdateContactEmail(const std::string& email) {
  if (BackEndLogin* b = Client()) b->TryUpdateContactEmail(email);
}
void BackendAccounts::AddRecoveryInfo(const std::string& email, const std::string& username, const std::string& password) {
  if (BackEndLogin* b = Client()) b->AddRecoveryInfo(email, username, password);
}
void BackendAccounts::DeleteAccount() {
  if (BackEndLogin* b = Client()) b->DeleteAccount();
}
void BackendAccounts::Logout() {
  if (BackEndLogin* b = Client()) b->Logout();
}

void AddBackendLoginManagers(SceneFlowContent& content, const AssetDatabase& db, AppStorage* storage, bool gamesAccount) {
  // May be null, which each use below allows for. The later step keeps this pointer, so the asset
  // must stay loaded until then.
  const BackendSettings* settings = db.Get<BackendSettings>(kBackendSettingsAsset);
  if (!settings)
    LogError(std::string("KX: no \"") + kBackendSettingsAsset + "\"; the backend client uses its defaults");
  BackEndLoginServices services;
  services.storage = storage;
  services.settings = settings;
  BackEndLogin::Configure(services);

  // The local games-services account lives in the data folder; its key is the one the
  // embedded service verifies codes with.
  static std::unique_ptr<backend::PlatformSignIn> platform;
  // Static because the sign-in manager gets a plain pointer that must stay valid after this
  // function returns. A further call replaces the account; without storage or `gamesAccount` it
  // stays null, and null is what the manager is given.
  platform.reset();
  if (storage && gamesAccount) {
    backend::LocalPlatformSettings ps;
    ps.accountFile = storage->DataFolder() / "platform_account.json";
    ps.keyFile = storage->DataFolder() / "platform_signin.key";
    platform = backend::MakeLocalPlatformSignIn(ps);
  }
  PlatformSignInManager::Configure(platform.get());

  content.persistentManagers.push_back([settings](Engine& engine, GameObject& root) {
    // The embedded service is this build's own: its title data starts at this build's version
    // (a kxbackend's title data is its dashboard's).
    backend::BackendHost& host = backend::BackendHost::Of(engine);
    backend::ConnectionSettings cs = host.settings();
    // An empty server address means the embedded service. A "version" that was already configured
    // wins over the build's own.
    if (cs.serverAddress.empty() && settings && !cs.defaultTitleData.count("version")) {
      cs.defaultTitleData["version"] = settings->appVersion;
      // The whole changed copy is handed back, so the address, the database file and the other
      // title data are kept.
      host.Configure(std::move(cs));
    }
    BackEndLogin* login = root.AddComponent<BackEndLogin>();
    login->savingIndicator = BuildSavingIndicator(engine, settings ? settings->savingText : "Saving...");
    root.AddComponent<PlatformSignInManager>();
    root.AddComponent<AuthenticationManager>();
    // With no current service the screen callbacks are left unset, while the restarts below are
    // connected either way.
    if (AccountService* service = AccountService::Current()) ConnectScreens(*login, *service);
    // The engine is captured by reference and must outlive the client's callbacks.
    login->screens.restartAtLogin = [&engine] { RestartAtLogin(engine); };
    login->screens.restartAtIntro = [&engine] { RestartAtIntro(engine); };
  });
}

}  // namespace kx
