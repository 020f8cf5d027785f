#pragma once
// Field triggers: end zones, sidelines, uprights.
#include "engine/core/object.h"
#include "game/match/types.h"

namespace kx {

class Referee;
class StateManager;
class Team;

/// Marks the kick ball's object, so the field triggers know it.
class KickBallMarker : public Component {};

/// What touched a field trigger: a player, the kick ball, or neither (ignored).
struct ZoneContact {
  StateManager* player = nullptr;
  bool kickBall = false;
  /// World x of the kick ball.
  float kickBallX = 0;
  /// The contact of a touching collider.
  static ZoneContact Of(Component& collider);
};

/// Trigger over an end zone.
class Endzone : public Component {
 public:
  explicit Endzone(Referee* referee = nullptr) : referee_(referee) {}
  void SetReferee(Referee* r) { referee_ = r; }
  const Team* teamThatCanScore = nullptr;
  /// A ball carrier has left this end zone (only ResetEZ clears it).
  bool playerLeftEndZone = false;
  void ResetEZ() { playerLeftEndZone = false; }
  /// Every physics step while a collider is inside, the entering step included.
  void Inside(const ZoneContact& c);
  void Left(const ZoneContact& c);

 protected:
  void OnTriggerEnter(Component& other) override { Inside(ZoneContact::Of(other)); }
  void OnTriggerStay(Component& other) override { Inside(ZoneContact::Of(other)); }
  void OnTriggerExit(Component& other) override { Left(ZoneContact::Of(other)); }

 private:
  Referee* referee_;
};

/// Trigger along a sideline.
class OutOfBounds : public Component {
 public:
  explicit OutOfBounds(Referee* referee = nullptr) : referee_(referee) {}
  void SetReferee(Referee* r) { referee_ = r; }
  void Entered(const ZoneContact& c);
  void Left(const ZoneContact& c);

 protected:
  void OnTriggerEnter(Component& other) override { Entered(ZoneContact::Of(other)); }
  void OnTriggerExit(Component& other) override { Left(ZoneContact::Of(other)); }

 private:
  Referee* referee_;
};

/// Trigger between a pair of goal posts.
class Uprights : public Component {
 public:
  explicit Uprights(Referee* referee = nullptr) : referee_(referee) {}
  void SetReferee(Referee* r) { referee_ = r; }
  const Team* teamThatCanScore = nullptr;
  /// The kick is a try (one point) rather than a field goal.
  bool isXP = false;
  void Entered(const ZoneContact& c);

 protected:
  void OnTriggerEnter(Component& other) override { Entered(ZoneContact::Of(other)); }

 private:
  Referee* referee_;
};

}  // namespace kx
