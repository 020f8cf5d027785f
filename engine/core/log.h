#pragma once
// Diagnostic log. Prefixes such as "KX: " are the caller's; tests capture lines with LogCapture.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

enum class LogLevel { Info, Warning, Error };

/// Writes one line to the log (stderr unless a capture or sink is installed). Thread-safe.
void Log(LogLevel level, std::string_view message);
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
inline void LogWarning(std::string_view m) { Log(LogLevel::Warning, m); }
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }

struct LogLine {
  LogLevel level;
  std::string text;
};

/// While alive, collects every log line instead of printing it (nests; innermost wins).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  /// True when some captured line contains `fragment`.
  bool Contains(std::string_view fragment) const;
  void Clear();

 private:
  friend void Log(LogLevel, std::string_view);
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  LogCapture* previous_;
};

}  // namespace kx
