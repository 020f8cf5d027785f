// The client's state, sign-in paths, account upkeep, logout and the two error reports.
#include "game/backend/backend_login.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/app_services.h"
#include "engine/storage/app_storage.h"
#include "game/backend/backend_client.h"
#include "game/backend/backend_host.h"
#include "game/backend/backend_settings.h"
#include "game/backend/platform_sign_in_manager.h"
#include "game/core/censor.h"
#include "game/core/email_address.h"
#include "game/core/save_record.h"
#include "game/core/session_manager.h"
#include "game/core/static_strings.h"
#include "backend_login_support.h"

namespace kx {

namespace {
constexpr const char* kInvalidEmail = "The email you entered is not valid!";
constexpr const char* kFailedLogin = "Failed Login Attempt: ";

BackEndLoginServices& Services() { return ConfiguredBackendServices(); }
}  // namespace

// Kept in a function-local static, so it is built on the first call and each caller sees the same
// object; Configure replaces its contents, not the reference.
BackEndLoginServices& ConfiguredBackendServices() {
  static BackEndLoginServices services;
  return services;
}

/// What the profile and the session hub read of the client.
class BackEndLogin::LinkImpl : public BackendLink {
 public:
  // The adapter holds a plain reference to the client that owns it through link_, so the link is
  // valid only as long as that client.
  explicit LinkImpl(BackEndLogin& owner) : b_(owner) {}
  bool userIsVerified() const override { return b_.userIsVerified; }
  std::string GetDisplayName() const override { return b_.GetDisplayName(); }
  std::string player4digitID() const override { return b_.player4digitID; }
  bool ServerClockKnown() const override { return b_.ServerClockKnown(); }
  int32_t ServerMonth() const override { return b_.savedUTCTime.Month(); }
  DateTime savedUTCTime() const override { return b_.savedUTCTime; }
  void AddTimeFirstSavedListener(std::function<void()> listener) override {
    b_.onTimeFirstSaved.push_back(std::move(listener));
  }
  std::string networkPlayerDisplayName() const override { return b_.networkPlayerDisplayName; }
  void StartMultiplayerSearch() override { b_.StartMultiplayerSearch(); }
  void SetAllStatistics(const PlayerProfile& profile) override { b_.SetAllStatistics(profile); }
  void UpdateUserDisplayName(const std::string& name) override { b_.UpdateUserDisplayName(name); }
  void GetCurrentTime() override { b_.GetCurrentTime(); }

