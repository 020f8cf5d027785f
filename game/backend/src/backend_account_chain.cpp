// The 1 s server-time poll, the account chain that its first answer starts (account info,
// profile, title data with the version check, user data) and the statistics.
#include <charconv>

#include "engine/core/log.h"
#include "game/backend/backend_client.h"
#include "game/backend/backend_login.h"
#include "game/backend/backend_settings.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/core/static_strings.h"
#include "backend_login_support.h"

namespace kx {

namespace {
// One name serves both Stop and Start, so a repeated login replaces the running poll instead of
// adding a second one.
constexpr const char* kPollRoutine = "TrackServerTime";
}  // namespace

void BackEndLogin::TrackServerTime() {
  routines().Stop(kPollRoutine);  // one poll per login, even when a login is repeated
  routines().Start(kPollRoutine, &BackEndLogin::ServerTimePoll, this);
}

// The loop has no exit of its own; it ends when TrackServerTime stops the routine by name or the
// routine is otherwise stopped. It asks before it waits, so the first request does not sit out a
// full interval.
Routine BackEndLogin::ServerTimePoll() {
  for (;;) {
    GetCurrentTime();
    co_await WaitSeconds(timeBetweenTimeTracks);
  }
}

void BackEndLogin::GetCurrentTime() {
  backend::BackendClient* client = Client();
  // A tick without a logged-in client is skipped without ending the loop, so the poll picks up
  // again by itself on a later tick.
  if (!client || !client->IsClientLoggedIn()) return;
  client->GetTime(Bind([](BackEndLogin& b, const backend::GetTimeResult& r) {
                    // The answer counts milliseconds since the Unix epoch, so it passes through a
                    // system clock time point first: 1500 becomes one and a half seconds after the
                    // epoch.
                    b.OnGetTimeSuccess(DateTime::FromSystemClock(
                        std::chrono::system_clock::time_point(std::chrono::milliseconds(r.unixMs))));
                  }),
                  Bind([](BackEndLogin& b, const backend::Error& e) { b.GenericLogFailure(e); }));
}

// Each answer refreshes savedUTCTime, the clock the upload throttle in UploadPlayerDataFile
// measures against. Just the first answer, while hasFirstBeenTimeChecked is still false, goes on
// to start the account chain.
void BackEndLogin::OnGetTimeSuccess(DateTime time) {
  savedUTCTime = time;
  if (hasFirstBeenTimeChecked) return;
  // Set before the listeners and the account request run, so a later poll answer cannot start the
  // chain a second time.
  hasFirstBeenTimeChecked = true;
  datetimeAtLogin = time.ToString();
  // A listener may subscribe further listeners; those wait for the next login.
  const std::vector<OnTimeFirstSaved> listeners = onTimeFirstSaved;
  // Listeners run before the account info is requested, so they must not count on accountInfo or
  // player4digitID belonging to this login. Empty entries are skipped because calling an empty
  // std::function throws.
  for (const OnTimeFirstSaved& l : listeners)
    if (l) l();
  GetUserAccountInfo();
}

void BackEndLogin::GetUserAccountInfo() {
  backend::BackendClient* client = Client();
  if (!client) return;
  client->GetAccountInfo(
      Bind([](BackEndLogin& b, const backend::GetAccountInfoResult& r) { b.OnGetAccountInfoSuccess(r.accountInfo); }),
      Bind([](BackEndLogin& b, const backend::Error& e) { b.OnGetAccountInfoFailure(e); }));
}

// The order matters: accountInfo is stored first because both Get4DigitID and GetAccountProfile
// read it, and userEmail is stored before the profile answer, which may fall back to it as the
// recovery address.
void BackEndLogin::OnGetAccountInfoSuccess(const backend::AccountInfo& info) {
  accountInfo = info;
  userEmail = info.privateEmail;
  Get4DigitID();
  GetAccountProfile();
  // Although the profile request is already queued, BackendClient delivers answers from a later
  // Update, so userID is in place before OnGetProfileSuccess can run.
  if (SessionManager* hub = SessionManager::instance()) hub->userID = info.playerId;
}

// Without account info the rest of the chain has no player id to work with, so this failure ends
// the login, unlike a failed statistics or user data request, which is just logged.
void BackEndLogin::OnGetAccountInfoFailure(const backend::Error& error) {
  LogError("KX Backend Error: " + error.Report());
  Toast("Signed in, but failed to get account info", kRed.r, kRed.g, kRed.b);
  Logout();
}

// Takes the first four characters of the id, so "A1B2C3" gives "A1B2"; a shorter id is used whole,
// and missing account info gives an empty string. The result goes into the default display name
// and selects the local data file in TryGetPlayerData.
void BackEndLogin::Get4DigitID() { player4digitID = accountInfo ? accountInfo->playerId.substr(0, 4) : std::string(); }

void BackEndLogin::GetAccountProfile() {
  backend::BackendClient* client = Client();
  if (!client || !accountInfo) return;
  backend::GetPlayerProfileRequest r;
  r.playerId = accountInfo->playerId;
  // OnGetProfileSuccess reads the contact emails and the display name, so both have to be asked
  // for here.
  r.profileConstraints.showContactEmailAddresses = true;
  r.profileConstraints.showDisplayName = true;
  client->GetPlayerProfile(std::move(r), Bind([](BackEndLogin& b, const backend::GetPlayerProfileResult& res) {
                             b.OnGetProfileSuccess(res.playerProfile);
                           }),
                           Bind([](BackEndLogin& b, const backend::Error& e) { b.OnGetProfileFailure(e); }));
}

// Fans out into several requests that do not wait for each other. The client answers in call
// order, so the title data answer, and with it the version check, arrives before the user data
// answer that may set isTester.
void BackEndLogin::OnGetProfileSuccess(const backend::PlayerProfile& profile) {
  playerBackendProfile = profile;
  GetStatistics();
  if (accountInfo && accountInfo->username.empty() && isLoggedInWithPlatform) {
    // This has to come before the contact email handling below, since it may replace userEmail
    // with the platform account's address, which then becomes the recovery address.
    CreateUsernameFromEmail();
    UpdateUsername();
  }
  if (profile.displayName.empty()) AddDisplayName();
  if (!profile.contactEmails.empty()) {
    // Only the first entry counts, and only when it is confirmed.
    const backend::ContactEmail& first = profile.contactEmails.front();
    // The flag decides whether SetAllStatistics sends anything.
    userIsVerified = first.verificationStatus == backend::kEmailConfirmed;
    recoveryEmailAddress = first.emailAddress;
  } else {
    // With no contact address on the profile the account counts as unverified, and the sign-in
    // address is registered as the contact. Registering it does not change userIsVerified here.
    userIsVerified = false;
    recoveryEmailAddress = userEmail;
    if (!userEmail.empty()) SetContactEmail(userEmail);
  }
  Toast("Signed in as: " + profile.displayName, kWhite.r, kWhite.g, kWhite.b);
  ClientGetTitleData();
  // A profile answer without a player id falls back to the id from the account info.
  GetUserData(profile.playerId.empty() && accountInfo ? accountInfo->playerId : profile.playerId);
}

// A missing profile also ends the login, but here the player is sent back to the login screen when
// that callback is set.
void BackEndLogin::OnGetProfileFailure(const backend::Error& error) {
  Toast("Signed in, but failed to retrieve profile ! Try again!", kRed.r, kRed.g, kRed.b);
  LogError("Failed to get BackEnd Player Profile");
  LogError(error.message);
  Logout();
  if (screens.restartAtLogin) screens.restartAtLogin();
}

// Derives a username from the part before the '@' by dropping dots and underscores: "jo.hn_doe"
// becomes "johndoe". Other characters stay as they are.
void BackEndLogin::CreateUsernameFromEmail() {
  std::string source = userEmail;
  if (isLoggedInWithPlatform && accountInfo) {
    source = accountInfo->platformAccountEmail;
    // An address from the platform account also takes over userEmail; an empty one leaves
    // userEmail alone and ends the method below with username unchanged.
    if (!source.empty()) userEmail = source;
  }
  if (source.empty()) return;
  // Without an '@', find returns npos and substr takes the whole text.
  const std::string local = source.substr(0, source.find('@'));
  std::string name;
  for (char c : local)
    if (c != '.' && c != '_') name += c;
  username = name;
}

void BackEndLogin::UpdateUsername() {
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::AddUsernamePasswordRequest r;
  r.username = username;
  client->AddUsernamePassword(std::move(r), Bind([](BackEndLogin& b, const backend::AddUsernamePasswordResult&) {
                                LogInfo("The player's username name is now: " + b.username);
                              }),
                              Bind([](BackEndLogin&, const backend::Error& e) { LogError(e.Report()); }));
}

// Gives a nameless profile a default such as "New Player A1B2". Get4DigitID must have run before,
// or the name ends after the space.
void BackEndLogin::AddDisplayName() {
  backend::BackendClient* client = Client();
  if (!client) return;
  client->UpdateUserTitleDisplayName(backend::UpdateUserTitleDisplayNameRequest{"New Player " + player4digitID},
                                     Bind([](BackEndLogin&, const backend::UpdateUserTitleDisplayNameResult& r) {
                                       LogInfo("The player's display is set to: " + r.displayName);
                                     }),
                                     Bind([](BackEndLogin&, const backend::Error& e) { LogError(e.Report()); }));
}

void BackEndLogin::SetContactEmail(const std::string& email) {
  backend::BackendClient* client = Client();
  if (!client) return;
  client->AddOrUpdateContactEmail(backend::AddOrUpdateContactEmailRequest{email},
                                  Bind([](BackEndLogin& b, const backend::Empty&) {
                                    LogInfo("The player's account has been updated with a contact email.");
                                    b.Toast("Contact Email Successfully Updated!", kGreen.r, kGreen.g, kGreen.b);
                                  }),
                                  Bind([](BackEndLogin&, const backend::Error& e) { LogError(e.Report()); }));
}

void BackEndLogin::ClientGetTitleData() {
  backend::BackendClient* client = Client();
  if (!client) return;
  // The download of the player's files hangs on this answer: CheckVersion calls LoadAllFiles, so a
  // missing "version" entry or a failed request ends this branch with a message and no files are
  // loaded.
  client->GetTitleData(backend::GetTitleDataRequest{}, Bind([](BackEndLogin& b, const backend::GetTitleDataResult& r) {
                         if (r.data.count("version")) b.CheckVersion(r.data);
                         else b.Toast("No version number found!", kRed.r, kRed.g, kRed.b);
                       }),
                       Bind([](BackEndLogin& b, const backend::Error& e) {
                         b.Toast("Error retrieving Title Data!", kRed.r, kRed.g, kRed.b);
                         LogError("KX: Get Title Data Error..." + e.Report());
                       }));
}

void BackEndLogin::GetUserData(const std::string& playerId) {
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::GetUserDataRequest r{playerId, playerDataKeys};
  client->GetUserData(std::move(r), Bind([](BackEndLogin& b, const backend::GetUserDataResult& res) {
                        auto it = res.data.find("isTest");
                        // Exactly "1" turns the flag on; a missing key or another value leaves
                        // isTester as it was.
                        if (it != res.data.end() && it->second.value == "1") b.isTester = true;
                      }),
                      Bind([](BackEndLogin&, const backend::Error& e) {
                        LogInfo("Got error retrieving user data:");
                        LogInfo(e.Report());
                      }));
}

// Accepts text that is one plain decimal number from start to end and returns 0 for everything
// else. "1.2" gives 1.2, while "1.2.3" stops at the second dot, leaves ptr short of end and gives
// 0; the fixed format rejects "1e2" the same way. Versions compare as numbers, so "1.10" equals
// "1.1" and ranks below "1.9".
double BackEndLogin::ParseVersion(const std::string& text) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::fixed);
  if (ec != std::errc() || ptr != end || text.empty()) return 0;
  return v;
}

