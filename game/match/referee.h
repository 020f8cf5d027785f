#pragma once
// The referee's interface as the players, their actions and the field zones see it. The
// referee (GameManager) implements it; it alone changes downs, possession, clocks and scores.
#include <vector>

#include "game/core/content.h"
#include "game/match/types.h"

namespace kx {

class StateManager;

class Referee {
 public:
  virtual ~Referee() = default;

  // Fields read (and a few written) directly by players and zones.
  /// Frame time of the current frame, seconds; stored once per frame before players run.
  float delta = 0;
  /// A play is running (snap to end of play).
  bool inPlay = false;
  /// World x of the line of scrimmage, yards.
  float currentLOS = 0;
  StateManager* currentBallCarrier = nullptr;
  /// The player the user steers while his team does not have the ball.
  StateManager* currentControlledDefender = nullptr;
  bool offPlayFlippedY = false;
  bool defPlayFlippedY = false;
  /// Set by an end zone while a carrier who cannot score there stands in it.
  bool isTouchback = false;
  const GameConfiguration* gameConfig = nullptr;
  GameType gameType = GameType::Exhibition;
  /// Reference points of the two sideline zones (upper: +y, lower: -y) for the computer
  /// carrier's sideline reset, which fires within 0.5 of the upper and 1.3 of the lower one.
  /// Both sit so that it fires at |y| 7.2, before a carrier (radius 0.4) touches a zone at 8.
  Vec2 outOfBoundsUp{0, 7.7f};
  Vec2 outOfBoundsDown{0, -8.5f};
  /// Every player of the eight groups, in group order.
  std::vector<StateManager*> allPlayersList;

  // Operations.
  virtual void HikeBall() = 0;
  virtual void SetCurrentBallCarrier(StateManager* player) = 0;
  /// Ends the play with the carrier down where he stands; `tackler` may be empty.
  virtual void BallCarrierTackled(StateManager* carrier, StateManager* tackler) = 0;
  /// The selected play of a side (offence or defence).
  virtual const Play* GetPlay(SideOfBall side) = 0;
  virtual void EndGame() = 0;
  virtual void ScoreTouchdown(StateManager* scorer) = 0;
  virtual void StopGameClock() = 0;
  /// A kick left the field at world x.
  virtual void KickOutOfBounds(float x) = 0;
  virtual void ScoreXP(const Team* team) = 0;
  virtual void ScoreFieldGoal(const Team* team) = 0;
  /// Appends a player's sprite renderer to the home or away palette manager.
  virtual void RegisterWithPalette(HomeAway side, StateManager& player) = 0;

  /// The first player of `allPlayersList` at `position` whose object is active; none else.
  virtual StateManager* GetPlayerByPosition(Position position) const;
};

}  // namespace kx
