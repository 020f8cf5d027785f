#pragma once
// Field triggers (end zones, sidelines, uprights), sprite depth sorting and the off-screen
// marker of the steered defender.
#include "engine/core/object.h"
#include "game/match/types.h"

namespace kx {

class Camera;
class Referee;
class SpriteRenderer;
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

/// Sorting order for a sprite at world y: lower on the screen draws in front.
int SortingOrderForWorldY(float y);

/// Keeps its object's sprite renderer sorted by world y.
class SpriteSortingOrder : public Component {
 public:
  SpriteRenderer* sr = nullptr;

 protected:
  /// Without a sprite renderer: logs and disables itself.
  void Start() override;
  void Update() override;
};

/// Marker at the screen edge pointing at the steered defender while he is off screen. The
/// component sits on the marker graphic's object (screen units, origin bottom-left).
class OffScreenIndicator : public Component {
 public:
  static OffScreenIndicator* instance;

  /// Distance from the screen edge, screen units.
  float padding = 10;
  /// Screen width and height.
  Vec2 max;
  StateManager* player = nullptr;
  Camera* mainCam = nullptr;

  void SetTarget(StateManager* p) { player = p; }
  /// Shows the marker for `p`, or hides it (also for a missing or inactive player).
  void Show(StateManager* p, bool show);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PointAtPlayer();
};

}  // namespace kx
