/*
 * Replaces files whole by writing a sibling under a unique name, syncing it and renaming it over
 * the target, and reads files whole under a size cap. TempNameFor puts the writer's pid into the
 * name and TempFileOwner parses it back, which lets RemoveStaleTempFiles tell an abandoned file
 * from one still being written; the name format must change in both together. Failures come back
 * through the return value and an optional text, and nothing is logged here.
 */
#include "engine/storage/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>

namespace kx {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Call it before any clean-up such as close or unlink, which may overwrite errno; the failure
// paths below build their message first for that reason.
std::string Errno() { return std::strerror(errno); }

constexpr std::string_view kTempMark = ".tmp.";
// Taken from the file clock, so it compares directly with last_write_time.
const std::filesystem::file_time_type g_process_start = std::filesystem::file_time_type::clock::now();

// `path` + ".tmp.<pid>.<16 random hex digits>": the pid says whose it is (for the clean-up
// at folder open), the random part keeps a stale file with a reused pid from colliding.
std::filesystem::path TempNameFor(const std::filesystem::path& path) {
  // One generator per thread needs no lock. The pid goes into the upper 32 bits of the seed and
  // the clock is mixed in as well.
  thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()) << 32 ^
                                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  std::filesystem::path temp = path;
  // Appending to the whole path keeps the temporary file in the target's folder, and so normally
  // on its file system, which rename requires.
  temp += std::string(kTempMark) + std::to_string(::getpid()) + "." + suffix;
  return temp;
}

// The pid of a temp file name of ours, or 0 when the name is not one.
pid_t TempFileOwner(const std::string& name) {
  // The last mark is used, so a target whose own name contains ".tmp." still parses. A name that
  // starts with the mark has no target part and is rejected.
  const auto mark = name.rfind(kTempMark);
  if (mark == std::string::npos || mark == 0) return 0;
  const std::string rest = name.substr(mark + kTempMark.size());
  const auto dot = rest.find('.');
  // "a.json.tmp.4321.0f3c" leaves "4321.0f3c" with the dot at 4, so the owner is 4321. At most
  // nine pid digits are accepted, which keeps the number within pid_t.
  if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size() || dot > 9) return 0;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (i != dot && !std::isxdigit(static_cast<unsigned char>(rest[i]))) return 0;
  // The hex check above also lets a to f through before the dot, so "a1.0f" is turned down only
  // here.
  for (std::size_t i = 0; i < dot; ++i)
    if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dot)));
}

void SyncFolder(const std::filesystem::path& folder) {
  // An empty folder means the target was a bare file name, which lives in the working directory.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename itself has happened; a folder sync is best effort
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error, unsigned mode) {
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = TempNameFor(path);
    // O_EXCL refuses a name that already exists, so another writer's temporary file is never
    // opened or truncated.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
    if (fd < 0 && errno != EEXIST) break;  // a taken name is retried with a new one
  }
  if (fd < 0) {
    SetError(error, "cannot create " + temp.string() + ": " + Errno());
    return false;
  }
  // O_CREAT applies the umask; a restrictive mode (secrets) must hold whatever the umask.
  if ((mode & 077) == 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    SetError(error, "cannot set permissions of " + temp.string() + ": " + Errno());
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  // write may take fewer bytes than asked: if 4096 of 10000 are accepted, the next round writes
  // the remaining 5904. An interrupted call is simply repeated.
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, "cannot write " + temp.string() + ": " + Errno());
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on incomplete content.
  if (::fsync(fd) != 0) {
    SetError(error, "cannot flush " + temp.string() + ": " + Errno());
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  // close can still report a delayed write error. The descriptor is not closed again after a
  // failure, since its number may already be reused.
  if (::close(fd) != 0) {
    SetError(error, "cannot close " + temp.string() + ": " + Errno());
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    SetError(error, "cannot replace " + path.string() + ": " + Errno());
    ::unlink(temp.c_str());
    return false;
  }
  // The new file is in place by now, so a failing folder sync does not turn the result into false.
  SyncFolder(path.parent_path());
  return true;
}

