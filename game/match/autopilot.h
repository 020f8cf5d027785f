#pragma once
// Plays the local team (Player1) through the virtual controls a person uses, deciding from
// what a person sees: the play call (the fourth-down rule), the snap, the kick presses timed
// on the bar and the arrow, an early throw to an open receiver, the carrier's run toward the
// gap and, on defence, the steered player's chase of the carrier.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "game/match/types.h"

namespace kx {

class GameManager;
class Play;
class StateManager;

class Autopilot final : public InputSource {
 public:
  Autopilot(GameManager& referee, std::uint64_t seed) : referee_(&referee), random_(seed) {}
  void Feed(Input& input, std::uint64_t frame) override;

  /// The kick's power the autopilot presses for (0..1) and the widest arrow angle (degrees)
  /// that still reaches the target, for the kick now set up.
  float WantedPower() const;
  float AngleWindow() const;
  /// The local team's fourth-down call: punt deep in its own half, a field goal within its
  /// kicker's range, otherwise a scrimmage play.
  enum class FourthDown { Punt, FieldGoal, GoForIt };
  FourthDown FourthDownCall() const;
  /// The chance a throw now to `receiver` is caught less 1.5 times the chance it is picked
  /// off, from the defenders who would reach the ball in time (-1: he cannot reach it).
  float PassOdds(const StateManager& thrower, const StateManager& receiver) const;

 private:
  void PickPlay();
  /// The kicker's presses while a kick of the local team is set up; false when none is.
  bool Kick(Input& input);
  void Throw(Input& input, StateManager& qb);
  void Carry(Input& input, StateManager& carrier);
  void Defend(Input& input, StateManager& me);
  void Press(Input& input, const char* name);
  /// Yards the wind adds to a kick of the team attacking `sign` (+1: +x).
  float WindGain(float sign) const;
  /// The kicker's longest kick at the top of the bar, wind included.
  float KickRange(int level, float sign) const;

  GameManager* referee_;
  Random random_;
  std::uint64_t frame_ = 0;
  std::uint64_t pressedFrame_ = 0;
  std::string pressed_;
  /// Frames to wait before the next snap.
  int snapWait_ = -1;
  /// Frames the quarterback has had the ball under the autopilot's control.
  int qbFrames_ = 0;
  /// This pass play he throws even into coverage.
  bool gamble_ = false;
  /// The play selection the local pick was made for (one pick per selection).
  bool picked_ = false;
  /// Where the carrier's opponents stand this frame (reused by Carry).
  std::vector<Vec2> opponents_;
};

}  // namespace kx
