/*
 * Checks and launches web links, holds the process-wide services pointer, and loads or creates the
 * device id. Both OpenLink versions pass the address through IsOpenableLink first; the desktop one
 * then spawns the launcher and leaves a detached thread to reap it. A stored id is read and
 * validated first, and a new one is generated and written only when that fails.
 */
#include "engine/platform/app_services.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"

extern char** environ;

namespace kx {

bool IsOpenableLink(std::string_view url) {
  std::string_view rest;
  auto starts = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    rest = url.substr(scheme.size());
    return true;
  };
  if (!starts("https://") && !starts("http://")) return false;
  if (rest.empty() || rest.front() == '/' || rest.size() > 2048) return false;
  for (char c : rest) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
    // as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

namespace {
// Not owned: an installed object must outlive its use here, and setting null brings the fallback
// back.
AppServices* g_current = nullptr;
}

AppServices& AppServices::Current() {
  static NullAppServices fallback;
  return g_current ? *g_current : fallback;
}

void AppServices::SetCurrent(AppServices* services) { g_current = services; }

bool NullAppServices::OpenLink(std::string_view url) {
  if (!IsOpenableLink(url)) {
    LogWarning("KX: refused to open link (not http or https)");
    return false;
  }
  opened_.emplace_back(url);
  return true;
}

bool DesktopAppServices::OpenLink(std::string_view url) {
  if (!IsOpenableLink(url)) {
    LogWarning("KX: refused to open link (not http or https)");
    return false;
  }
  std::string arg(url);
  char* argv[] = {launcher_.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, launcher_.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    // posix_spawnp returns the error number itself, so the message is built from rc and not from
    // errno.
    LogWarning("KX: could not start " + launcher_ + ": " + std::generic_category().message(rc));
    return false;
  }
  // Some launchers stay until the browser closes: reap on the side, never block the frame.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

namespace {

bool IsDeviceId(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string NewDeviceId() {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    // One draw gives four bytes, lowest first, high digit before low: 0x1234abcd becomes
    // "cdab3412", and four draws make the 32 digits.
    std::uint32_t v = rd();
    for (int k = 0; k < 4; ++k) {
      id += kHex[(v >> 4) & 0xF];
      id += kHex[v & 0xF];
      v >>= 8;
    }
  }
  return id;
}

}  // namespace

std::string DeviceUniqueIdentifier(const std::filesystem::path& data_folder) {
  const auto path = data_folder / kDeviceIdFile;
  std::error_code ec;
  // Read only a plain file of our own: a link planted in its place is not followed, and the
  // write below replaces the link itself.
  if (!std::filesystem::is_symlink(path, ec)) {
    std::string text;
    if (ReadWholeFile(path, 64, &text) == ReadStatus::Ok) {
      // Without a newline find returns npos, so the whole text is checked.
      const std::string id = text.substr(0, text.find('\n'));
      if (IsDeviceId(id)) return id;
    }
  }
  std::string id = NewDeviceId();
  if (!std::filesystem::exists(data_folder, ec)) {
    std::filesystem::create_directories(data_folder, ec);
    std::filesystem::permissions(data_folder, std::filesystem::perms::owner_all, ec);
  }
  std::string error;
  if (!WriteFileAtomically(path, id + "\n", &error, 0600)) LogWarning("KX: could not store the device id: " + error);
  return id;
}

}  // namespace kx
