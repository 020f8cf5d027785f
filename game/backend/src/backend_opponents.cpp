// Online opponents and friend challenges: another player's backend id is resolved to the title
// player account that owns his files, the files are listed and fetched, and his
// "playerdata.json" becomes GameSave::networkPlayerData for the session hub's opponent load.
// Each path takes GlobalFileLock counts at its own steps and releases each exactly once.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/backend/backend_client.h"
#include "game/backend/backend_login.h"
#include "game/core/save_json.h"
#include "game/core/save_load.h"
#include "game/core/save_record.h"
#include "game/core/session_manager.h"
#include "game/core/static_strings.h"
#include "backend_login_support.h"

namespace kx {

namespace {
constexpr const char* kMultiplayerFailed = "Multiplayer failed! Check your connection and try again!";
constexpr const char* kNetworkProfileError = "Error reading network profile data...";
constexpr int32_t kOpponentWindow = 20;  // entries of the board around the player
}  // namespace

// Reads into the existing record when there is one, so other holders of that shared pointer see
// the new opponent. Returns false for empty or refused text, and callers must then not start a
// match.
bool BackEndLogin::LoadNetworkRecord(const std::string& text) {
  if (text.empty()) return false;
  // Another player's file is outside input: the record reader's limits and range checks hold,
  // and a text it refuses leaves the previous opponent's record as it was.
  std::shared_ptr<GameSave> record = GameSave::networkPlayerData ? GameSave::networkPlayerData
                                                                 : std::make_shared<GameSave>();
  std::string error;
  if (!GameSaveFromJson(text, record.get(), &error)) {
    LogError("KX: the opponent's record cannot be read: " + error);
    return false;
  }
  // For the first opponent this publishes the new record, and only after it was read successfully;
  // later it assigns the same pointer again.
  GameSave::networkPlayerData = record;
  return true;
}

// ---- random online opponent ----

void BackEndLogin::StartMultiplayerSearch() {
  // First of four steps: the leaderboard window gives a player, the lookup gives his title player
  // account, the listing gives his files, and the downloads give the record. GlobalFileLock is
  // untouched until the listing.
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::GetLeaderboardAroundPlayerRequest r;
  r.statisticName = std::string(StaticStrings::_Trophies);
  r.maxResultsCount = kOpponentWindow;
  client->GetLeaderboardAroundPlayer(
      std::move(r), Bind([](BackEndLogin& b, const backend::GetLeaderboardResult& res) {
        b.OnStartMultiplayerSuccess(res.leaderboard);
      }),
      Bind([](BackEndLogin& b, const backend::Error& e) { b.OnMultiplayerFailed(e, false); }));
}

void BackEndLogin::OnStartMultiplayerSuccess(const std::vector<backend::LeaderboardEntry>& entries) {
  if (entries.empty()) {
    // Nobody to pick from: the search fails as a failed request does.
    OnMultiplayerFailed(backend::MakeError(backend::ErrorCode::InvalidRequest, "No opponent was found."), false);
    return;
  }
  // The index must stay below the entry count, so this relies on Int leaving out its upper bound:
  // 20 entries need 0 to 19.
  std::size_t index = static_cast<std::size_t>(engine().random().Int(0, static_cast<int>(entries.size())));
  multiplayerMasterPlayerAccountId.clear();
  std::string id = entries[index].playerId;
  // Without accountInfo the own id is empty, so the comparison below matches no entry that has an
  // id, and the drawn one stands.
  const std::string own = accountInfo ? accountInfo->playerId : std::string();
  if (id == own) {
    // The last entry that is not the player; the player's own entry when there is none.
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].playerId != own) {
        // There is no break, so the last match wins: in four entries with the player at index 1,
        // drawing 1 ends at 3. index moves with id so that the display name below belongs to the
        // same entry.
        id = entries[i].playerId;
        index = i;
      }
  }
  multiplayerMasterPlayerAccountId.push_back(id);
  networkPlayerDisplayName = entries[index].displayName;
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::GetTitlePlayersFromMasterPlayerAccountIdsRequest r{{id}, client->TitleId()};
  client->GetTitlePlayersFromMasterPlayerAccountIds(
      std::move(r), Bind([](BackEndLogin& b, const backend::GetTitlePlayersFromMasterPlayerAccountIdsResult& res) {
        b.OnMultiplayerGetTitlePlayerSuccess(res);
      }),
      Bind([](BackEndLogin& b, const backend::Error& e) { b.OnMultiplayerFailed(e, false); }));
}

