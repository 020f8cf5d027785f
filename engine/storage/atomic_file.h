#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kx {

/// Writes `bytes` to a temporary file beside `path`, flushes and fsyncs it, then renames it
/// over `path` (and fsyncs the folder), so a crash leaves either the old or the new file.
/// `mode` is the permission of a newly created file (before the umask). On failure the
/// temporary file is removed, `path` is untouched, and `error` (when given) says why.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr, unsigned mode = 0644);

enum class ReadStatus { Ok, Missing, Error };

/// Reads a whole file of at most `max_bytes` bytes into `out`. A file that does not exist is
/// `Missing`; one that cannot be read or is larger than `max_bytes` is `Error` (with `error`).
ReadStatus ReadWholeFile(const std::filesystem::path& path, std::size_t max_bytes, std::string* out,
                         std::string* error = nullptr);

}  // namespace kx
