#pragma once
// The states code names by role. One per match scene.
#include "game/match/state.h"

namespace kx {

class PlayerStateDatabase {
 public:
  /// The live database; set when one wakes, cleared when it is destroyed.
  static PlayerStateDatabase* instance;

  const State* catchKickState = nullptr;
  const State* blockState = nullptr;
  const State* giveControl = nullptr;
  const State* userControlled = nullptr;
  const State* aiControlled = nullptr;
  const State* engageState = nullptr;
  const State* loseEngagementState = nullptr;
  const State* defaultPresnapState = nullptr;

  /// Wake: becomes `instance`, or returns false when another is live (the caller then
  /// removes this one's object).
  bool Awake();
  ~PlayerStateDatabase();
};

}  // namespace kx
