/*
 * Turns a duration into short text of days, hours and minutes.
 */
#include "game/career/time_span.h"

namespace kx {

// Units that are zero are left out and seconds are dropped: 25 hours give "1 d 1 hrs ", with a
// trailing space. Below one minute, negative spans included, the text is empty.
std::string FormatTimespan(TimeSpan span) {
  if (span < std::chrono::minutes(1)) return "";
  const auto days = std::chrono::duration_cast<std::chrono::days>(span);
  const auto hours = std::chrono::duration_cast<std::chrono::hours>(span - days);
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(span - days - hours);
  std::string text;
  if (days.count() > 0) text += std::to_string(days.count()) + " d ";
  if (hours.count() > 0) text += std::to_string(hours.count()) + " hrs ";
  if (minutes.count() > 0) text += std::to_string(minutes.count()) + " mins ";
  return text;
}

}  // namespace kx
