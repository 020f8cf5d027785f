#pragma once
// Where the save record lives: the cloud text (handed to the backend client for upload),
// the device file in the data folder, and the device-only record in the preferences store.
#include <filesystem>
#include <functional>
#include <string>

#include "game/core/date_time.h"
#include "game/core/save_record.h"

namespace kx {

class Preferences;

/// File name of the cloud copy in the backend's per-player file store.
inline constexpr const char* kCloudSaveFileName = "playerdata.json";
/// Preferences key prefix of the device-only record (followed by the 4-digit player id).
inline constexpr const char* kLocalPlayerDataKey = "LOCAL_PLAYER_DATA";

/// The backend client's upload entry (throttling and retries are its business).
class CloudSaveUploader {
 public:
  virtual ~CloudSaveUploader() = default;
  virtual void UploadPlayerDataFile(const std::string& fileName, const std::string& dataToSave) = 0;
};

struct SaveLoadServices {
  Preferences* preferences = nullptr;  ///< the device-only record's store
  std::filesystem::path data_folder;   ///< where the device files live
  CloudSaveUploader* uploader = nullptr;
  /// The 4-digit player id (names the device-only record's key).
  std::function<std::string()> player_id;
  /// The device's local time now; the system clock when unset.
  std::function<DateTime()> local_now;
};

/// The storage operations of the save record over one set of records. The game has one,
/// `Global()`, over the game's records; a test may keep its own over its own records.
class SaveLoad {
 public:
  /// Storage over `records`, with no stores until configured.
  explicit SaveLoad(SaveRecords& records = SaveRecords::Global()) : records_(&records) {}
  SaveLoad(const SaveLoad&) = delete;
  SaveLoad& operator=(const SaveLoad&) = delete;

  /// The game's storage, over `SaveRecords::Global()`.
  static SaveLoad& Global();

  /// The last cloud text made or downloaded.
  std::string jsonCloudData;
  /// The last cloud text uploaded or downloaded.
  std::string prevJsonCloudData;
  /// The last device-only text written or read.
  std::string jsonOldLocalData;

  /// Sets the stores and services the operations use (and forgets the three texts).
  void Configure(SaveLoadServices services);
  /// The records these operations read and write.
  SaveRecords& records() const { return *records_; }

  /// Uploads the text of `current` when it differs from the last one uploaded.
  void SaveGameToCloud();
  /// Uploads the text of `current` in every case.
  void ForceSaveToCloud();
  /// `current` becomes a new record overwritten by the keys of `jsonData`. Malformed or
  /// out-of-range text is a load error: false with `error`, nothing changed.
  bool LoadCloudSavedGame(const std::string& jsonData, std::string* error = nullptr);

  /// Stamps `current` (made new when null) with the local time, makes it the device copy and
  /// writes the device file of `userId` atomically. False when it cannot be written.
  bool SaveLocalDataFile(const std::string& userId);
  /// `currentLocal` becomes the record in the device file of `userId`, or `current` when
  /// there is none. A file that exists but cannot be read is logged, moved aside (kept, never
  /// overwritten) and treated as missing.
  void LoadLocalDataFile(const std::string& userId);

  /// Writes the device-only record to the preferences and commits them. False (with `error`)
  /// when there is no store or the commit failed.
  bool SaveOldLocalData(std::string* error = nullptr);
  /// The device-only record becomes the one stored in the preferences, or a new record
  /// (written back) when there is none.
  void LoadOldLocalSavedData();

  /// The device file of `userId`: data folder + "/" + id + ".ec", "/default.ec" for an empty
  /// id. Empty for an id that could leave the folder (anything but letters and digits) and
  /// when no data folder is configured.
  std::filesystem::path DeviceFilePath(const std::string& userId) const;

 private:
  void Upload(const std::string& text);
  DateTime LocalNow() const;
  std::string PlayerId() const;
  const char* NoPathReason() const;

  SaveRecords* records_;
  SaveLoadServices services_;
};

}  // namespace kx
