/*
 * Writes single quickplay options into the configuration behind qpConfig and computes the values
 * the options panel displays. The setters do nothing while qpConfig is null and store their
 * argument without a range check; the ranges come in only when QuickplayOptionsShown clamps for
 * display.
 */
#include "game/shell/quickplay_config.h"

#include <algorithm>
#include <cmath>

#include "game/core/content.h"

namespace kx {

void QuickplayConfigManager::SetQuarterLength(float minutes) {
  if (qpConfig) qpConfig->quarterLength = minutes;
}

void QuickplayConfigManager::SetPlayClockTime(float seconds) {
  // trunc drops the fraction toward zero, so 24.9 is stored as 24. A NaN or an infinity is
  // refused, as converting one to int32_t is undefined.
  if (qpConfig && std::isfinite(seconds)) qpConfig->playClockTime = static_cast<int32_t>(std::trunc(seconds));
}

void QuickplayConfigManager::SetEndOfQuarterDelay(int seconds) {
  if (qpConfig) qpConfig->endOfQuarterDelay = seconds;
}

void QuickplayConfigManager::SetPresnapDelay(int seconds) {
  if (qpConfig) qpConfig->presnapDelay = static_cast<float>(seconds);
}

void QuickplayConfigManager::SetWindSpeed(int speed) {
  if (qpConfig) qpConfig->windSpeed = static_cast<float>(speed);
}

QuickplayOptionValues QuickplayOptionsShown(const GameConfiguration& r, const ShellSettings& s) {
  // Clamped, not snapped: the panel shows what the next match would play with.
  auto in = [](const OptionRange& range, float v) { return std::clamp(v, range.min, range.max); };
  return {in(s.quarterLength, r.quarterLength), in(s.playClockTime, static_cast<float>(r.playClockTime)),
          in(s.endOfQuarterDelay, static_cast<float>(r.endOfQuarterDelay)), in(s.presnapDelay, r.presnapDelay),
          in(s.windSpeed, r.windSpeed)};
}

}  // namespace kx
