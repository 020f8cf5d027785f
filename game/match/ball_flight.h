#pragma once
// A ball's flight along an arc, shared by the kick and the pass: the ball moves at a constant
// ground speed toward its end point in its parent's frame (the line marker) while its picture
// (`vBall`) rises and falls on the flight curve.
#include <vector>

#include "engine/core/object.h"
#include "game/match/field_geometry.h"
#include "game/match/types.h"

namespace kx {

class MatchPhysics;
class StateManager;

/// Height profile over a flight, input 0 (start) to 1 (end): a parabola with peak 1 at 0.5
/// unless authored points are given (linear between them).
struct FlightCurve {
  std::vector<Vec2> points;
  float Evaluate(float t) const;
};

/// What the kick and pass flights ask of the referee and tell it.
class FlightReferee {
 public:
  virtual ~FlightReferee() = default;
  /// This frame's time step, seconds.
  virtual float FlightDelta() const = 0;
  /// Plays one of the match's clips by name ("kickBallClip", "catchClip").
  virtual void PlayFlightClip(const char* clip) = 0;
  /// The match's weather (it weighs the catch draw).
  virtual WeatherCondition FlightWeather() const = 0;
  /// The wind's speed (half of it, in yards, goes with or against a kick) and direction.
  virtual int WindSpeed() const = 0;
  virtual int WindDirection() const = 0;
  /// The kick in the air is a place kick.
  virtual bool KickIsPlaceKick() const = 0;
  virtual void HandleCompletedPass(StateManager* receiver) = 0;
  virtual void HandleInterception(StateManager* interceptor) = 0;
  virtual void HandleIncompletePass() = 0;
  virtual void KickNotCaught() = 0;
  /// A kick left the field at world x.
  virtual void KickOutOfBounds(float x) = 0;
  virtual void KickCaught(StateManager* receiver) = 0;
  virtual void SetCurrentBallCarrier(StateManager* player) = 0;
};

/// The flight both balls share. Positions are in the frame of the ball's parent.
class BallFlight : public Component {
 public:
  FlightReferee* referee = nullptr;
  MatchPhysics* physics = nullptr;
  Transform* vBall = nullptr;
  float ballMoveSpeed = 5;      ///< yards per second along the ground
  float ballArcFactor = 0.15f;  ///< the arc's height per yard of flight
  float completionCheckRadius = 1;
  FlightCurve curve;
  LayerMask playerOnlyMask = LayerMask::Of(field::kPlayersLayer);
  Vec2 startPos;
  float arcAmplitude = 0;
  float totalDistance = 0;
  Vec2 endPoint;

 protected:
  struct FlightStep {
    bool arrived;  ///< already within 0.01 of the end: nothing moved
    float before;  ///< distance to the end before the move
    Vec2 next;     ///< where the ball is now
  };
  /// One frame of `dt` seconds toward `endPoint`, the picture `lift` above the arc.
  FlightStep Fly(float dt, float lift);
};

}  // namespace kx
