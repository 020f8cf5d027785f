/*
 * Implements second-to-tick rounding, the machine clock and the clock moved by hand.
 */
#include "engine/core/time.h"

#include <cmath>
#include <ctime>

namespace kx {

std::int64_t SecondsToTicks(double seconds) {
  return static_cast<std::int64_t>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
}

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

double SystemClock::RealSeconds() const {
  // steady_clock does not jump when the wall clock is set.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

UtcTime SystemClock::UtcNow() const { return std::chrono::system_clock::now(); }

std::chrono::seconds SystemClock::LocalOffset() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is seconds east of UTC, daylight saving included: 3600 for UTC+1.
  return std::chrono::seconds(local.tm_gmtoff);
}

ManualClock::ManualClock(UtcTime utc) : utc_(utc) {}

void ManualClock::Advance(double seconds) {
  real_ += seconds;
  // The cast truncates to the system clock's own tick, so real_ can keep a finer fraction than
  // utc_.
  utc_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
}

UtcTime ManualClock::DefaultStart() {
  using namespace std::chrono;
  return sys_days{year{2026} / January / 1};
}

}  // namespace kx
