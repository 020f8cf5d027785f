#pragma once
// Forward passes: the throw point, the defenders' reaction, the pass ball's flight and the
// catch draw that settles it.
#include "engine/core/object.h"
#include "game/match/kick_ball.h"
#include "game/match/services.h"

namespace kx {

class GameManager;

/// The ball is catchable while its world position is within these (beyond: incomplete).
inline constexpr float kCatchableX = 54.99f, kCatchableY = 7.9f;
/// A throw point stays this far inside the catchable x, and within this |y|, where a receiver
/// (radius 0.4) is still clear of the sideline zones at |y| 8.
inline constexpr float kThrowMargin = 0.1f, kThrowMaxY = 7.5f;

/// The catch draw's weight of an incompletion: 15, +2 in medium and +4 in fast rain or snow.
int IncompleteWeight(int incompleteModifier, WeatherCondition weather);

enum class CatchOutcome { Incomplete, Complete, Intercepted };
/// The draw: r in [0, O + m + Dsum); r <= m incomplete; with both sides present r > O + m
/// intercepts; only one side present decides for that side.
CatchOutcome CatchDraw(int r, int offenseLevels, int m, int defenseLevels, bool hasReceiver, bool hasDefender);

/// The pass ball's flight. Positions are in the frame of its parent (the line marker).
class PassBallHandler : public BallFlight {
 public:
  RandomSource* random = nullptr;
  int incompleteModifier = 15;
  float vBallPassOffset = 0.15f;
  bool passing = false;

  void HandlePass(float x, float y, int playerLevel);
  /// One frame of flight.
  void Step(float dt);

 protected:
  void Update() override;

 private:
  void CompletionCheck();
  void Incompletion();
};

/// The throw (`StateManager::PassBall`) and the players' reactions to a pass.
class PassThrower : public PassService {
 public:
  explicit PassThrower(GameManager& referee) : referee_(&referee) {}
  void PassBall(StateManager& thrower, Position receiver) override;

  /// A defender's reaction to the throw point (in the offence's frame).
  static void PassWasThrown(StateManager& sm, Vec2 point);
  static void PassWasCompleted(StateManager& sm);
  static void PassWasIntercepted(StateManager& sm);

 private:
  GameManager* referee_;
};

}  // namespace kx
