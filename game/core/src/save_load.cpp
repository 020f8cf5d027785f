#include "game/core/save_load.h"

#include <system_error>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/preferences.h"
#include "game/core/save_device_file.h"
#include "game/core/save_json.h"

namespace kx {
namespace {

SaveLoadServices g_services;

DateTime LocalNow() { return g_services.local_now ? g_services.local_now() : DateTime::NowLocal(); }

std::string PlayerId() { return g_services.player_id ? g_services.player_id() : std::string(); }

// Why DeviceFilePath gave no path.
const char* NoPathReason() {
  return g_services.data_folder.empty() ? "no data folder is configured" : "the player id is not letters and digits";
}

bool IsSafeId(const std::string& id) {
  for (char ch : id)
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) return false;
  return true;
}

}  // namespace

void SaveLoad::Configure(SaveLoadServices services) {
  g_services = std::move(services);
  jsonCloudData.clear();
  prevJsonCloudData.clear();
  jsonOldLocalData.clear();
}

void SaveLoad::Upload(const std::string& text) {
  jsonCloudData = text;
  if (!g_services.uploader) {
    LogWarning("KX: no backend client to upload the save to");
    return;
  }
  g_services.uploader->UploadPlayerDataFile(kCloudSaveFileName, text);
  prevJsonCloudData = text;
}

void SaveLoad::SaveGameToCloud() {
  if (!GameSave::current) {
    LogWarning("KX: no save record to upload");
    return;
  }
  std::string text = GameSaveToJson(*GameSave::current);
  if (text == prevJsonCloudData) {
    jsonCloudData = std::move(text);
    return;
  }
  Upload(text);
}

void SaveLoad::ForceSaveToCloud() {
  if (!GameSave::current) {
    LogWarning("KX: no save record to upload");
    return;
  }
  Upload(GameSaveToJson(*GameSave::current));
}

bool SaveLoad::LoadCloudSavedGame(const std::string& jsonData, std::string* error) {
  auto record = std::make_shared<GameSave>();
  std::string why;
  if (!GameSaveFromJson(jsonData, record.get(), &why)) {
    LogError("KX: the cloud save cannot be read: " + why);
    if (error) *error = why;
    return false;
  }
  GameSave::current = std::move(record);
  jsonCloudData = jsonData;
  prevJsonCloudData = jsonData;
  return true;
}

std::filesystem::path SaveLoad::DeviceFilePath(const std::string& userId) {
  if (g_services.data_folder.empty() || !IsSafeId(userId)) return {};
  return g_services.data_folder.string() + "/" + (userId.empty() ? std::string("default") : userId) + ".ec";
}

bool SaveLoad::SaveLocalDataFile(const std::string& userId) {
  if (userId.empty()) LogWarning("KX: Error - incorrect UserID supplied for save file. Saving file to /default.ec");
  const std::filesystem::path path = DeviceFilePath(userId);
  if (!GameSave::current) GameSave::current = std::make_shared<GameSave>();
  GameSave::currentLocal = GameSave::current;
  GameSave::current->sT = LocalNow().ToString();
  if (path.empty()) {
    LogError(std::string("KX: save file not written: ") + NoPathReason());
    return false;
  }
  std::string error;
  if (!WriteFileAtomically(path, EncodeDeviceFile(*GameSave::current), &error)) {
    LogError("KX: save file not written: " + error);
    return false;
  }
  return true;
}

void SaveLoad::LoadLocalDataFile(const std::string& userId) {
  if (userId.empty()) LogWarning("KX: Error - incorrect UserID supplied for save file. Loading file /default.ec");
  GameSave::currentLocal = std::make_shared<GameSave>();
  const std::filesystem::path path = DeviceFilePath(userId);
  if (path.empty()) {
    LogError(std::string("KX: save file not read: ") + NoPathReason());
    GameSave::currentLocal = GameSave::current;
    return;
  }
  std::string bytes, error;
  const ReadStatus status = ReadWholeFile(path, SaveLimits::kMaxTextBytes, &bytes, &error);
  if (status == ReadStatus::Missing) {
    GameSave::currentLocal = GameSave::current;
    return;
  }
  if (status == ReadStatus::Ok) {
    auto record = std::make_shared<GameSave>();
    if (DecodeDeviceFile(bytes, record.get(), &error)) {
      GameSave::currentLocal = std::move(record);
      return;
    }
  }
  // Keep the unreadable file out of the way of the next save, which would replace it; an
  // earlier kept one stays too.
  std::string aside_error;
  const auto kept = MoveAside(path, ".unreadable", &aside_error);
  LogError("KX: save file " + path.string() + " cannot be read (" + error + "); " +
           (kept ? "kept as " + kept->string() : aside_error) + "; using the cloud copy");
  GameSave::currentLocal = GameSave::current;
}

bool SaveLoad::SaveOldLocalData(std::string* error) {
  if (!LocalSaveData::current) LocalSaveData::current = std::make_shared<LocalSaveData>();
  jsonOldLocalData = LocalSaveDataToJson(*LocalSaveData::current);
  if (!g_services.preferences) {
    LogWarning("KX: no preferences store for the device-only record");
    if (error) *error = "no preferences store";
    return false;
  }
  g_services.preferences->SetString(kLocalPlayerDataKey + PlayerId(), jsonOldLocalData);
  std::string why;
  if (!g_services.preferences->Save(&why)) {
    LogError("KX: preferences not committed: " + why);
    if (error) *error = why;
    return false;
  }
  return true;
}

void SaveLoad::LoadOldLocalSavedData() {
  LocalSaveData::current = std::make_shared<LocalSaveData>();
  const std::string text = g_services.preferences
                               ? g_services.preferences->GetString(kLocalPlayerDataKey + PlayerId(), "Default")
                               : std::string("Default");
  if (text == "Default") {
    SaveOldLocalData();
    return;
  }
  jsonOldLocalData = text;
  std::string error;
  if (!LocalSaveDataFromJson(text, LocalSaveData::current.get(), &error))
    LogError("KX: the device-only record cannot be read (" + error + "); using its defaults");
}

}  // namespace kx