void BackEndLogin::OnMultiplayerGetTitlePlayerSuccess(const backend::GetTitlePlayersFromMasterPlayerAccountIdsResult& result) {
  LogInfo("Fetching multiplayer title player account info...");
  const std::string id = multiplayerMasterPlayerAccountId.empty() ? std::string() : multiplayerMasterPlayerAccountId.front();
  auto it = result.titlePlayerAccounts.find(id);
  if (it == result.titlePlayerAccounts.end()) {
    // No file lock is held by this search yet, so there is nothing to release.
    Toast(kMultiplayerFailed, kRed.r, kRed.g, kRed.b);
    return;
  }
  backend::BackendClient* client = Client();
  if (!client) return;
  // Taken for the listing alone; OnGetMultiplayerFileMeta gives it back on success and
  // OnMultiplayerFailed does on error, told by the true passed below.
  ++GlobalFileLock;
  client->GetFiles(backend::GetFilesRequest{{it->second.id, backend::kTitlePlayerAccount}},
                   Bind([](BackEndLogin& b, const backend::GetFilesResult& res) { b.OnGetMultiplayerFileMeta(res); }),
                   Bind([](BackEndLogin& b, const backend::Error& e) { b.OnMultiplayerFailed(e, true); }));
}

void BackEndLogin::OnGetMultiplayerFileMeta(const backend::GetFilesResult& result) {
  if (result.metadata.empty()) {
    ReleaseFileLock();
    Toast("Multiplayer Challenge Request Failed!", kYellow.r, kYellow.g, kYellow.b);
    return;
  }
  _multiplayerEntityFileJson.clear();
  // Each listed file gets an empty slot before any download starts, and the clear above removes
  // the files of an earlier opponent.
  for (const auto& [name, meta] : result.metadata) _multiplayerEntityFileJson[name] = std::string();
  for (const auto& [name, meta] : result.metadata) OnGetMultiplayerFileActual(meta);
  // Released only after the downloads took their own counts, so the lock cannot fall to zero in
  // between: with two files still pending it goes from 1 to 3, then to 2.
  ReleaseFileLock();
}

void BackEndLogin::OnGetMultiplayerFileActual(const backend::FileMetadata& fileData) {
  FetchNetworkFile(fileData, true);
}

// Shared by both paths; opponent picks the map the bytes go to, the handler that follows and
// whether a failure returns to the intro.
void BackEndLogin::FetchNetworkFile(const backend::FileMetadata& fileData, bool opponent) {
  backend::BackendClient* client = Client();
  if (!client) return;
  // One count per file, taken after the client check so that an early return leaves nothing held.
  // Each of the two callbacks gives it back.
  ++GlobalFileLock;
  // The metadata is captured by value because the answer may come after the listing result is
  // gone.
  client->WebGet(fileData.downloadUrl, Bind([fileData, opponent](BackEndLogin& b, const std::string& bytes) {
                   (opponent ? b._multiplayerEntityFileJson : b._friendEntityFileJson)[fileData.fileName] = bytes;
                   // The bytes are already stored and the count is returned before the handler
                   // runs, so the handler finds this download finished.
                   b.ReleaseFileLock();
                   if (opponent) b.OnGetMultiplayerFileActualSuccess(fileData.fileName);
                   else b.GetFriendFileActualSuccess(fileData.fileName);
                 }),
                 Bind([opponent](BackEndLogin& b, const backend::Error& e) {
                   LogError(e.message);
                   b.ReleaseFileLock();
                   b.GenericConnectionFailure();
                   // No retry; only the online search goes back to the intro.
                   if (opponent && b.screens.restartAtIntro) b.screens.restartAtIntro();
                 }));
}

void BackEndLogin::OnGetMultiplayerFileActualSuccess(const std::string& fileName) {
  // Other files stay in the map unread; only the save file leads to a match.
  if (fileName != kCloudSaveFileName) return;
  if (!LoadNetworkRecord(_multiplayerEntityFileJson[fileName])) {
    LogError(kNetworkProfileError);
    Toast(kMultiplayerFailed, kRed.r, kRed.g, kRed.b);
    return;
  }
  if (SessionManager* hub = SessionManager::instance()) hub->OnMultiplayerMatchFound();
}

