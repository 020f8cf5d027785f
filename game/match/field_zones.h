#pragma once
// Field triggers (end zones, sidelines, uprights), sprite depth sorting and the off-screen
// marker of the steered defender.
#include <string_view>

#include "game/core/content.h"
#include "game/match/types.h"

namespace kx {

class Referee;
class StateManager;

/// What touched a field trigger: a player, the kick ball, or neither (ignored).
struct ZoneContact {
  StateManager* player = nullptr;
  bool kickBall = false;
  /// World x of the kick ball.
  float kickBallX = 0;
};

/// Trigger over an end zone.
class Endzone {
 public:
  explicit Endzone(Referee* referee = nullptr) : referee_(referee) {}
  void SetReferee(Referee* r) { referee_ = r; }
  const Team* teamThatCanScore = nullptr;
  bool playerLeftEndZone = false;
  /// Every physics step while a collider is inside (the entering step included).
  void OnTriggerStay(const ZoneContact& c);
  void OnTriggerEnter(const ZoneContact& c) { OnTriggerStay(c); }
  void OnTriggerExit(const ZoneContact& c);
  void ResetEZ() { playerLeftEndZone = false; }

 private:
  Referee* referee_;
};

/// Trigger along a sideline.
class OutOfBounds {
 public:
  explicit OutOfBounds(Referee* referee = nullptr) : referee_(referee) {}
  void SetReferee(Referee* r) { referee_ = r; }
  void OnTriggerEnter(const ZoneContact& c);
  void OnTriggerExit(const ZoneContact& c);

 private:
  Referee* referee_;
};

/// Trigger between a pair of goal posts.
class Uprights {
 public:
  explicit Uprights(Referee* referee = nullptr) : referee_(referee) {}
  void SetReferee(Referee* r) { referee_ = r; }
  const Team* teamThatCanScore = nullptr;
  /// The kick is a try (one point) rather than a field goal.
  bool isXP = false;
  void OnTriggerEnter(const ZoneContact& c);

 private:
  Referee* referee_;
};

/// Sorting order for a sprite at world y: lower on the screen draws in front.
int SortingOrderForWorldY(float y);

/// The sprite a sorting handler drives.
class SortedSprite {
 public:
  virtual ~SortedSprite() = default;
  virtual bool ActiveInHierarchy() const = 0;
  virtual bool HasSpriteRenderer() const = 0;
  virtual float WorldY() const = 0;
  virtual void SetSortingOrder(int order) = 0;
};

class SpriteSortingOrder {
 public:
  explicit SpriteSortingOrder(SortedSprite& sprite) : sprite_(&sprite) {}
  bool enabled = true;
  /// Without a sprite renderer: logs and disables itself.
  void Start();
  void Update();

 private:
  SortedSprite* sprite_;
};

/// World to screen mapping of the main camera (screen units, origin bottom-left).
class ScreenCamera {
 public:
  virtual ~ScreenCamera() = default;
  virtual Vec2 WorldToScreen(Vec2 world) const = 0;
};

/// Marker at the screen edge pointing at the steered defender while he is off screen.
class OffScreenIndicator {
 public:
  static OffScreenIndicator* instance;
  ~OffScreenIndicator();

  float padding = 10;
  /// Screen width and height.
  Vec2 max;
  StateManager* player = nullptr;
  ScreenCamera* mainCam = nullptr;
  /// The marker graphic: screen position, x scale (-1 points left), shown.
  Vec2 markerPosition;
  float markerScaleX = 1;
  bool active = true;

  /// Wake: takes `instance` when free, remembers camera and screen, hides itself.
  void Awake(ScreenCamera* camera, Vec2 screenSize);
  void SetTarget(StateManager* p) { player = p; }
  /// Shows the marker for `p`, or hides it (also for a missing or inactive player).
  void Show(StateManager* p, bool show, ScreenCamera* camera);
  void Update();

 private:
  void OnEnable(ScreenCamera* camera);
};

}  // namespace kx
