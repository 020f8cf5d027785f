#pragma once
// The game's one client of the backend service: sign-in (platform account, remembered or
// typed e-mail, device guest, registration), the server clock, the account chain with the
// version check, the cloud save transfer, account upkeep, logout and the error reports.
// Everything runs on the main thread; the library answers each request on a later frame.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "game/backend/service/backend_api.h"
#include "game/backend/service/backend_error.h"
#include "game/core/date_time.h"
#include "game/core/save_load.h"
#include "game/core/session_links.h"

namespace kx {

class AppStorage;
class BackendSettings;
class FriendRows;
class PlatformSignInManager;
class PlayerProfile;
namespace backend {
class BackendClient;
}  // namespace backend

/// What the client shows or loads through the screens of the shell; each may be empty (that
/// screen is absent). The screens set these while they live.
struct BackendScreens {
  std::function<void()> authenticationStartPanel;  ///< login screen: the sign-in choices
  std::function<void()> updateAvailable;           ///< login screen: the update panel
  std::function<void()> connectionFailed;          ///< main menu: the connection-failed popup
  std::function<void()> settingsLogOut;            ///< settings: the logout warning panel
  std::function<void()> bindingSucceeded;          ///< settings: guest binding done
  std::function<void()> bindingFailed;             ///< settings: guest binding refused
  std::function<void()> restartAtLogin;            ///< loads build index 1 ("Authentication")
  std::function<void()> restartAtIntro;            ///< loads build index 0 (the intro)
  std::function<void()> openStoreAndQuit;          ///< opens `storeURL` and quits
};

/// What the client is built on; set before the component wakes (see BackEndLogin::Configure).
struct BackEndLoginServices {
  /// The backend library (in-process or HTTP); null: the engine's `backend::BackendHost` client.
  backend::BackendClient* client = nullptr;
  AppStorage* storage = nullptr;              ///< preferences and the credential store
  const BackendSettings* settings = nullptr;  ///< authored values; defaults when null
  /// The device ids (Android id, iOS id, custom id); the custom id is the device's id here.
  std::function<std::array<std::string, 3>()> deviceIds;
};

/// Long-lived single instance (first copy wins); lives from "Authentication" to the end.
class BackEndLogin : public Singleton<BackEndLogin, SingletonPolicy::KeepFirst>, public CloudSaveUploader {
 public:
  /// Id kinds for adding a friend.
  enum class FriendIdType { BackEndId = 0, Username = 1, Email = 2, DisplayName = 3 };
  using OnTimeFirstSaved = std::function<void()>;

  BackEndLogin();
  ~BackEndLogin() override;

  /// The services every copy made from now on uses (the app sets them once; tests per case).
  static void Configure(BackEndLoginServices services);

  // ---- fields, in the order the game knows them ----
  std::string storeURL;
  std::string otherStoreURL;
  std::string accountRecoveryTemplateID;
  bool isLoggedInWithPlatform = false;
  bool willSaveAgain = false;  ///< a deferred upload is waiting
  int32_t maxAttemptsLoadFiles = 3;
  int32_t loadFilesAttempts = 0;  ///< failed downloads in a row
  int32_t saveFileAttempts = 0;   ///< uploads started since the last finished one
  int32_t maxSaveAttempts = 3;
  float timeBetweenSavesInSeconds = 15;  ///< seconds of server time between uploads
  DateTime lastSaveTime;                 ///< server time of the last finished upload
  bool isTester = false;                 ///< user data "isTest" is exactly "1"
  std::string deviceID;
  std::string player4digitID;  ///< first four characters of the backend player id
  std::string userEmail;
  std::string userPassword;  ///< in memory only; never logged or written to a preference
  std::string confirmUserPassword;
  std::string username;
  std::string displayName;
  std::optional<backend::AccountInfo> accountInfo;
  std::optional<backend::PlayerProfile> playerBackendProfile;
  std::string recoveryEmailAddress;
  bool newlyCreated = false;
  bool userIsVerified = false;  ///< the first contact e-mail is confirmed
  bool isInConf = false;
  bool isAnonymous = false;  ///< signed in as a device guest
  std::string entityId;
  std::string entityType;
  std::string ActiveUploadFileName;
  std::string NewFileName;
  int32_t GlobalFileLock = 0;                          ///< file operations in flight (a count, not a thread lock)
  std::string dataToSave;                              ///< newest text to upload
  std::map<std::string, std::string> _entityFileJson;  ///< this login's own files by name
  std::map<std::string, std::string> _tempUpdates;
  int32_t timeBetweenTimeTracks = 1;             ///< seconds between server-time requests
  DateTime savedUTCTime = DateTime::MaxValue();  ///< the server clock; the minimum from wake
  bool hasFirstBeenTimeChecked = false;
  std::string datetimeAtLogin;
  std::vector<OnTimeFirstSaved> onTimeFirstSaved;  ///< raised once per login
  std::string networkPlayerDisplayName;
  std::vector<backend::FriendInfo> _friends;
  std::optional<backend::FriendInfo> friendInfoForChallenge;
  std::map<std::string, std::string> _friendEntityFileJson;
  std::vector<std::string> friendMasterPlayerAccountId;
  std::vector<backend::EntityKey> friendTitlePlayerAccountEntityKeys;
  std::map<std::string, std::string> _multiplayerEntityFileJson;
  std::vector<std::string> multiplayerMasterPlayerAccountId;
  std::vector<std::string> playerDataKeys = {"isTest"};
  int32_t _level = 0, _experience = 0, _longFG = 0, _pydsIG = 0, _rydsIG = 0, _touchdowns = 0, _PointsFor = 0;
  Handle<GameObject> savingIndicator;  ///< shown while an upload runs; may be empty
  DateTime currentTime;
  PlatformSignInManager* psim = nullptr;
  bool hasBackendAccount = false;
  bool newVersionAvailable = false;

