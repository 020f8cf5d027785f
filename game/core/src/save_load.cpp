/*
 * Keeps the player's save in three places: as JSON handed to a backend uploader, as an encoded
 * file on the device, and as a device-only record in the preferences store. The methods work on
 * the shared SaveRecords, so a load replaces the record that later saves write out. Configure
 * supplies the services first; without them uploads, files and preferences are skipped with a log
 * line. The last uploaded or loaded cloud text is remembered, which lets an unchanged save skip
 * its upload.
 */
#include "game/core/save_load.h"

#include <system_error>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/preferences.h"
#include "game/core/save_device_file.h"
#include "game/core/save_json.h"

namespace kx {
namespace {

// Keeps path separators and dots out of the file name built from the id: "Ab12" passes, "a/b"
// fails at the slash. An empty id passes too, and DeviceFilePath maps it to "default".
bool IsSafeId(const std::string& id) {
  for (char ch : id)
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) return false;
  return true;
}

}  // namespace

SaveLoad& SaveLoad::Global() {
  static SaveLoad game(SaveRecords::Global());
  return game;
}

DateTime SaveLoad::LocalNow() const { return services_.local_now ? services_.local_now() : DateTime::NowLocal(); }

std::string SaveLoad::PlayerId() const { return services_.player_id ? services_.player_id() : std::string(); }

// Why DeviceFilePath gave no path.
const char* SaveLoad::NoPathReason() const {
  // The folder is tested first, so it is the reason reported when both the folder and the id are
  // unusable.
  return services_.data_folder.empty() ? "no data folder is configured" : "the player id is not letters and digits";
}

// Forgets the remembered texts, since they belong to the previous services; a kept
// prevJsonCloudData could suppress the first upload to a new backend. The records themselves are
// untouched.
void SaveLoad::Configure(SaveLoadServices services) {
  services_ = std::move(services);
  jsonCloudData.clear();
  prevJsonCloudData.clear();
  jsonOldLocalData.clear();
}

void SaveLoad::Upload(const std::string& text) {
  jsonCloudData = text;
  if (!services_.uploader) {
    LogWarning("KX: no backend client to upload the save to");
    return;
  }
  services_.uploader->UploadPlayerDataFile(kCloudSaveFileName, text);
  // Set only after the text has gone to an uploader. Without one the early return leaves the old
  // value, so the next SaveGameToCloud tries again even if nothing changed.
  prevJsonCloudData = text;
}

void SaveLoad::SaveGameToCloud() {
  if (!records_->current) {
    LogWarning("KX: no save record to upload");
    return;
  }
  std::string text = GameSaveToJson(*records_->current);
  if (text == prevJsonCloudData) {
    jsonCloudData = std::move(text);
    return;
  }
  Upload(text);
}

// Skips the comparison with prevJsonCloudData, so an identical save is sent again.
void SaveLoad::ForceSaveToCloud() {
  if (!records_->current) {
    LogWarning("KX: no save record to upload");
    return;
  }
  Upload(GameSaveToJson(*records_->current));
}

bool SaveLoad::LoadCloudSavedGame(const std::string& jsonData, std::string* error) {
  // Parsing fills a separate record, so unreadable text leaves the current record and both
  // remembered texts as they were.
  auto record = std::make_shared<GameSave>();
  std::string why;
  if (!GameSaveFromJson(jsonData, record.get(), &why)) {
    LogError("KX: the cloud save cannot be read: " + why);
    if (error) *error = why;
    return false;
  }
  records_->current = std::move(record);
  jsonCloudData = jsonData;
  prevJsonCloudData = jsonData;
  return true;
}

// With the folder "/data", the id "Ab12" gives "/data/Ab12.ec" and an empty id gives
// "/data/default.ec". An empty path means failure, which callers must check before any file
// access.
std::filesystem::path SaveLoad::DeviceFilePath(const std::string& userId) const {
  if (services_.data_folder.empty() || !IsSafeId(userId)) return {};
  return services_.data_folder.string() + "/" + (userId.empty() ? std::string("default") : userId) + ".ec";
}