std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string_view suffix, std::string* error) {
  for (int n = 0; n < 10000; ++n) {
    std::filesystem::path kept = path;
    kept += std::string(suffix) + (n == 0 ? std::string() : "." + std::to_string(n));
    // RENAME_NOREPLACE tests and renames in one step, so a name taken by another process in
    // between is not overwritten. With ".corrupt" the names tried are ".corrupt", ".corrupt.1" and
    // on up to ".corrupt.9999".
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return kept;
    // Only a taken name is worth another try; a missing source, for instance, would fail the same
    // way each time.
    if (errno != EEXIST) {
      SetError(error, "cannot move " + path.string() + " aside: " + Errno());
      return std::nullopt;
    }
  }
  SetError(error, "cannot move " + path.string() + " aside: every kept name is taken");
  return std::nullopt;
}

int RemoveStaleTempFiles(const std::filesystem::path& folder, std::chrono::seconds max_age) {
  int removed = 0;
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  // A folder that cannot be opened gives 0, and an error while advancing ends the scan with the
  // count so far.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const pid_t owner = TempFileOwner(it->path().filename().string());
    if (owner <= 0) continue;
    std::error_code entry_ec;
    // is_regular_file follows links, so links need their own test to be left alone.
    if (!it->is_regular_file(entry_ec) || it->is_symlink(entry_ec)) continue;
    // A writer still running keeps its file, unless the file is too old to be a write under
    // way; a file with this process's pid from before it started is a reused pid's.
    const auto written = it->last_write_time(entry_ec);
    if (entry_ec) continue;
    // Signal 0 delivers nothing and only tests the pid. ESRCH alone means the process is gone;
    // EPERM means it runs under another user. With the default hour, a live foreign pid keeps a
    // file written five minutes ago but not one from two hours ago.
    const bool stale = owner == ::getpid() ? written < g_process_start
                                           : (::kill(owner, 0) != 0 && errno == ESRCH) || now - written > max_age;
    if (stale) {
      if (std::filesystem::remove(it->path(), entry_ec)) ++removed;
    }
  }
  return removed;
}

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::size_t max_bytes, std::string* out, std::string* error) {
  out->clear();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Tested before ec, because a missing file may set ec too and would then be reported as Error.
  if (status.type() == std::filesystem::file_type::not_found) return ReadStatus::Missing;
  if (ec) {
    SetError(error, "cannot stat " + path.string() + ": " + ec.message());
    return ReadStatus::Error;
  }
  // Keeps out folders, pipes and devices, where a read could block or never end. A link to a
  // regular file passes, as status follows links.
  if (!std::filesystem::is_regular_file(status)) {
    SetError(error, path.string() + " is not a regular file");
    return ReadStatus::Error;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "cannot open " + path.string() + ": " + Errno());
    return ReadStatus::Error;
  }
  // Read in chunks rather than trusting the size reported up front.
  char buffer[16384];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read usually falls short and sets the stream's fail bit, yet its bytes count: 20000
    // bytes arrive as 16384 and then 3616.
    const auto got = static_cast<std::size_t>(in.gcount());
    // Checked before appending, so `out` never grows past the limit; a file of exactly max_bytes
    // is accepted.
    if (out->size() + got > max_bytes) {
      out->clear();
      SetError(error, path.string() + " is larger than " + std::to_string(max_bytes) + " bytes");
      return ReadStatus::Error;
    }
    out->append(buffer, got);
  }
  // The fail bit is also set at a normal end of file, so only bad() signals a real read error.
  if (in.bad()) {
    out->clear();
    SetError(error, "cannot read " + path.string());
    return ReadStatus::Error;
  }
  return ReadStatus::Ok;
}

}  // namespace kx
