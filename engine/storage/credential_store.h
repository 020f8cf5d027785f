#pragma once
// Named secrets (passwords the player types) in their own file, readable by the user only.
// Secret values never appear in a log line or an error text.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

class CredentialStore {
 public:
  /// Loads the secrets from `file` (mode 0600). A missing file holds none; a corrupt file is
  /// logged (without its content) and removed.
  explicit CredentialStore(std::filesystem::path file);

  /// Stores `secret` under `name` and writes the file at once.
  bool Put(std::string_view name, std::string_view secret, std::string* error = nullptr);
  /// The secret stored under `name`, if any.
  std::optional<std::string> Get(std::string_view name) const;
  /// Removes `name` (no error when absent) and writes the file at once.
  bool Delete(std::string_view name, std::string* error = nullptr);
  /// Removes every secret and the file's content.
  bool DeleteAll(std::string* error = nullptr);

  const std::filesystem::path& File() const { return file_; }

 private:
  bool Write(std::string* error);

  std::filesystem::path file_;
  std::map<std::string, std::string, std::less<>> secrets_;
};

}  // namespace kx
