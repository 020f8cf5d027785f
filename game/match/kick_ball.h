#pragma once
// Kicks: the two meters the kicker presses against, the kick ball's flight, and the kicking
// action kinds of the kicker and the returner.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/object.h"
#include "game/match/actions.h"
#include "game/match/ball_flight.h"
#include "game/match/types.h"

namespace kx {

class GameManager;
class MatchPhysics;

/// The filling power bar; its fill is the kick's power, 0 to 1.
class KickPowerBar : public Component {
 public:
  float fillAmount = 0.15f;
  float maxFill = 1;
  bool shouldFill = false;
  /// Frame time source (the referee's `delta`); empty: the engine's.
  const float* delta = nullptr;

  void SetFill(bool on) { shouldFill = on; }
  float GetPowerAmount() const { return fillAmount; }
  /// One frame of filling: +dt; at `maxFill` or more it restarts at 0.15.
  void Fill(float dt);

 protected:
  void Update() override;
};

/// The swinging direction arrow and the window of angles that reach the target.
class KickDirectionMeter : public Component {
 public:
  float rotateSpeed = 60;
  Vec2 initFGUpperTarget{57, 0.75f};
  Vec2 initKOUpperTarget{50, 8};
  float maxDirectionArrowAngle = 40;
  bool shouldRotate = false;
  /// The arrow's local angle in degrees, -m/2..m/2 while swinging.
  float arrowAngle = 0;
  /// The slider's rotation (degrees) and fill (0..1) after SetAccuracyViewSlider.
  float sliderRotation = 0;
  float sliderValue = 0;
  /// Whether the coming kick is a kickoff (the referee's `isKickoff`).
  std::function<bool()> isKickoff;

  /// Stops the swing; the arrow's angle as the engine reports it, 0 to 360.
  float GetKickAngle();
  /// The arrow's angle at running time `t` seconds.
  float AngleAt(double t) const;
  /// Points the slider at the target edge for a kicker facing `facing`.
  void SetAccuracyViewSlider(FacingDirection facing);
  static Vec2 GetVectorFromAngle(float degrees);

 protected:
  void Update() override;
};

/// The kick ball: distance from the power press, end point from the aim press, flight at a
/// constant ground speed, and the catch check at the end. Positions are in the frame of the
/// ball's parent (the line-of-scrimmage marker).
class KickBallHandler : public BallFlight {
 public:
  KickBallHandler() { completionCheckRadius = 2; }
  float vBallKickOffset = 0.15f;
  float maxKickPower = 60;
  float baseKickPower = 30;
  bool kicking = false;
  float power = 0;
  float kickDistance = 0;

  void SetKickPower(float powerFactor, int playerLevel);
  /// `angle` in degrees as the direction meter reports it.
  void SetKickDirection(float angle);
  void HandleKick();
  Vec2 GetKickBallPos() const { return startPos; }
  Vec2 GetKickEndPoint() const { return endPoint; }
  void ResetBall();
  void SetKickingFalse() { kicking = false; }
  /// One frame of flight (called from Update with the referee's delta).
  void Step(float dt);
  Vec2 LocalPos() const { return transform().localPosition.xy(); }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Complete();
};

namespace actions {

#define KX_KICK_ACTION_KIND(Name)                          \
  static constexpr std::string_view kKind = #Name;         \
  std::string_view Kind() const override { return kKind; } \
  bool Execute(StateManager& sm) override

/// Kicker's walk to the ball (entry list).
class KickerApproachBall : public StateAction {
 public:
  KX_KICK_ACTION_KIND(KickerApproachBall);
  void Fields(ActionFieldVisitor& v) override { v.Field("yOffset", yOffset); }
  float yOffset = 0.5f;
};
/// Turns the power bar on or off (entry list).
class StartKickPowerMeter : public StateAction {
 public:
  KX_KICK_ACTION_KIND(StartKickPowerMeter);
  void Fields(ActionFieldVisitor& v) override { v.Field("start", start); }
  bool start = true;
};
/// The kicker's two presses: power, then direction and snap (frame list).
class KickerStart : public StateAction {
 public:
  KX_KICK_ACTION_KIND(KickerStart);
};
/// Changes to `nextState` after `delayAmount` seconds in the state (frame list).
class KickerDelayKickAction : public StateAction {
 public:
  KX_KICK_ACTION_KIND(KickerDelayKickAction);
  void Fields(ActionFieldVisitor& v) override { v.Field("delayAmount", delayAmount); }
  float delayAmount = 0.3f;
};
/// Launches the kick; a user kicker is steered afterwards (entry list).
class KickBall : public StateAction {
 public:
  KX_KICK_ACTION_KIND(KickBall);
};
/// The returner's run to the kick's landing point (entry list).
class CatchKick : public StateAction {
 public:
  KX_KICK_ACTION_KIND(CatchKick);
};

#undef KX_KICK_ACTION_KIND

}  // namespace actions

/// Registers the six kicking kinds as asset types.
void RegisterKickingActionKinds(AssetDatabase& db);

}  // namespace kx
