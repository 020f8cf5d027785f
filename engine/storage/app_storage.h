#pragma once
// The app's data folder with its preferences and credential stores.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/storage/credential_store.h"
#include "engine/storage/preferences.h"

namespace kx {

struct StorageSettings {
  /// Folder for saves, preferences and credentials; empty means `DefaultDataFolder()`.
  std::filesystem::path data_folder;
  std::string preferences_file = "preferences.json";
  std::string credentials_file = "credentials.json";
};

/// $XDG_DATA_HOME/<app>, else $HOME/.local/share/<app>, else ./<app> when neither is set.
std::filesystem::path DefaultDataFolder(std::string_view app_name = "kxgame");

class AppStorage {
 public:
  /// Creates the data folder when needed (mode 0700), or restricts an existing one open to
  /// others (logged), removes temporary files of interrupted writes, and loads both stores.
  /// Null, with `error`, when the folder cannot be created or written.
  static std::unique_ptr<AppStorage> Open(const StorageSettings& settings, std::string* error = nullptr);

  /// The per-app data folder (absolute).
  const std::filesystem::path& DataFolder() const { return folder_; }
  Preferences& Prefs() { return preferences_; }
  CredentialStore& Credentials() { return credentials_; }

  /// Erases every preference and every stored secret, both committed at once.
  bool EraseAll(std::string* error = nullptr);

 private:
  AppStorage(std::filesystem::path folder, const StorageSettings& settings);

  std::filesystem::path folder_;
  Preferences preferences_;
  CredentialStore credentials_;
};

}  // namespace kx
