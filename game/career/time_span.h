#pragma once
// Spans of time on the 100-nanosecond ticks of DateTime (the menus write them with
// BackEndLogin::FormatTimespan).
#include <chrono>
#include <cstdint>

#include "game/core/date_time.h"

namespace kx {

/// A signed span of 100-nanosecond ticks (the largest value stands for "unknown, locked").
using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

/// `later - earlier` as a span.
inline TimeSpan Between(DateTime earlier, DateTime later) { return TimeSpan(later.ticks() - earlier.ticks()); }

/// Whole minutes of `span`, truncated toward zero.
inline std::int64_t WholeMinutes(TimeSpan span) {
  return std::chrono::duration_cast<std::chrono::minutes>(span).count();
}

/// Whole seconds of `span`, truncated toward zero.
inline std::chrono::seconds WholeSeconds(TimeSpan span) {
  return std::chrono::duration_cast<std::chrono::seconds>(span);
}

}  // namespace kx
