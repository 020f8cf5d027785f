#pragma once
// The referee's own state as tests stage it: a fourth down, a try, overtime, a score, without
// playing the match up to that moment. Only tests use this; the game reads the referee through
// its accessors and changes it through its operations.
#include "game/match/game_manager.h"

namespace kx {

class RefereeTestAccess {
 public:
  explicit RefereeTestAccess(GameManager& referee) : r_(referee) {}
  int& awayScore() { return r_.awayScore; }
  int& bonusMultiplier() { return r_.bonusMultiplier; }
  bool& canChangeDefensePlayer() { return r_.canChangeDefensePlayer; }
  bool& clockShouldRun() { return r_.clockShouldRun; }
  bool& coinFlipActualIsHeads() { return r_.coinFlipActualIsHeads; }
  bool& coinFlipChoseHeads() { return r_.coinFlipChoseHeads; }
  int& currentDown() { return r_.currentDown; }
  int& currentQuarter() { return r_.currentQuarter; }
  int& downMarkerIndex() { return r_.downMarkerIndex; }
  bool& extraPointTry() { return r_.extraPointTry; }
  float& gameClockTimerInSeconds() { return r_.gameClockTimerInSeconds; }
  bool& gameEnded() { return r_.gameEnded; }
  bool& gameOver() { return r_.gameOver; }
  Team*& getsBallAfterHalf() { return r_.getsBallAfterHalf; }
  Team*& hasPossessionFirstInOT() { return r_.hasPossessionFirstInOT; }
  bool& homeFacingRight() { return r_.homeFacingRight; }
  int& homeScore() { return r_.homeScore; }
  bool& isChampionshipGame() { return r_.isChampionshipGame; }
  bool& isOvertime() { return r_.isOvertime; }
  KickKind& kick() { return r_.kick; }
  bool& passWasThrownAndCompleted() { return r_.passWasThrownAndCompleted; }
  int& playsRun() { return r_.playsRun; }
  bool& quarterEnded() { return r_.quarterEnded; }
  ScoringTally& tally(const Team* t) { return r_.Tally(t); }
  bool& scoringHappened() { return r_.scoringHappened; }
  const Play*& selectedDefensivePlay() { return r_.selectedDefensivePlay; }
  const Play*& selectedOffensivePlay() { return r_.selectedOffensivePlay; }
  bool& turnoverHappened() { return r_.turnoverHappened; }
  Team*& whoHasPossession() { return r_.whoHasPossession; }

 private:
  GameManager& r_;
};

}  // namespace kx
