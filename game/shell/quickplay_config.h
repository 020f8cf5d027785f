#pragma once
// The quick-play options of the main menu: each control writes its value straight into the
// quick-play rules the session hub hands to the next exhibition match (for the rest of the
// run; nothing is stored).
#include "engine/core/object.h"
#include "game/shell/shell_settings.h"

namespace kx {

class GameConfiguration;

class QuickplayConfigManager : public Component {
 public:
  GameConfiguration* qpConfig = nullptr;  ///< the session hub's quick-play rules

  /// Minutes per quarter.
  void SetQuarterLength(float minutes);
  /// Seconds; truncated toward zero (24.9 stores 24).
  void SetPlayClockTime(float seconds);
  void SetEndOfQuarterDelay(int seconds);
  void SetPresnapDelay(int seconds);
  void SetWindSpeed(int speed);
};

/// The option controls' values as the rules hold them now, clamped into the authored ranges
/// (what the panel shows when it opens; a move of a control snaps to its steps).
struct QuickplayOptionValues {
  float quarterLength, playClockTime, endOfQuarterDelay, presnapDelay, windSpeed;
};
QuickplayOptionValues QuickplayOptionsShown(const GameConfiguration& rules, const ShellSettings& settings);

}  // namespace kx