  /// The shell's screens the client reaches (set by the screens while they live).
  BackendScreens screens;

  // ---- sign-in ----
  /// Remembered e-mail login when "EMAIL" is stored, else the sign-in choices.
  void TrySilentSignIn();
  /// Backend login with a platform server auth code (creates the account when new).
  void LoginWithPlatformCredentials(const std::string& authCode);
  /// E-mail login with the remembered e-mail and password.
  void LogInWithEmailAddress();
  /// E-mail login with `userEmail` and `userPassword` as they are (refused when the address
  /// is not valid).
  void OnClickLogin();
  /// E-mail login with a typed address and password, remembered only once the login succeeded.
  void LogInWithTypedEmail(const std::string& email, const std::string& password);
  /// Device guest login with the first device id there is (none: no request).
  void AnonymousLogin();
  /// Android id, iOS id, custom id (empty where the platform has none).
  std::array<std::string, 3> GetDeviceID() const;
  /// Starts the platform sign-in (`PlatformSignInManager.OnClickSignInWithPlatformBtn`).
  void Init();
  /// Opens the store page and quits (the update button).
  void OnUpdateButtonClick();
  const std::string& GetUserEmail() const { return userEmail; }
  const std::string& GetUserPassword() const { return userPassword; }
  /// The backend profile's display name; "Player" before the profile arrives.
  std::string GetDisplayName() const;
  /// Stores the address trimmed, never rewritten (validity is checked where it is sent).
  void SetUserEmail(const std::string& emailIn);
  void SetRecoveryEmail(const std::string& emailIn);
  void SetUserPassword(const std::string& v) { userPassword = v; }
  void SetUserConfirmPassword(const std::string& v) { confirmUserPassword = v; }
  void SetUsername(const std::string& v) { username = v; }
  void SetDisplayName(const std::string& v) { displayName = v; }
  /// Whole days + " d ", hours + " hrs ", minutes + " mins ", each only when above zero.
  static std::string FormatTimespan(std::chrono::seconds timeSpan);

  // ---- server clock and account chain ----
  /// Starts the 1 s server-time poll (its first request goes out at once).
  void TrackServerTime();
  /// One server-time request while the library is logged in.
  void GetCurrentTime();
  /// Account-info request (the first step of the chain).
  void GetUserAccountInfo();
  void Get4DigitID();
  void GetAccountProfile();
  /// `username` from the e-mail: the part before "@", without "." and "_".
  void CreateUsernameFromEmail();
  void UpdateUsername();
  /// Sends the default display name "New Player " + `player4digitID`.
  void AddDisplayName();
  void SetContactEmail(const std::string& email);
  void ClientGetTitleData();
  void GetUserData(const std::string& playerId);
  /// The server clock is neither the minimum nor the maximum date.
  bool ServerClockKnown() const { return !savedUTCTime.IsMin() && !savedUTCTime.IsMax(); }
  /// Title data "version" as a decimal number; 0 when it does not parse.
  static double ParseVersion(const std::string& text);

