// The player's "playerdata.json" in the backend's per-player file store: the download once per
// login, the first record of a new account, and the throttled, deferred, retried uploads.
// GlobalFileLock counts file operations in flight; each releases its count exactly once.
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/backend/backend_client.h"
#include "game/backend/backend_login.h"
#include "game/core/save_record.h"
#include "game/core/session_manager.h"
#include "backend_login_support.h"

namespace kx {

namespace {
constexpr const char* kSaveAgainRoutine = "SaveAgain";
constexpr const char* kNetworkDataFailure = "Failed to handle network data! Check your connection and try again!";

// Gives failures noticed on this side the same form as backend errors, so OnSharedFailure handles
// both.
backend::Error UploadError(std::string message) {
  return backend::MakeError(backend::ErrorCode::InternalError, std::move(message));
}
}  // namespace

// The check keeps a surplus release from pushing the count below zero, which would make every
// later test for zero fail.
void BackEndLogin::ReleaseFileLock() {
  if (GlobalFileLock > 0) --GlobalFileLock;
}

void BackEndLogin::ShowSavingIndicator(bool shown) {
  if (GameObject* indicator = savingIndicator.Get()) indicator->SetActive(shown);
}

// ---- download ----

void BackEndLogin::LoadAllFiles() {
  backend::BackendClient* client = Client();
  if (!client) return;
  if (GlobalFileLock != 0) {
    Toast("Failed to load files: Filestream already open!", kRed.r, kRed.g, kRed.b);
    ++GlobalFileLock;
  } else {
    GlobalFileLock = 1;
  }
  // The listing holds one count until OnGetFileMeta or OnSharedFailure releases it. The false
  // marks a step that is not an upload, so a failed listing does not trigger an upload retry.
  client->GetFiles(backend::GetFilesRequest{{entityId, entityType}},
                   Bind([](BackEndLogin& b, const backend::GetFilesResult& r) {
                     std::vector<backend::FileMetadata> files;
                     for (const auto& [name, meta] : r.metadata) files.push_back(meta);
                     b.OnGetFileMeta(files);
                   }),
                   Bind([](BackEndLogin& b, const backend::Error& e) { b.OnSharedFailure(e, false); }));
}

void BackEndLogin::OnGetFileMeta(const std::vector<backend::FileMetadata>& files) {
  Toast("Loading Player Data Files...", kYellow.r, kYellow.g, kYellow.b);
  // No files means a new account. The count is released before the first record is created,
  // because an upload begun while it was held would be put off.
  if (files.empty()) {
    ReleaseFileLock();
    LogInfo("Creating New Player Data...");
    if (SessionManager* hub = SessionManager::instance()) hub->CreateInitialGameSave();
    return;
  }
  _entityFileJson.clear();
  startUpRan_ = false;
  // Set to the full number before the first download starts, so the start-up cannot run after just
  // some of the files.
  filesAwaited_ = files.size();
  for (const backend::FileMetadata& f : files) _entityFileJson[f.fileName] = std::string();
  for (const backend::FileMetadata& f : files) GetActualFile(f);
  // Released after each download has taken its own count, so the total does not touch zero in
  // between: with two files it goes 1, 2, 3, back to 2, and reaches 0 with the last download.
  ReleaseFileLock();
}

void BackEndLogin::GetActualFile(const backend::FileMetadata& fileData) {
  backend::BackendClient* client = Client();
  if (!client) return;
  // Taken after the client check, so the early return leaves no count behind.
  ++GlobalFileLock;
  client->WebGet(fileData.downloadUrl, Bind([fileData](BackEndLogin& b, const std::string& bytes) {
                   // The text must be stored before OnGetFileActualSuccess, which reads it back by
                   // name.
                   b._entityFileJson[fileData.fileName] = bytes;
                   b.ReleaseFileLock();
                   b.OnGetFileActualSuccess(fileData.fileName);
                 }),
                 Bind([fileData](BackEndLogin& b, const backend::Error& e) {
                   LogError("KX: download of " + fileData.fileName + " failed: " + e.Report());
                   b.ReleaseFileLock();
                   // The attempt counter is shared by all files of the listing and cleared by any
                   // success. With a limit of 3, the first three failures in a row retry at once
                   // and the fourth gives up.
                   if (++b.loadFilesAttempts <= b.maxAttemptsLoadFiles) {
                     b.GetActualFile(fileData);
                     return;
                   }
                   b.loadFilesAttempts = 0;
                   // Other downloads may still be under way, and with nothing awaited their
                   // success would pass the zero check. Marking the start-up as already run is
                   // what holds them back.
                   b.filesAwaited_ = 0;
                   b.startUpRan_ = true;  // this listing never starts the session
                   // No start-up with a half download, and no earlier record left in use.
                   GameSave::current.reset();
                   GameSave::currentLocal.reset();
                   b.GenericConnectionFailure();
                 }));
}

void BackEndLogin::OnGetFileActualSuccess(const std::string& fileName) {
  loadFilesAttempts = 0;
  // Kept to compare after the record is loaded: TryGetPlayerData may log out, and a changed
  // session_ then stops the start-up below.
  const uint64_t session = session_;
  if (fileName == kCloudSaveFileName) TryGetPlayerData(fileName);
  // The start-up runs once, after the last file of the listing, and never after the logout
  // an unusable record caused.
  if (filesAwaited_ > 0) --filesAwaited_;
  // With two files the first success leaves 1 awaited and returns here; the second leaves 0 and
  // goes on.
  if (session != session_ || filesAwaited_ != 0 || startUpRan_) return;
  startUpRan_ = true;
  if (SessionManager* hub = SessionManager::instance()) hub->OnPlayerAuthenticatedAndFilesDownloaded();
}

void BackEndLogin::TryGetPlayerData(const std::string& fileName) {
  const std::string& text = _entityFileJson[fileName];
  // The empty check comes first, so the loader is not called with nothing to read. A name missing
  // from the map yields empty text and takes the same failure path.
  if (text.empty() || !SaveLoad::Global().LoadCloudSavedGame(text)) {
    // An empty or unreadable record takes the same path: never start on a half record.
    Toast("Failed to Load Player Data", kRed.r, kRed.g, kRed.b);
    Logout();
    return;
  }
  SaveLoad::Global().LoadOldLocalSavedData();
  Toast("Player Data Loaded Successfully", kWhite.r, kWhite.g, kWhite.b);
  // Needs player4digitID, which the account info answer sets earlier in the login chain.
  SaveLoad::Global().LoadLocalDataFile(player4digitID);
}

// ---- upload ----

void BackEndLogin::UploadPlayerDataFile(const std::string& fileName, const std::string& data) {
  // There is one slot for the waiting name and text, and it is filled before any early return, so
  // a deferred upload sends the latest save. Retries pass these same members back in, which is
  // harmless because assigning a string to itself changes nothing.
  ActiveUploadFileName = fileName;
  dataToSave = data;
  if (willSaveAgain) return;  // the waiting upload sends this newest text
  // Another file operation is in flight, so the upload is put off and tried again by SaveAgain.
  if (GlobalFileLock != 0) {
    routines().Start(kSaveAgainRoutine, &BackEndLogin::SaveAgain, this);
    LogWarning("Filestream already open. Initiating Redundant Save Process...");
    return;
  }
  // Time is measured in polled server time. With an interval of 10 seconds, a last save at 100 and
  // a poll at 104, only 4 seconds have passed and the upload waits; SaveAgain then waits the full
  // interval, not the remaining 6.
  if (savedUTCTime.SecondsSince(lastSaveTime) < timeBetweenSavesInSeconds) {
    routines().Start(kSaveAgainRoutine, &BackEndLogin::SaveAgain, this);
    return;
  }
  backend::BackendClient* client = Client();
  if (!client) return;
  ++saveFileAttempts;
  ShowSavingIndicator(true);
  // This single count covers starting, sending and finalizing the upload. Success, a shared
  // failure or a successful abort of a pending upload gives it back.
  ++GlobalFileLock;
  backend::InitiateFileUploadsRequest r{{entityId, entityType}, {ActiveUploadFileName}};
  client->InitiateFileUploads(std::move(r), Bind([](BackEndLogin& b, const backend::InitiateFileUploadsResult& res) {
                                // front() on an empty list is undefined, so an answer without an
                                // address is treated as a failed upload step.
                                if (res.uploadDetails.empty()) {
                                  b.OnSharedFailure(UploadError("The upload was started without an address."), true);
                                  return;
                                }
                                b.OnInitFileUpload(res.uploadDetails.front().uploadUrl);
                              }),
                              Bind([](BackEndLogin& b, const backend::Error& e) { b.OnInitFailed(e); }));
}

Routine BackEndLogin::SaveAgain() {
  willSaveAgain = true;
  co_await WaitSeconds(timeBetweenSavesInSeconds);
  // Cleared before the call, since UploadPlayerDataFile returns early while the flag is set. The
  // call may defer once more if a file operation is still running.
  willSaveAgain = false;
  UploadPlayerDataFile(ActiveUploadFileName, dataToSave);
}

void BackEndLogin::OnInitFileUpload(const std::string& uploadUrl) {
  backend::BackendClient* client = Client();
  if (!client) return;
  // Sends dataToSave as it is now, so a save made since the upload was started is already
  // included. WebPut takes the text by value, so later saves do not alter a transfer under way.
  client->WebPut(uploadUrl, dataToSave, Bind([](BackEndLogin& b, const backend::Empty&) { b.FinalizeUpload(); }),
                 Bind([](BackEndLogin& b, const backend::Error& putError) {
                   LogError("BEL: OnInitFileUpload - " + putError.Report());
                   // The started upload stays pending in the store until aborted; abort it, then
                   // take the retry path (which releases the upload's count).
                   backend::BackendClient* c = b.Client();
                   if (!c) return;
                   backend::AbortFileUploadsRequest r{{b.entityId, b.entityType}, {b.ActiveUploadFileName}};
                   // Both outcomes of the abort end in OnSharedFailure, so the count is released
                   // once either way. A successful abort reports the original transfer error, a
                   // failed one its own.
                   c->AbortFileUploads(
                       std::move(r),
                       b.Bind([putError](BackEndLogin& me, const backend::Empty&) { me.OnSharedFailure(putError, true); }),
                       b.Bind([](BackEndLogin& me, const backend::Error& e) { me.OnSharedFailure(e, true); }));
                 }));
}

void BackEndLogin::FinalizeUpload() {
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::FinalizeFileUploadsRequest r{{entityId, entityType}, {ActiveUploadFileName}};
  client->FinalizeFileUploads(
      std::move(r), Bind([](BackEndLogin& b, const backend::FinalizeFileUploadsResult&) { b.OnUploadSuccess(); }),
      Bind([](BackEndLogin& b, const backend::Error& e) { b.OnSharedFailure(e, true); }));
}

void BackEndLogin::OnUploadSuccess() {
  ReleaseFileLock();
  ShowSavingIndicator(false);
  saveFileAttempts = 0;
  pendingAborts_ = 0;
  // Starts the next throttle interval. The value is the last polled server time, so it can lag by
  // about one poll interval.
  lastSaveTime = savedUTCTime;
}

void BackEndLogin::OnInitFailed(const backend::Error& error) {
  // Just a still pending earlier upload is worth an abort and a fresh start; other errors take the
  // shared path.
  if (error.code != static_cast<int>(backend::ErrorCode::FileOperationPending)) {
    OnSharedFailure(error, true);
    return;
  }
  // With a limit of 2, two pending answers each lead to an abort and the third gives up, which
  // keeps abort and restart from repeating without end.
  if (pendingAborts_ >= maxPendingAborts_) {
    // Still pending after every abort: give up on this round (the next save tries afresh).
    pendingAborts_ = 0;
    OnSharedFailure(error, true);
    return;
  }
  ++pendingAborts_;
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::AbortFileUploadsRequest r{{entityId, entityType}, {ActiveUploadFileName}};
  client->AbortFileUploads(std::move(r), Bind([](BackEndLogin& b, const backend::Empty&) {
                             // Released before the new upload, which would otherwise see its own
                             // old count as another operation and put itself off.
                             b.ReleaseFileLock();
                             b.UploadPlayerDataFile(b.ActiveUploadFileName, b.dataToSave);
                           }),
                           Bind([](BackEndLogin& b, const backend::Error& e) { b.OnSharedFailure(e, true); }));
}

void BackEndLogin::OnSharedFailure(const backend::Error& error, bool uploadStep) {
  LogError(error.Report());
  // The count must be free before the retry below, or UploadPlayerDataFile would defer instead of
  // starting.
  ReleaseFileLock();
  ShowSavingIndicator(false);
  Toast(kNetworkDataFailure, kRed.r, kRed.g, kRed.b);
  // Nothing is repeated when an upload is already waiting, because that one sends the same data.
  // With a limit of 3, failed attempts 1 and 2 start another and attempt 3 stops; the counter
  // stays until a success clears it.
  if (uploadStep && !willSaveAgain && saveFileAttempts < maxSaveAttempts)
    UploadPlayerDataFile(ActiveUploadFileName, dataToSave);
}

void BackEndLogin::SetTitlePolicyForFileAccess() {
  backend::BackendClient* client = Client();
  // The resource path below is built from the account's player id, so nothing is sent before the
  // account info has arrived.
  if (!client || !accountInfo) return;
  backend::EntityPolicyStatement st;
  st.resource = "profile/" + accountInfo->playerId + "/files/*";  // every file of the profile
  st.action = "Read";
  st.effect = "Allow";
  st.principal = "*";
  backend::SetProfilePolicyRequest r{{entityId, backend::kTitlePlayerAccount}, {st}};
  client->SetProfilePolicy(std::move(r), Bind([](BackEndLogin&, const backend::Empty&) {
                             LogInfo("successfully set file-read rights policy on new player...");
                           }),
                           Bind([](BackEndLogin&, const backend::Error& e) { LogError("error msg=" + e.Report()); }));
}

}  // namespace kx
