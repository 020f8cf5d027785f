#pragma once
// The states code names by role. One per match scene.
#include "engine/core/singleton.h"
#include "game/match/state.h"

namespace kx {

class PlayerStateDatabase : public Component {
 public:
  /// The live database: the first copy that woke; a later copy removes its own object.
  static PlayerStateDatabase* instance() { return slot_.get(); }

  const State* catchKickState = nullptr;
  const State* blockState = nullptr;
  const State* giveControl = nullptr;
  const State* userControlled = nullptr;
  const State* aiControlled = nullptr;
  const State* engageState = nullptr;
  const State* loseEngagementState = nullptr;
  const State* defaultPresnapState = nullptr;

 protected:
  bool BeforeAwake() override { return slot_.Claim(this, SingletonPolicy::KeepFirst); }
  void AfterDestroy() override { slot_.Release(this); }

 private:
  static inline SingletonSlot<PlayerStateDatabase> slot_;
};

}  // namespace kx