void BackEndLogin::CheckVersion(const std::map<std::string, std::string>& titleData) {
  Toast("Checking for updates...", kGreen.r, kGreen.g, kGreen.b);
  // at() throws for a missing key, so callers must check for "version" first, as
  // ClientGetTitleData does.
  const double v = ParseVersion(titleData.at("version"));
  const BackendSettings* s = ConfiguredBackendServices().settings;
  const double mine = ParseVersion(s ? s->appVersion : std::string("1.0"));
  // Zero is ParseVersion's failure mark. An unreadable server version is logged and loading still
  // goes ahead, so a bad title entry does not lock players out.
  if (v == 0) {
    LogError("KX: Error parsing verison number...");
  } else if (v > mine) {
    Toast("Update Available!", kGreen.r, kGreen.g, kGreen.b);
    newVersionAvailable = true;
    if (screens.updateAvailable) screens.updateAvailable();
    // With 1.3 on the server and 1.2 here the method leaves before LoadAllFiles, so an outdated
    // program does not load the cloud record from this path.
    return;
  }
  LoadAllFiles();
}

// ---- statistics ----

void BackEndLogin::SetAllStatistics(const PlayerProfile& profile) {
  backend::BackendClient* client = Client();
  // Statistics of an unverified account are not sent, and the caller gets no sign of it.
  if (!userIsVerified || !client) return;
  backend::UpdatePlayerStatisticsRequest r;
  auto add = [&r](std::string_view name, int32_t value) { r.statistics.push_back({std::string(name), value}); };
  // This list and the one in OnGetStatistics differ: trophies are sent but not read back, while
  // experience and online wins are read but not sent from here.
  add(StaticStrings::_Level, profile.GetCurrentLevel());
  add(StaticStrings::_Trophies, profile.GetCurrentTrophies());
  add(StaticStrings::_Points_For, profile.GetPointsFor());
  add(StaticStrings::_Touchdowns, profile.GetTouchdownsScored());
  add(StaticStrings::_Longest_Field_Goal, profile.GetLongestFieldGoal());
  add(StaticStrings::_Passing_Yards_InGame, profile.GetMostPassingInGame());
  add(StaticStrings::_Rushing_Yards_InGame, profile.GetMostRushingInGame());
  client->UpdatePlayerStatistics(
      std::move(r), Bind([](BackEndLogin&, const backend::Empty&) { LogInfo("All user statistics updated on BackEnd"); }),
      Bind([](BackEndLogin&, const backend::Error& e) { LogError(e.Report()); }));
}