  // ---- statistics ----
  /// Writes the seven match statistics of `profile` (verified accounts only).
  void SetAllStatistics(const PlayerProfile& profile);
  /// Reads the player's statistics into the `_level` ... `_PointsFor` fields.
  void GetStatistics();

  // ---- leaderboards, online opponents, friends (backend_social.cpp, backend_opponents.cpp) ----
  /// Global page of `statisticName` from `startPosition`, `maxPosition` entries, to the
  /// leaderboard window.
  void GetLeaderBoard(const std::string& statisticName, int32_t startPosition, int32_t maxPosition);
  /// The player's friends around him on `statisticName` (`startPosition` is not used).
  void GetFriendsLeaderBoard(const std::string& statisticName, int32_t startPosition, int32_t maxPosition);
  /// Hand a board answer to the leaderboard window (when it is open).
  void DisplayLeaderboard(const backend::GetLeaderboardResult& result);
  void DisplayFriendLeaderboard(const backend::GetLeaderboardResult& result);
  /// Kept for callers of the old form; does nothing.
  void GetLeaderboardForEntities() {}
  /// A random opponent ranked around the player on "Trophies": his saved team is downloaded
  /// into GameSave::networkPlayerData and the session hub starts the match.
  void StartMultiplayerSearch();
  /// The same for every friend whose display name is `friendDisplayName` (a friend challenge).
  void InitFriendDataFileRequest(const std::string& friendDisplayName);
  /// One friends-list request.
  void StartFriendsListCycle();
  /// The friends list (verified accounts only); the answer fills `_friends` and the rows.
  void GetFriends();
  /// One row per friend of `_friends` in `rows` (the friends window).
  void DisplayFriends(FriendRows& rows);
  /// Adds a friend found by `friendId` of kind `idType`.
  void AddFriend(FriendIdType idType, const std::string& friendId);
  /// Adds the friend with the display name `friendDN`.
  void SubmitAddFriendRequest(const std::string& friendDN);
  void RemoveFriend(const backend::FriendInfo& friendInfo);
  /// Removes every friend whose display name is `friendDN`.
  void SubmitFriendRemovalRequest(const std::string& friendDN);
  /// Kept for callers of the old form; does nothing.
  void GetUserDisplayNameFromTitleID(const std::string&) {}

  // ---- cloud save ----
  /// Lists and downloads the player's files (once per login, at the end of the chain).
  void LoadAllFiles();
  /// Throttled, deferred and retried upload of the newest text.
  void UploadPlayerDataFile(const std::string& fileName, const std::string& dataToSave) override;
  /// Read right on the player's files for every player (no caller; see the service).
  void SetTitlePolicyForFileAccess();

  // ---- account upkeep ----
  /// Registration from the login screen (after its own checks).
  void NewAccountRegistration(const std::string& email, const std::string& userName, const std::string& password);
  /// Registration whose login is remembered only once the account exists.
  void RegisterAndRemember(const std::string& email, const std::string& userName, const std::string& password);
  void OnClickRegister() { OnRegisterAccount(); }
  /// Registration from the form fields, with its checks.
  void OnRegisterAccount();
  /// Binds a username, e-mail and password to the signed-in (guest) account.
  void AddRecoveryInfo(const std::string& email, const std::string& un, const std::string& password);
  /// Remembers the login: "EMAIL" in the preferences, "PASSWORD" in the credential store.
  void RememberUser();
  /// Forgets every remembered credential under every name the game has used.
  void DisableRememberMe();
  void AddUsernameAndPassword(const std::string& name, const std::string& pass);
  /// Sends the account-recovery mail to `recEmail` (or the address known from the profile).
  void OnForgotPasswordClicked(const std::string& recEmail);
  void UpdateUserDisplayName(const std::string& newDN);
  void TryUpdateContactEmail(const std::string& email) { SetContactEmail(email); }
  /// Account deletion is not offered by this backend: the player is told so.
  void DeleteAccount();
  /// Ends the account session: state cleared, poll and deferred upload stopped, credentials
  /// forgotten, nothing of this account left for the next sign-in.
  void Logout();
  /// Backend failure report (toast while the main menu is open, log line always).
  void GenericLogFailure(const backend::Error& error);
  /// Connection failure report (failed downloads).
  void GenericConnectionFailure();

