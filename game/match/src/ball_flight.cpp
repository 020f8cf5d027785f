// A ball's flight along an arc.
#include "game/match/ball_flight.h"

#include <algorithm>

namespace kx {

float FlightCurve::Evaluate(float t) const {
  t = std::clamp(t, 0.f, 1.f);
  // With fewer than two points the arc is a parabola: 0 at both ends and 1 at t = 0.5.
  if (points.size() < 2) return 4 * t * (1 - t);
  if (t <= points.front().x) return points.front().y;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (t <= points[i].x) {
      const Vec2 a = points[i - 1], b = points[i];
      const float u = b.x > a.x ? (t - a.x) / (b.x - a.x) : 1.f;
      return a.y + (b.y - a.y) * u;
    }
  }
  return points.back().y;
}

BallFlight::FlightStep BallFlight::Fly(float dt, float lift) {
  const Vec2 here = transform().localPosition.xy();
  const float d = (here - endPoint).Length();
  // Arrival is reported one call late: the step that reaches endPoint still returns false, with
  // the distance measured before the move.
  if (d <= 0.01f) return {true, d, here};
  const Vec2 next = MoveTowards(here, endPoint, ballMoveSpeed * dt);
  transform().localPosition = {next.x, next.y, 0};
  // Only the child moves up; the guard avoids dividing by a zero distance.
  if (vBall && totalDistance > 0)
    vBall->localPosition.y = curve.Evaluate((next - startPos).Length() / totalDistance) * arcAmplitude + lift;
  return {false, d, next};
}

}  // namespace kx