void BackEndLogin::OnMultiplayerFailed(const backend::Error& error, bool listing) {
  // listing is true only for the file listing, the one step reporting here that holds a count. The
  // search and the account lookup pass false, as a release there would take away a count held by
  // other work.
  if (listing) ReleaseFileLock();
  LogError(error.message + ": " + networkPlayerDisplayName);
  Toast(kMultiplayerFailed, kRed.r, kRed.g, kRed.b);
  if (screens.restartAtIntro) screens.restartAtIntro();
}

// ---- friend challenge ----

void BackEndLogin::InitFriendDataFileRequest(const std::string& friendDisplayName) {
  // A copy: a second challenge must not change the list this loop walks.
  const std::vector<backend::FriendInfo> friends = _friends;
  for (const backend::FriendInfo& f : friends) {
    if (f.titleDisplayName != friendDisplayName) continue;
    backend::BackendClient* client = Client();
    if (!client) return;
    networkPlayerDisplayName = friendDisplayName;
    friendInfoForChallenge = f;
    // Taken one step earlier than in the online search, before the account lookup. The count
    // carries over to the listing, so OnGetTitlePlayersSuccess must release it on each early
    // return, and OnGetFriendFileMeta releases it after that.
    ++GlobalFileLock;
    friendMasterPlayerAccountId = {f.friendPlayerId};
    backend::GetTitlePlayersFromMasterPlayerAccountIdsRequest r{{f.friendPlayerId}, client->TitleId()};
    client->GetTitlePlayersFromMasterPlayerAccountIds(
        std::move(r), Bind([](BackEndLogin& b, const backend::GetTitlePlayersFromMasterPlayerAccountIdsResult& res) {
          b.OnGetTitlePlayersSuccess(res);
        }),
        Bind([](BackEndLogin& b, const backend::Error& e) { b.OnSharedFailure(e, false); }));
  }
}

void BackEndLogin::OnGetTitlePlayersSuccess(const backend::GetTitlePlayersFromMasterPlayerAccountIdsResult& result) {
  LogInfo("Fetching friendly challenge title player account info...");
  const std::string id = friendMasterPlayerAccountId.empty() ? std::string() : friendMasterPlayerAccountId.front();
  auto it = result.titlePlayerAccounts.find(id);
  if (it == result.titlePlayerAccounts.end()) {
    ReleaseFileLock();
    return;
  }
  backend::BackendClient* client = Client();
  if (!client) {
    ReleaseFileLock();
    return;
  }
  // No new count is taken: the one from InitFriendDataFileRequest covers this request too.
  client->GetFiles(backend::GetFilesRequest{{it->second.id, backend::kTitlePlayerAccount}},
                   Bind([](BackEndLogin& b, const backend::GetFilesResult& res) { b.OnGetFriendFileMeta(res); }),
                   Bind([](BackEndLogin& b, const backend::Error& e) { b.OnSharedFailure(e, false); }));
}

void BackEndLogin::OnGetFriendFileMeta(const backend::GetFilesResult& result) {
  if (result.metadata.empty()) {
    Toast("Friend Challenge Request Failed!", kYellow.r, kYellow.g, kYellow.b);
    ReleaseFileLock();
    return;
  }
  _friendEntityFileJson.clear();
  for (const auto& [name, meta] : result.metadata) _friendEntityFileJson[name] = std::string();
  for (const auto& [name, meta] : result.metadata) GetFriendFilesActual(meta);
  // As in the online search, this comes after the loop so that the downloads already hold their
  // own counts.
  ReleaseFileLock();
}

void BackEndLogin::GetFriendFilesActual(const backend::FileMetadata& fileData) { FetchNetworkFile(fileData, false); }

void BackEndLogin::GetFriendFileActualSuccess(const std::string& fileName) {
  if (fileName != kCloudSaveFileName) return;
  // A record that cannot be read is only logged here, without the toast the online search shows,
  // and the hub is not told of a match.
  if (!LoadNetworkRecord(_friendEntityFileJson[fileName])) {
    LogError(kNetworkProfileError);
    return;
  }
  if (SessionManager* hub = SessionManager::instance()) hub->OnNetworkFriendPlayerFound();
}

}  // namespace kx
