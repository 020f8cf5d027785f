/*
 * Throttles repeated log lines by kind: the first line goes out at once, later ones inside period_
 * are only counted, and the next one let through carries that count. Errors and warnings share one
 * table under lock_, so an error can hold back a warning of the same kind.
 */
#include "game/realtime/repeated_log.h"

#include "engine/core/log.h"

namespace kx::realtime {

void RepeatedLog::Error(std::string_view kind, const std::string& line) { Emit(true, kind, line); }

void RepeatedLog::Warning(std::string_view kind, const std::string& line) { Emit(false, kind, line); }

void RepeatedLog::Emit(bool error, std::string_view kind, const std::string& line) {
  const auto now = std::chrono::steady_clock::now();
  std::string text;
  {
    std::lock_guard guard(lock_);
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) {
      if (kinds_.size() >= 64) kinds_.clear();  // kinds are ours, but keep the map bounded anyway
      it = kinds_.emplace(std::string(kind), Kind{}).first;
    }
    Kind& k = it->second;
    // A new kind has logged false, so its first line passes whatever last holds.
    if (k.logged && now - k.last < period_) {
      ++k.held;
      return;
    }
    text = line;
    if (k.held > 0) text += " (" + std::to_string(k.held) + " more like it held back)";
    k.last = now;
    k.held = 0;
    k.logged = true;
  }
  // Logged after lock_ is released, so other callers don't wait on log output.
  if (error) {
    LogError(text);
  } else {
    LogWarning(text);
  }
}

}  // namespace kx::realtime
