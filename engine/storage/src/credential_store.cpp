/*
 * Keeps the secrets in a map and mirrors them to disk as one flat JSON object of strings. Loading
 * accepts the whole file or none of it. Put and Delete change the map first and then rewrite the
 * complete file through Write, so after a false result the map holds the change and the file does
 * not. Nothing here locks, so callers must not use one store from several threads at once while
 * changing it.
 */
#include "engine/storage/credential_store.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/core/json_limits.h"
#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"

namespace kx {
namespace {
constexpr std::size_t kMaxCredentialBytes = 1u << 20;
constexpr unsigned kUserOnly = 0600;
constexpr std::size_t kMaxCredentialDepth = 8;  // one object of strings
}  // namespace

CredentialStore::CredentialStore(std::filesystem::path file) : file_(std::move(file)) {
  std::string text, error;
  const ReadStatus status = ReadWholeFile(file_, kMaxCredentialBytes, &text, &error);
  if (status == ReadStatus::Missing) return;
  if (status == ReadStatus::Ok) {
    auto bounded = ParseJsonBounded(text, kMaxCredentialDepth, &error);
    // A failed parse becomes JSON null, which is not an object, so `ok` starts false and the loop
    // is skipped.
    const nlohmann::json parsed = bounded ? std::move(*bounded) : nlohmann::json();
    bool ok = parsed.is_object();
    for (auto it = parsed.begin(); ok && it != parsed.end(); ++it) {
      if (!it->is_string()) {
        ok = false;
        break;
      }
      secrets_.emplace(it.key(), it->get<std::string>());
    }
    if (ok) {
      // Tighten a file someone made readable by others.
      struct stat st {};
      if (::stat(file_.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        LogWarning("KX: credential file " + file_.string() + " was readable by others; restricting it");
        ::chmod(file_.c_str(), kUserOnly);
      }
      return;
    }
    // Drops entries accepted before the bad one: {"a":"x","b":1} stores "a" first and then fails
    // on "b".
    secrets_.clear();
    // Needed only when the text parsed but had the wrong shape; otherwise `error` was already
    // handed to the reader or parser for the reason.
    if (bounded) error = "malformed content";
  }
  // Never log the content; a damaged secret file is dropped (the player signs in again).
  LogError("KX: credential file " + file_.string() + " is unreadable (" + error + "); stored secrets dropped");
  std::error_code ec;
  std::filesystem::remove(file_, ec);
}

bool CredentialStore::Put(std::string_view name, std::string_view secret, std::string* error) {
  secrets_.insert_or_assign(std::string(name), std::string(secret));
  return Write(error);
}

std::optional<std::string> CredentialStore::Get(std::string_view name) const {
  auto it = secrets_.find(name);
  if (it == secrets_.end()) return std::nullopt;
  return it->second;
}

bool CredentialStore::Delete(std::string_view name, std::string* error) {
  auto it = secrets_.find(name);
  // An absent name returns before Write, so the file is not rewritten.
  if (it == secrets_.end()) return true;
  secrets_.erase(it);
  return Write(error);
}

bool CredentialStore::DeleteAll(std::string* error) {
  secrets_.clear();
  std::error_code ec;
  // Removing a file that does not exist sets no error, so erasing an empty store succeeds.
  std::filesystem::remove(file_, ec);
  if (!ec) return true;
  LogError("KX: cannot remove credential file " + file_.string() + ": " + ec.message());
  if (error) *error = ec.message();
  return false;
}

bool CredentialStore::Write(std::string* error) {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [name, secret] : secrets_) doc[name] = secret;
  std::string write_error;
  // The replace handler substitutes invalid UTF-8, where the default handler would throw out of
  // dump. kUserOnly has no group or other bits, so WriteFileAtomically enforces it whatever the
  // umask.
  if (WriteFileAtomically(file_, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), &write_error, kUserOnly))
    return true;
  // The error names the file only, never a secret.
  LogError("KX: cannot write credential file: " + write_error);
  if (error) *error = write_error;
  return false;
}

}  // namespace kx