 private:
  BackEndLogin& b_;
};

namespace {
// Forwards the save model's uploads to the live client.
class ForwardingUploader : public CloudSaveUploader {
 public:
  void UploadPlayerDataFile(const std::string& fileName, const std::string& text) override {
    // The live client is looked up on each upload, so this uploader can be handed out before a
    // client exists and stays usable after one is replaced.
    if (BackEndLogin* b = BackEndLogin::instance()) b->UploadPlayerDataFile(fileName, text);
    else LogWarning("KX: no backend client; the cloud save was not uploaded.");
  }
};
}  // namespace

BackEndLogin::BackEndLogin() : link_(std::make_unique<LinkImpl>(*this)) {}
BackEndLogin::~BackEndLogin() = default;

// The whole set is replaced at once: a service left unset in the argument loses its earlier value.
void BackEndLogin::Configure(BackEndLoginServices services) { Services() = std::move(services); }

CloudSaveUploader& BackEndLogin::CloudUploader() {
  static ForwardingUploader uploader;
  return uploader;
}

BackendLink& BackEndLogin::Link() { return *link_; }

// An explicitly configured client takes precedence over the host's. The result is null when the
// host could not open one, so callers check it before sending.
backend::BackendClient* BackEndLogin::Client() const {
  // The running game's one client is made on first use, not when this wakes.
  backend::BackendClient* client = Services().client ? Services().client : backend::BackendHost::Of(engine()).Client();
  const BackendSettings* s = Services().settings;
  // The title id is filled in only when the client has none, so a client that arrives with its own
  // keeps it.
  if (client && s && client->TitleId().empty()) client->SetTitleId(s->titleId);
  return client;
}

void BackEndLogin::Toast(const std::string& text, float r, float g, float b) const {
  if (ToastLink* toasts = SessionLinks::Get().toasts) toasts->DisplayAnnouncement(text, r, g, b, 1);
}

// Copies the settings into the members and publishes the link; no client is created here. Without
// configured settings the members keep the values they already had.
void BackEndLogin::Awake() {
  savedUTCTime = DateTime::MinValue();
  lastSaveTime = DateTime::MinValue();
  isTester = false;
  if (const BackendSettings* s = Services().settings) {
    storeURL = s->storeURL;
    otherStoreURL = s->otherStoreURL;
    accountRecoveryTemplateID = s->accountRecoveryTemplateID;
    maxAttemptsLoadFiles = s->maxAttemptsLoadFiles;
    maxSaveAttempts = s->maxSaveAttempts;
    maxPendingAborts_ = s->maxPendingAborts;
    timeBetweenSavesInSeconds = s->timeBetweenSavesInSeconds;
    playerDataKeys = s->playerDataKeys;
  }
  SessionLinks::Get().backend = link_.get();
  registeredLink_ = true;
}

void BackEndLogin::OnDestroy() {
  // The published pointer is cleared only while it still points at this client's link, so a newer
  // client that registered in the meantime is not disconnected.
  if (registeredLink_ && SessionLinks::Get().backend == link_.get()) SessionLinks::Get().backend = nullptr;
  registeredLink_ = false;
}

// ---- sign-in ----

void BackEndLogin::TrySilentSignIn() {
  AppStorage* storage = Services().storage;
  if (storage && storage->Prefs().HasKey(StaticStrings::_PF_EmailPref)) {
    isAnonymous = false;
    LogInWithEmailAddress();
    return;
  }
  if (screens.authenticationStartPanel) screens.authenticationStartPanel();
}

void BackEndLogin::LoginWithPlatformCredentials(const std::string& authCode) {
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::LoginWithPlatformAccountRequest r;
  r.serverAuthCode = authCode;
  r.titleId = client->TitleId();
  r.createAccount = true;
  // Bind ties both callbacks to this object and the current session_, so an answer that arrives
  // after the client is gone or after Logout runs neither of them.
  client->LoginWithPlatformAccount(
      std::move(r), Bind([](BackEndLogin& b, const backend::LoginResult& res) { b.OnLoginWithPlatformSuccess(res); }),
      Bind([](BackEndLogin& b, const backend::Error& e) { b.OnLoginFailure(e); }));
}

void BackEndLogin::LogInWithEmailAddress() {
  AppStorage* storage = Services().storage;
  userEmail = storage ? storage->Prefs().GetString(StaticStrings::_PF_EmailPref) : std::string();
  // A missing password becomes an empty one, and the request still goes out if the e-mail is well
  // formed; the backend's answer then decides between OnLoginSuccess and OnLoginFailure.
  std::optional<std::string> password = storage ? storage->Credentials().Get(StaticStrings::_PF_PasswordPref) : std::nullopt;
  userPassword = password.value_or(std::string());
  SendEmailLogin();
}

void BackEndLogin::OnClickLogin() { SendEmailLogin(); }

void BackEndLogin::LogInWithTypedEmail(const std::string& email, const std::string& password) {
  // Trimmed here because RememberUser stores this member as it stands, so the stored address
  // matches the one sent.
  userEmail = TrimWhiteSpace(email);
  userPassword = password;
  // Nothing is stored yet: OnLoginSuccess consumes this flag and writes the login, and
  // OnLoginFailure clears it.
  rememberOnSuccess_ = true;
  SendEmailLogin();
}

// The stored, typed and button logins all end here. It sends whatever userEmail and userPassword
// hold, so both must be set first.
void BackEndLogin::SendEmailLogin() {
  backend::BackendClient* client = Client();
  if (!client) return;
  if (!IsEmailAddressValid(userEmail)) {
    // A malformed address would sign in to no account (or another one); never rewrite it.
    Toast(kInvalidEmail, kRed.r, kRed.g, kRed.b);
    if (screens.authenticationStartPanel) screens.authenticationStartPanel();
    return;
  }
  backend::LoginWithEmailAddressRequest r;
  r.email = TrimWhiteSpace(userEmail);
  r.password = userPassword;
  r.titleId = client->TitleId();
  client->LoginWithEmailAddress(std::move(r),
                                Bind([](BackEndLogin& b, const backend::LoginResult& res) { b.OnLoginSuccess(res); }),
                                Bind([](BackEndLogin& b, const backend::Error& e) { b.OnLoginFailure(e); }));
}

// The order is Android id, iOS id, custom id, and AnonymousLogin relies on it. With neither a
// deviceIds service nor storage, all three are empty.
std::array<std::string, 3> BackEndLogin::GetDeviceID() const {
  if (Services().deviceIds) return Services().deviceIds();
  // A desktop has neither an Android nor an iOS id: the custom id is the device's own id.
  AppStorage* storage = Services().storage;
  return {std::string(), std::string(), storage ? DeviceUniqueIdentifier(storage->DataFolder()) : std::string()};
}

void BackEndLogin::AnonymousLogin() {
  backend::BackendClient* client = Client();
  if (!client) return;
  const std::array<std::string, 3> ids = GetDeviceID();
  isAnonymous = true;
  auto ok = Bind([](BackEndLogin& b, const backend::LoginResult& res) { b.OnLoginSuccess(res); });
  auto err = Bind([](BackEndLogin& b, const backend::Error& e) { b.OnLoginFailure(e); });
  // Only the first non-empty id is used, and with three empty ids no request goes out. Without a
  // deviceIds service the first two are empty, so only the custom id branch can run.
  if (!ids[0].empty()) {
    LogInfo("Logging in with Android Device ID");
    backend::LoginWithAndroidDeviceIdRequest r{ids[0], "Linux", "Desktop", client->TitleId(), true};
    client->LoginWithAndroidDeviceId(std::move(r), ok, err);
  } else if (!ids[1].empty()) {
    LogInfo("Logging in with IOS Device ID");
    backend::LoginWithIosDeviceIdRequest r{ids[1], "Linux", "Desktop", client->TitleId(), true};
    client->LoginWithIosDeviceId(std::move(r), ok, err);
  } else if (!ids[2].empty()) {
    LogInfo("Logging in with Custom Device ID");
    backend::LoginWithCustomIdRequest r{ids[2], client->TitleId(), true};
    client->LoginWithCustomId(std::move(r), ok, err);
  }
}

void BackEndLogin::Init() {
  if (PlatformSignInManager* psm = PlatformSignInManager::instance()) psm->OnClickSignInWithPlatformBtn();
}

void BackEndLogin::OnUpdateButtonClick() {
  if (screens.openStoreAndQuit) {
    screens.openStoreAndQuit();
    return;
  }
  AppServices::Current().OpenLink(storeURL);
  AppServices::Current().Quit();
}

// Falls back to "Player" until a profile is loaded, and again after Logout resets it.
std::string BackEndLogin::GetDisplayName() const {
  return playerBackendProfile ? playerBackendProfile->displayName : std::string("Player");
}

void BackEndLogin::SetUserEmail(const std::string& emailIn) { userEmail = TrimWhiteSpace(emailIn); }
void BackEndLogin::SetRecoveryEmail(const std::string& emailIn) { recoveryEmailAddress = TrimWhiteSpace(emailIn); }

void BackEndLogin::OnLoginWithPlatformSuccess(const backend::LoginResult& result) {
  // Both flags are set before the common success path runs, so anything it starts already sees a
  // platform login.
  isLoggedInWithPlatform = true;
  hasBackendAccount = true;
  OnLoginSuccess(result);
}

void BackEndLogin::OnLoginSuccess(const backend::LoginResult& result) {
  // The exchange clears the flag as it reads it, so one typed login is stored once and a later
  // device or platform login does not store it again. userEmail and userPassword must still hold
  // what was sent.
  if (std::exchange(rememberOnSuccess_, false)) RememberUser();
  newlyCreated = result.newlyCreated;
  hasBackendAccount = true;
  entityId = result.entity.id;
  entityType = result.entity.type;
  // Comes last, so the entity id and type of the new login are already in place when this call
  // runs.
  TrackServerTime();
}

void BackEndLogin::OnLoginFailure(const backend::Error& error) {
  // The platform, e-mail and device paths all report failure here. Dropping the flag keeps a later
  // sign-in from storing the rejected e-mail and password.
  rememberOnSuccess_ = false;
  Toast(kFailedLogin + error.message, kRed.r, kRed.g, kRed.b);
  EraseStoredLogin();
  if (screens.authenticationStartPanel) screens.authenticationStartPanel();
}

void BackEndLogin::EraseStoredLogin() {
  AppStorage* storage = Services().storage;
  std::string error;
  if (storage && !storage->EraseAll(&error)) LogError("KX: the stored login could not be erased: " + error);
}

// Splits the span by remainders and skips zero parts: 93784 seconds gives 1 day, then 7384 seconds
// left for 2 hours, then 184 left for 3 minutes, so "1 d 2 hrs 3 mins " with a trailing space.
// Spans under a minute, zero and negative ones give an empty string.
std::string BackEndLogin::FormatTimespan(std::chrono::seconds timeSpan) {
  const int64_t total = timeSpan.count();
  if (total <= 0) return {};
  const int64_t days = total / 86400, hours = total % 86400 / 3600, minutes = total % 3600 / 60;
  std::string out;
  if (days > 0) out += std::to_string(days) + " d ";
  if (hours > 0) out += std::to_string(hours) + " hrs ";
  if (minutes > 0) out += std::to_string(minutes) + " mins ";
  return out;
}

// ---- account upkeep ----

void BackEndLogin::NewAccountRegistration(const std::string& email, const std::string& userName, const std::string& password) {
  Toast("Creating new account...", kYellow.r, kYellow.g, kYellow.b);
  // One name serves as both the display name and the account name here, while OnRegisterAccount
  // sends two separate ones.
  SendRegistration(email, password, userName, userName);
}

// Sends only its arguments and leaves the members alone, so a caller that wants the login
// remembered must set userEmail and userPassword itself, as RegisterAndRemember does.
void BackEndLogin::SendRegistration(const std::string& email, const std::string& password, const std::string& shownName,
                                    const std::string& accountName) {
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::RegisterUserRequest r;
  r.email = TrimWhiteSpace(email);
  r.password = password;
  r.displayName = shownName;
  r.username = accountName;
  r.titleId = client->TitleId();
  client->RegisterUser(std::move(r),
                       Bind([](BackEndLogin& b, const backend::RegisterUserResult& res) { b.OnRegisterSuccess(res); }),
                       Bind([](BackEndLogin& b, const backend::Error& e) { b.OnRegisterFailure(e); }));
}

// The checks run in order, and the first that fails shows its message and ends the attempt, so no
// request goes out until all have passed.
void BackEndLogin::OnRegisterAccount() {
  if (displayName.empty()) {
    Toast("Display Name can't be empty!", kRed.r, kRed.g, kRed.b);
    return;
  }
  SessionManager* hub = SessionManager::instance();
  // The word check applies only when a session hub with a censor exists; otherwise the name goes
  // on to the next check.
  if (hub && hub->censor && hub->censor->Test(displayName)) {
    Toast("Inappropriate words used. Please choose a better display name.", kRed.r, kRed.g, kRed.b);
    return;
  }
  if (userPassword != confirmUserPassword) {
    Toast("Passwords Do Not Match", kRed.r, kRed.g, kRed.b);
    return;
  }
  if (!IsEmailAddressValid(userEmail)) {
    Toast(kInvalidEmail, kRed.r, kRed.g, kRed.b);
    return;
  }
  Toast("Creating new account...", kYellow.r, kYellow.g, kYellow.b);
  CreateUsernameFromEmail();
  SendRegistration(userEmail, userPassword, displayName, username);
}

void BackEndLogin::RegisterAndRemember(const std::string& email, const std::string& userName, const std::string& password) {
  userEmail = TrimWhiteSpace(email);
  userPassword = password;
  // OnRegisterSuccess reads this flag and stores the two members set above; OnRegisterFailure
  // drops it.
  rememberOnSuccess_ = true;
  NewAccountRegistration(email, userName, password);
}

void BackEndLogin::OnRegisterSuccess(const backend::RegisterUserResult& result) {
  if (std::exchange(rememberOnSuccess_, false)) RememberUser();
  entityId = result.entity.id;
  entityType = result.entity.type;
  // A registration makes a new account by definition, so the flag is set outright instead of being
  // read from the answer as in OnLoginSuccess.
  newlyCreated = true;
  TrackServerTime();
  Toast("Account Registered Successfully!", kWhite.r, kWhite.g, kWhite.b);
}

void BackEndLogin::OnRegisterFailure(const backend::Error& error) {
  rememberOnSuccess_ = false;
  LogError(error.Report());
  Toast(kFailedLogin + error.message, kRed.r, kRed.g, kRed.b);
  if (screens.restartAtIntro) screens.restartAtIntro();
}

void BackEndLogin::AddRecoveryInfo(const std::string& email, const std::string& un, const std::string& password) {
  backend::BackendClient* client = Client();
  if (!client) return;
  // The members are set before the request goes out because RememberUser reads them when the
  // answer arrives.
  username = un;
  userEmail = TrimWhiteSpace(email);
  userPassword = password;
  if (!IsEmailAddressValid(userEmail)) {
    Toast(kInvalidEmail, kRed.r, kRed.g, kRed.b);
    if (screens.bindingFailed) screens.bindingFailed();
    return;
  }
  backend::AddUsernamePasswordRequest r{username, userEmail, userPassword};
  client->AddUsernamePassword(std::move(r), Bind([](BackEndLogin& b, const backend::AddUsernamePasswordResult&) {
                                b.RememberUser();
                                b.Toast("Account Successfully Created!", kGreen.r, kGreen.g, kGreen.b);
                                if (b.screens.bindingSucceeded) b.screens.bindingSucceeded();
                              }),
                              Bind([](BackEndLogin& b, const backend::Error& e) {
                                b.Toast(e.message, kRed.r, kRed.g, kRed.b);
                                if (b.screens.bindingFailed) b.screens.bindingFailed();
                              }));
}

// The e-mail goes to the preferences and the password to the credential store. The two writes are
// independent: a failed preferences save is logged and the password is still tried.
void BackEndLogin::RememberUser() {
  AppStorage* storage = Services().storage;
  if (!storage) return;
  std::string error;
  // TrySilentSignIn looks for this same key to decide whether a stored login exists.
  storage->Prefs().SetString(StaticStrings::_PF_EmailPref, userEmail);
  if (!storage->Prefs().Save(&error)) LogError("KX: the remembered e-mail could not be stored: " + error);
  if (!storage->Credentials().Put(StaticStrings::_PF_PasswordPref, userPassword, &error))
    LogError("KX: the remembered password could not be stored: " + error);
}

void BackEndLogin::DisableRememberMe() {
  AppStorage* storage = Services().storage;
  if (!storage) return;
  std::string error;
  // Each name in the list is removed, not just the one RememberUser writes, so a login kept under
  // another spelling goes too. The preferences are saved once, after the loop.
  for (std::string_view key : kRememberedLoginPreferences) storage->Prefs().DeleteKey(key);
  if (!storage->Prefs().Save(&error)) LogError("KX: the remembered login could not be forgotten: " + error);
  for (std::string_view name : kRememberedLoginSecrets)
    if (!storage->Credentials().Delete(name, &error)) LogError("KX: a stored password could not be deleted: " + error);
}

void BackEndLogin::AddUsernameAndPassword(const std::string& name, const std::string& pass) {
  backend::BackendClient* client = Client();
  // Does nothing when the loaded account already has a username; while accountInfo is not loaded
  // the request is sent anyway.
  if (!client || (accountInfo && !accountInfo->username.empty())) return;
  backend::AddUsernamePasswordRequest r;
  r.username = name;
  r.password = pass;
  client->AddUsernamePassword(std::move(r), Bind([](BackEndLogin&, const backend::AddUsernamePasswordResult&) {
                                LogInfo("Added username successfully");
                              }),
                              Bind([](BackEndLogin&, const backend::Error& e) {
                                LogError(e.message);
                                LogError("Failed to add username");
                              }));
}

void BackEndLogin::OnForgotPasswordClicked(const std::string& recEmail) {
  backend::BackendClient* client = Client();
  if (!client) return;
  // A blank argument keeps the address set earlier, for instance through SetRecoveryEmail; any
  // other replaces it for later requests too.
  if (!TrimWhiteSpace(recEmail).empty()) recoveryEmailAddress = TrimWhiteSpace(recEmail);
  if (!IsEmailAddressValid(recoveryEmailAddress)) {
    // Nothing could be sent: say so instead of claiming the mail went out.
    Toast("Couldn't send recovery email!", kRed.r, kRed.g, kRed.b);
    Toast(kInvalidEmail, kRed.r, kRed.g, kRed.b);
    return;
  }
  backend::SendAccountRecoveryEmailRequest r{recoveryEmailAddress, client->TitleId()};
  client->SendAccountRecoveryEmail(std::move(r), Bind([](BackEndLogin& b, const backend::Empty&) {
                                     b.Toast("Account recovery instructions sent to the provided email.", kMagenta.r,
                                             kMagenta.g, kMagenta.b);
                                   }),
                                   Bind([](BackEndLogin& b, const backend::Error& e) { b.AccountRecoveryFailure(e); }));
}

void BackEndLogin::AccountRecoveryFailure(const backend::Error& error) {
  Toast("Couldn't send recovery email!", kRed.r, kRed.g, kRed.b);
  LogError(error.message);
  Toast(error.message, kRed.r, kRed.g, kRed.b);
}

void BackEndLogin::UpdateUserDisplayName(const std::string& newDN) {
  backend::BackendClient* client = Client();
  if (newDN.empty()) {
    Toast("Can't set an empty display name!", kRed.r, kRed.g, kRed.b);
    return;
  }
  if (!client) return;
  client->UpdateUserTitleDisplayName(backend::UpdateUserTitleDisplayNameRequest{newDN},
                                     Bind([newDN](BackEndLogin& b, const backend::UpdateUserTitleDisplayNameResult& res) {
                                       // displayName changes only once the backend accepts the new
                                       // name, so a failed update leaves the old one in place.
                                       b.displayName = newDN;
                                       LogInfo("The player's display name is now: " + res.displayName);
                                     }),
                                     Bind([](BackEndLogin&, const backend::Error& e) { LogError(e.Report()); }));
}

void BackEndLogin::DeleteAccount() {
  // This backend keeps accounts; the player is told rather than shown a deletion that did
  // not happen.
  Toast("Account deletion is not available.", kRed.r, kRed.g, kRed.b);
}

// Ends the session in two stages: running routines and stored credentials go first, then the
// session number moves on and the state of the account is cleared. New per-account state must be
// reset here as well, or the next player inherits it.
void BackEndLogin::Logout() {
  isLoggedInWithPlatform = false;
  newlyCreated = false;
  isTester = false;
  hasFirstBeenTimeChecked = false;
  accountInfo.reset();
  playerBackendProfile.reset();
  if (SessionManager* hub = SessionManager::instance()) hub->isPlayerAuthenticated = false;
  // Routines are stopped before the records below are reset, so none of them resumes on data that
  // is gone.
  routines().StopAll();
  willSaveAgain = false;
  if (backend::BackendClient* client = Client()) client->ForgetAllCredentials();
  DisableRememberMe();

  // Nothing of this account may reach the next sign-in: answers still on their way are
  // dropped, the counts they held are released, and the records and flags of this account go.
  ++session_;
  // A dropped answer returns inside Bind before it reaches ReleaseFileLock, so the counts cannot
  // come back one by one and are zeroed here. With two downloads open the lock would otherwise
  // stay at 2.
  GlobalFileLock = 0;
  pendingAborts_ = 0;
  filesAwaited_ = 0;
  startUpRan_ = false;
  ShowSavingIndicator(false);
  isInConf = false;
  isAnonymous = false;
  entityId.clear();
  entityType.clear();
  userPassword.clear();
  confirmUserPassword.clear();
  _entityFileJson.clear();
  GameSave::current.reset();
  GameSave::currentLocal.reset();
  GameSave::networkPlayerData.reset();
  LocalSaveData::current.reset();
  SaveLoad::Global().jsonCloudData.clear();
  SaveLoad::Global().prevJsonCloudData.clear();
  SaveLoad::Global().jsonOldLocalData.clear();
}

// ---- reports ----

void BackEndLogin::GenericLogFailure(const backend::Error& error) {
  const std::string report = error.Report();
  const bool menuOpen = SessionLinks::Get().mainMenu != nullptr;
  if (menuOpen) Toast(report, kRed.r, kRed.g, kRed.b);
  // Only a failure before hasFirstBeenTimeChecked is set sends the player to the log-out screen
  // hook; later ones are just reported. Logout resets the flag, so the rule applies afresh to the
  // next session.
  if (!hasFirstBeenTimeChecked && menuOpen && screens.settingsLogOut) screens.settingsLogOut();
  LogError("KX Backend Error: " + report);
}

void BackEndLogin::GenericConnectionFailure() {
  LogError("Generic Connection Failure");
  // Without a main menu the failure is only logged, so no toast or screen change follows.
  if (!SessionLinks::Get().mainMenu) return;
  Toast("Failed to Connect!", kRed.r, kRed.g, kRed.b);
  Toast("Check your internet connection and try again.", kRed.r, kRed.g, kRed.b);
  if (screens.connectionFailed) screens.connectionFailed();
}

}  // namespace kx