void BackEndLogin::GetStatistics() {
  backend::BackendClient* client = Client();
  if (!client) return;
  client->GetPlayerStatistics(
      backend::GetPlayerStatisticsRequest{},
      Bind([](BackEndLogin& b, const backend::GetPlayerStatisticsResult& r) { b.OnGetStatistics(r.statistics); }),
      Bind([](BackEndLogin&, const backend::Error& e) { LogError(e.Report()); }));
}

void BackEndLogin::OnGetStatistics(const std::vector<backend::StatisticValue>& statistics) {
  // Values are matched by name. Names not listed are ignored, and a statistic absent from the
  // answer leaves its field at the earlier value.
  for (const backend::StatisticValue& s : statistics) {
    const std::string& n = s.statisticName;
    if (n == StaticStrings::_Level) _level = s.value;
    else if (n == StaticStrings::_Experience) _experience = s.value;
    else if (n == StaticStrings::_Longest_Field_Goal) _longFG = s.value;
    else if (n == StaticStrings::_Passing_Yards_InGame) _pydsIG = s.value;
    else if (n == StaticStrings::_Rushing_Yards_InGame) _rydsIG = s.value;
    else if (n == StaticStrings::_Touchdowns) _touchdowns = s.value;
    else if (n == StaticStrings::_Points_For) _PointsFor = s.value;
    else if (n == StaticStrings::_Online_Games_Won) {
      SessionManager* hub = SessionManager::instance();
      // Online wins go straight into the profile in use; when none is set at that moment, the
      // value is dropped.
      if (hub && hub->currentPlayerProfile) hub->currentPlayerProfile->SetOnlineGamesWon(s.value);
    }
  }
}

}  // namespace kx
