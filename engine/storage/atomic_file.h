#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

/// Writes `bytes` to a temporary file beside `path` (`path` + ".tmp.<pid>.<random>", a taken
/// name retried with a new one), flushes and fsyncs it, then renames it over `path` (and
/// fsyncs the folder), so a crash leaves either the old or the new file.
/// `mode` is the permission of a newly created file (before the umask). On failure the
/// temporary file is removed, `path` is untouched, and `error` (when given) says why.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr,
                         unsigned mode = 0644);

/// Renames `path` to `path` + `suffix`, or, when that is taken, to the first free of
/// `path` + `suffix` + ".1", ".2", ...; a kept file is never replaced. The new name, or
/// nothing with `error`.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string_view suffix,
                                               std::string* error = nullptr);

/// Removes the temporary files of `WriteFileAtomically` in `folder` left by writers that are
/// gone (killed mid-write), and any older than `max_age`. Returns how many were removed.
int RemoveStaleTempFiles(const std::filesystem::path& folder, std::chrono::seconds max_age = std::chrono::hours(1));

enum class ReadStatus { Ok, Missing, Error };

/// Reads a whole file of at most `max_bytes` bytes into `out`. A file that does not exist is
/// `Missing`; one that cannot be read or is larger than `max_bytes` is `Error` (with `error`).
ReadStatus ReadWholeFile(const std::filesystem::path& path, std::size_t max_bytes, std::string* out,
                         std::string* error = nullptr);

}  // namespace kx
