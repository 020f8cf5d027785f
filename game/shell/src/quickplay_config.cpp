#include "game/shell/quickplay_config.h"

#include <cmath>

#include "game/core/content.h"

namespace kx {

void QuickplayConfigManager::SetQuarterLength(float minutes) {
  if (qpConfig) qpConfig->quarterLength = minutes;
}

void QuickplayConfigManager::SetPlayClockTime(float seconds) {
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
  return {s.quarterLength.Snap(r.quarterLength), s.playClockTime.Snap(static_cast<float>(r.playClockTime)),
          s.endOfQuarterDelay.Snap(static_cast<float>(r.endOfQuarterDelay)), s.presnapDelay.Snap(r.presnapDelay),
          s.windSpeed.Snap(r.windSpeed)};
}

}  // namespace kx