  /// The link the profile and the session hub read (registered while this is the instance).
  BackendLink& Link();
  /// The save model's uploader: forwards to the live instance (logged and dropped without one).
  static CloudSaveUploader& CloudUploader();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  class LinkImpl;
  friend class LinkImpl;

  // sign-in answers
  void OnLoginWithPlatformSuccess(const backend::LoginResult& result);
  void OnLoginSuccess(const backend::LoginResult& result);
  void OnLoginFailure(const backend::Error& error);
  void SendEmailLogin();
  // clock and chain answers
  Routine ServerTimePoll();
  void OnGetTimeSuccess(DateTime time);
  void OnGetAccountInfoSuccess(const backend::AccountInfo& info);
  void OnGetAccountInfoFailure(const backend::Error& error);
  void OnGetProfileSuccess(const backend::PlayerProfile& profile);
  void OnGetProfileFailure(const backend::Error& error);
  void CheckVersion(const std::map<std::string, std::string>& titleData);
  void OnGetStatistics(const std::vector<backend::StatisticValue>& statistics);
  // files
  void OnGetFileMeta(const std::vector<backend::FileMetadata>& files);
  void GetActualFile(const backend::FileMetadata& fileData);
  void OnGetFileActualSuccess(const std::string& fileName);
  void TryGetPlayerData(const std::string& fileName);
  Routine SaveAgain();
  void OnInitFileUpload(const std::string& uploadUrl);
  void FinalizeUpload();
  void OnUploadSuccess();
  void OnInitFailed(const backend::Error& error);
  void OnSharedFailure(const backend::Error& error, bool uploadStep);
  void ReleaseFileLock();
  void ShowSavingIndicator(bool shown);
  // upkeep answers
  void OnRegisterSuccess(const backend::RegisterUserResult& result);
  void OnRegisterFailure(const backend::Error& error);
  void AccountRecoveryFailure(const backend::Error& error);
  void SendRegistration(const std::string& email, const std::string& password, const std::string& shownName,
                        const std::string& accountName);
  void StartAccountSession(const backend::LoginResult& result);
  /// Erases the preferences and every stored secret (failed login).
  void EraseStoredLogin();
  /// A callback that runs `fn(*this, answer)` only while this client lives and the account
  /// session of the call still runs (answers of a session ended by logout are dropped).
  template <class F>
  auto Bind(F fn);
  backend::BackendClient* Client() const;
  void Toast(const std::string& text, float r, float g, float b) const;

  std::unique_ptr<LinkImpl> link_;
  bool registeredLink_ = false;
  /// Counts account sessions: an answer of an earlier session (before a logout) is dropped.
  uint64_t session_ = 1;
  bool rememberOnSuccess_ = false;  ///< the running login or registration is remembered when it succeeds
  int32_t pendingAborts_ = 0;       ///< 1350 aborts in a row for the running upload
  int32_t maxPendingAborts_ = 3;
  bool startUpRan_ = false;  ///< the session start-up ran for this login's download
  size_t filesAwaited_ = 0;  ///< downloads of this listing still to arrive

  // online opponents and friend challenges (backend_opponents.cpp)
  friend class ConferenceManager;  // sends its group requests through this client
  void OnStartMultiplayerSuccess(const std::vector<backend::LeaderboardEntry>& entries);
  void OnMultiplayerGetTitlePlayerSuccess(const backend::GetTitlePlayersFromMasterPlayerAccountIdsResult& result);
  void OnGetMultiplayerFileMeta(const backend::GetFilesResult& result);
  void OnGetMultiplayerFileActual(const backend::FileMetadata& fileData);
  void OnGetMultiplayerFileActualSuccess(const std::string& fileName);
  void OnMultiplayerFailed(const backend::Error& error, bool listing);
  void OnGetTitlePlayersSuccess(const backend::GetTitlePlayersFromMasterPlayerAccountIdsResult& result);
  void OnGetFriendFileMeta(const backend::GetFilesResult& result);
  void GetFriendFilesActual(const backend::FileMetadata& fileData);
  void GetFriendFileActualSuccess(const std::string& fileName);
  /// GET of another player's file into the opponent's (or the friend's) file map.
  void FetchNetworkFile(const backend::FileMetadata& fileData, bool opponent);
  /// Overwrites GameSave::networkPlayerData from a downloaded text; false when unusable.
  bool LoadNetworkRecord(const std::string& text);
};

}  // namespace kx
