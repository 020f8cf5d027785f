#pragma once
// Key-value preferences of the app: typed values in one JSON file, committed explicitly.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kx {

/// Preferences store. Values keep their type (int, float or string); a typed read of a key
/// holding another type gives the fallback. Changes live in memory until `Save`.
/// Main thread only.
class Preferences {
 public:
  /// Loads the store from `file`. A missing file is an empty store. A corrupt file is logged,
  /// kept beside it as `file` + ".corrupt", and replaced at once by an empty store.
  explicit Preferences(std::filesystem::path file);

  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = "") const;

  void SetInt(std::string_view key, int value);
  /// Non-finite values cannot be stored; they are refused with a warning.
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  /// Removes every key (commit with `Save`; `AppStorage::EraseAll` also erases the secrets).
  void DeleteAll();

  /// Commits the store to its file atomically. False (and `error`) when the file cannot be written.
  bool Save(std::string* error = nullptr);

  const std::filesystem::path& File() const { return file_; }

 private:
  const nlohmann::json* Find(std::string_view key) const;

  std::filesystem::path file_;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace kx