bool SaveLoad::SaveLocalDataFile(const std::string& userId) {
  if (userId.empty()) LogWarning("KX: Error - incorrect UserID supplied for save file. Saving file to /default.ec");
  const std::filesystem::path path = DeviceFilePath(userId);
  std::shared_ptr<GameSave>& current = records_->current;
  if (!current) current = std::make_shared<GameSave>();
  // Both pointers now share one record, so the time stamp below shows in each, and it stays even
  // when the write fails.
  records_->currentLocal = current;
  current->sT = LocalNow().ToString();
  if (path.empty()) {
    LogError(std::string("KX: save file not written: ") + NoPathReason());
    return false;
  }
  std::string error;
  if (!WriteFileAtomically(path, EncodeDeviceFile(*current), &error)) {
    LogError("KX: save file not written: " + error);
    return false;
  }
  return true;
}

void SaveLoad::LoadLocalDataFile(const std::string& userId) {
  if (userId.empty()) LogWarning("KX: Error - incorrect UserID supplied for save file. Loading file /default.ec");
  // A reference to the shared pointer: assigning to device replaces records_->currentLocal itself.
  // Every fallback below points it at the cloud record, which may be null.
  std::shared_ptr<GameSave>& device = records_->currentLocal;
  device = std::make_shared<GameSave>();
  const std::filesystem::path path = DeviceFilePath(userId);
  if (path.empty()) {
    LogError(std::string("KX: save file not read: ") + NoPathReason());
    device = records_->current;
    return;
  }
  std::string bytes, error;
  const ReadStatus status = ReadWholeFile(path, SaveLimits::kMaxTextBytes, &bytes, &error);
  if (status == ReadStatus::Missing) {
    device = records_->current;
    return;
  }
  if (status == ReadStatus::Ok) {
    // Decoded into its own record, so a failure partway never leaves a half-filled one in
    // currentLocal.
    auto record = std::make_shared<GameSave>();
    if (DecodeDeviceFile(bytes, record.get(), &error)) {
      device = std::move(record);
      return;
    }
  }
  // Keep the unreadable file out of the way of the next save, which would replace it; an
  // earlier kept one stays too.
  std::string aside_error;
  const auto kept = MoveAside(path, ".unreadable", &aside_error);
  LogError("KX: save file " + path.string() + " cannot be read (" + error + "); " +
           (kept ? "kept as " + kept->string() : aside_error) + "; using the cloud copy");
  device = records_->current;
}

bool SaveLoad::SaveOldLocalData(std::string* error) {
  std::shared_ptr<LocalSaveData>& local = records_->localSaveData;
  if (!local) local = std::make_shared<LocalSaveData>();
  jsonOldLocalData = LocalSaveDataToJson(*local);
  if (!services_.preferences) {
    LogWarning("KX: no preferences store for the device-only record");
    if (error) *error = "no preferences store";
    return false;
  }
  // The player id is part of the key, so players sharing a device keep separate records. An empty
  // id uses the bare key.
  services_.preferences->SetString(kLocalPlayerDataKey + PlayerId(), jsonOldLocalData);
  std::string why;
  if (!services_.preferences->Save(&why)) {
    LogError("KX: preferences not committed: " + why);
    if (error) *error = why;
    return false;
  }
  return true;
}

void SaveLoad::LoadOldLocalSavedData() {
  std::shared_ptr<LocalSaveData>& local = records_->localSaveData;
  local = std::make_shared<LocalSaveData>();
  const std::string text = services_.preferences
                               ? services_.preferences->GetString(kLocalPlayerDataKey + PlayerId(), "Default")
                               : std::string("Default");
  // "Default" stands for no stored text or no store; the fresh record is then written out at once.
  if (text == "Default") {
    SaveOldLocalData();
    return;
  }
  jsonOldLocalData = text;
  std::string error;
  if (!LocalSaveDataFromJson(text, local.get(), &error))
    LogError("KX: the device-only record cannot be read (" + error + "); using its defaults");
}

}  // namespace kx
