#pragma once
// Spans of time on the 100-nanosecond ticks of DateTime, and their text in the menus.
#include <chrono>
#include <cstdint>
#include <string>

#include "game/core/date_time.h"

namespace kx {

/// A signed span of 100-nanosecond ticks (the largest value stands for "unknown, locked").
using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

/// `later - earlier` as a span.
inline TimeSpan Between(DateTime earlier, DateTime later) { return TimeSpan(later.ticks() - earlier.ticks()); }

/// Whole minutes of `span`, truncated toward zero.
inline std::int64_t WholeMinutes(TimeSpan span) { return std::chrono::duration_cast<std::chrono::minutes>(span).count(); }

/// Days, hours and minutes of a span: "1 d 5 mins " for a day and five minutes, "3 hrs " for
/// three hours; seconds never show, and a span under a minute or negative is empty.
std::string FormatTimespan(TimeSpan span);

}  // namespace kx
