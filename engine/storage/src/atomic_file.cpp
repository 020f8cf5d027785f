#include "engine/storage/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace kx {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string Errno() { return std::strerror(errno); }

// Unique within the process; the pid keeps two processes apart.
std::filesystem::path TempNameFor(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  temp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  return temp;
}

void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename itself has happened; a folder sync is best effort
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                         unsigned mode) {
  const std::filesystem::path temp = TempNameFor(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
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
  if (::fsync(fd) != 0) {
    SetError(error, "cannot flush " + temp.string() + ": " + Errno());
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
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
  SyncFolder(path.parent_path());
  return true;
}

ReadStatus ReadWholeFile(const std::filesystem::path& path, std::size_t max_bytes, std::string* out,
                         std::string* error) {
  out->clear();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return ReadStatus::Missing;
  if (ec) {
    SetError(error, "cannot stat " + path.string() + ": " + ec.message());
    return ReadStatus::Error;
  }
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
    const auto got = static_cast<std::size_t>(in.gcount());
    if (out->size() + got > max_bytes) {
      out->clear();
      SetError(error, path.string() + " is larger than " + std::to_string(max_bytes) + " bytes");
      return ReadStatus::Error;
    }
    out->append(buffer, got);
  }
  if (in.bad()) {
    out->clear();
    SetError(error, "cannot read " + path.string());
    return ReadStatus::Error;
  }
  return ReadStatus::Ok;
}

}  // namespace kx
