/*
 * Settles on a data folder, prepares it, and only then builds the two stores inside it, so their
 * constructors start from a folder that exists and accepts new files. Open keeps a fixed order:
 * make the path absolute, create or restrict the folder, clear leftover temporary files, probe
 * with a write, then construct, which loads both store files. A failure in one of the checked
 * steps returns null before either store file has been read or written.
 */
#include "engine/storage/app_storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdlib>
#include <system_error>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"

namespace kx {

std::filesystem::path DefaultDataFolder(std::string_view app_name) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG specification asks. "/data" gives
  // /data/kxgame, while "data" falls through to $HOME/.local/share/kxgame.
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / app_name;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / app_name;
  return std::filesystem::current_path() / app_name;
}

// folder_ must stay declared before both stores: members initialize in declaration order, and the
// store paths are built from folder_, not from the moved-from parameter.
AppStorage::AppStorage(std::filesystem::path folder, const StorageSettings& settings)
    : folder_(std::move(folder)),
      preferences_(folder_ / settings.preferences_file),
      credentials_(folder_ / settings.credentials_file) {}

std::unique_ptr<AppStorage> AppStorage::Open(const StorageSettings& settings, std::string* error) {
  std::error_code ec;
  std::filesystem::path folder = settings.data_folder.empty() ? DefaultDataFolder() : settings.data_folder;
  // Made absolute once, so a later change of working directory cannot move the stores.
  folder = std::filesystem::absolute(folder, ec);
  auto fail = [&](const std::string& why) -> std::unique_ptr<AppStorage> {
    if (error) *error = "data folder " + folder.string() + " is not usable: " + why;
    return nullptr;
  };
  if (ec) return fail(ec.message());
  const bool existed = std::filesystem::exists(folder, ec);
  if (!existed) {
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail(ec.message());
    // create_directories follows the umask, so the new folder is narrowed to 0700 afterwards.
    // Parent folders created on the way keep their default mode.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  } else if (!std::filesystem::is_directory(folder, ec)) {
    return fail("not a folder");
  } else {
    // It holds the player's secrets and saves: nobody else may look in.
    const auto perms = std::filesystem::status(folder, ec).permissions();
    using P = std::filesystem::perms;
    // Mode 0755 leaves 0055 under this mask and is restricted; 0700 leaves nothing and passes. The
    // remove option clears only the masked bits, so the owner's own bits stay.
    if (!ec && (perms & (P::group_all | P::others_all)) != P::none) {
      std::filesystem::permissions(folder, P::group_all | P::others_all, std::filesystem::perm_options::remove, ec);
      LogWarning("KX: data folder " + folder.string() + " was open to other users; " +
                 (ec ? "it could not be restricted: " + ec.message() : std::string("restricted to its owner")));
      ec.clear();
    }
    const int removed = RemoveStaleTempFiles(folder);
    if (removed > 0)
      LogInfo("KX: removed " + std::to_string(removed) + " temporary file(s) of interrupted writes in " + folder.string());
  }
  // Probe once so an unwritable folder is reported here, not at the first save. A file made
  // and removed again: nothing of it needs to reach the disk, so it is not synced (a start
  // would wait on the disk twice).
  const std::filesystem::path probe = folder / ".write-probe";
  // O_NOFOLLOW makes a link under the probe name fail instead of truncating its target; O_TRUNC
  // accepts a probe left by an interrupted start.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail("cannot write in the data folder " + folder.string() + ": " + std::strerror(errno));
  ::close(fd);
  std::filesystem::remove(probe, ec);
  return std::unique_ptr<AppStorage>(new AppStorage(folder, settings));
}

bool AppStorage::EraseAll(std::string* error) {
  preferences_.DeleteAll();
  std::string prefs_error, secrets_error;
  const bool prefs_ok = preferences_.Save(&prefs_error);
  // Runs even when the preferences could not be saved, so that failure does not keep the secrets
  // on disk.
  const bool secrets_ok = credentials_.DeleteAll(&secrets_error);
  // When both fail, the preferences error is the one reported; when both succeed, the text is set
  // to empty.
  if (error) *error = prefs_ok ? secrets_error : prefs_error;
  return prefs_ok && secrets_ok;
}

}  // namespace kx
