#pragma once
// Small helpers over the engine's vectors for the match (yards, +x toward the goal at +50).
#include <string>

#include "engine/core/math.h"
#include "engine/physics/physics.h"
#include "game/core/enums.h"

namespace kx {

/// Unit vector, or zero when shorter than 0.00001.
inline Vec2 UnitOrZero(Vec2 v) {
  const float l = v.Length();
  return l < 0.00001f ? Vec2{} : v / l;
}

/// Moves `from` toward `to` by at most `maxStep`, never past it.
inline Vec2 MoveTowards(Vec2 from, Vec2 to, float maxStep) {
  const Vec2 d = to - from;
  const float l = d.Length();
  if (l <= maxStep || l == 0) return to;
  return from + d * (maxStep / l);
}

/// The scores the referee awarded one team, by kind (kicked tries and field goals are in the
/// team's match statistics).
struct ScoringTally {
  int touchdowns = 0, twoPointTries = 0, safeties = 0;
};

/// Name of a position as declared ("LT", "WR1", ...).
inline std::string PositionName(Position p) { return std::string(EnumName(p)); }

}  // namespace kx
