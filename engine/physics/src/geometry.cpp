/*
 * Answers whether circles and boxes overlap and where a moving circle first meets one. The casts
 * reduce the moving circle to a ray by growing the target by the circle's radius, then solve for
 * the ray's entry. Directions must be unit length or zero; with zero, just a target met at the
 * start is hit.
 */
#include "engine/physics/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kx {

namespace {

// A point inside the box comes back unchanged. The half sizes must not be negative, since
// std::clamp needs its bounds in order.
Vec2 ClosestOnBox(const BoxShape& b, Vec2 p) {
  return {std::clamp(p.x, b.center.x - b.half.x, b.center.x + b.half.x),
          std::clamp(p.y, b.center.y - b.half.y, b.center.y + b.half.y)};
}

// Smallest t >= 0 with |o + t d - c| = r (d unit); none when the ray misses.
std::optional<float> RayCircle(Vec2 o, Vec2 d, Vec2 c, float r) {
  const Vec2 m = o - c;
  const float b = Dot(m, d);
  const float cc = m.SqrLength() - r * r;
  if (cc <= 0.f) return 0.f;  // starts inside
  if (b > 0.f) return std::nullopt;
  // Example: o (0,0), d (1,0), c (5,0), r 2 give b = -5, cc = 21 and disc = 4, so t = 5 - 2 = 3.
  const float disc = b * b - cc;
  if (disc < 0.f) return std::nullopt;
  return -b - std::sqrt(disc);
}

}  // namespace

bool Overlaps(const CircleShape& a, const CircleShape& b) {
  const float r = a.radius + b.radius;
  return (a.center - b.center).SqrLength() < r * r;
}

bool Overlaps(const CircleShape& a, const BoxShape& b) {
  return (ClosestOnBox(b, a.center) - a.center).SqrLength() < a.radius * a.radius;
}

bool Overlaps(const BoxShape& a, const BoxShape& b) {
  return std::abs(a.center.x - b.center.x) < a.half.x + b.half.x &&
         std::abs(a.center.y - b.center.y) < a.half.y + b.half.y;
}

std::optional<CastContact> CastCircle(const CircleShape& circle, Vec2 direction, float distance, const CircleShape& target) {
  const auto t = RayCircle(circle.center, direction, target.center, circle.radius + target.radius);
  if (!t || *t > distance) return std::nullopt;
  const Vec2 at = circle.center + direction * *t;
  Vec2 n = (at - target.center).Normalized();
  // With the centres on top of each other there is no outward direction, so the normal faces back
  // along the sweep.
  if (n == Vec2{}) n = -direction;
  return CastContact{*t, target.center + n * target.radius, n};
}

std::optional<CastContact> CastCircle(const CircleShape& circle, Vec2 direction, float distance, const BoxShape& target) {
  const Vec2 o = circle.center;
  const float r = circle.radius;
  const Vec2 lo = target.center - target.half, hi = target.center + target.half;
  const Vec2 closest = ClosestOnBox(target, o);
  if ((closest - o).SqrLength() <= r * r) {  // starts touching or inside
    Vec2 n = (o - closest).Normalized();
    if (n == Vec2{}) n = -direction;
    return CastContact{0.f, closest, n};
  }
  // Slabs of the box grown by r; the entry point decides face or corner.
  float t0 = 0.f, t1 = distance;
  const float o_[2] = {o.x, o.y}, d_[2] = {direction.x, direction.y};
  const float lo_[2] = {lo.x - r, lo.y - r}, hi_[2] = {hi.x + r, hi.y + r};
  for (int a = 0; a < 2; ++a) {
    // Parallel to this pair of sides the ray is between them all the way or not at all, and
    // dividing would blow up.
    if (std::abs(d_[a]) < 1e-12f) {
      if (o_[a] < lo_[a] || o_[a] > hi_[a]) return std::nullopt;
      continue;
    }
    float ta = (lo_[a] - o_[a]) / d_[a], tb = (hi_[a] - o_[a]) / d_[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    // Example: half size 1 at the origin, r 0.5, start (-5,0), direction (1,0). The x slab spans t
    // 3.5 to 6.5, so a distance of 10 hits at 3.5 and a distance of 3 misses.
    if (t0 > t1) return std::nullopt;
  }
  const Vec2 p = o + direction * t0;
  const bool outside_x = p.x < lo.x || p.x > hi.x;
  const bool outside_y = p.y < lo.y || p.y > hi.y;
  if (outside_x && outside_y) {  // corner region: the rounded corner decides
    const Vec2 corner{p.x < lo.x ? lo.x : hi.x, p.y < lo.y ? lo.y : hi.y};
    // The grown box has square corners but the true outline is round. A ray crossing this square
    // to reach a face must pass through the circle first, so missing the circle means missing the
    // box.
    const auto t = RayCircle(o, direction, corner, r);
    if (!t || *t > distance) return std::nullopt;
    const Vec2 at = o + direction * *t;
    return CastContact{*t, corner, (at - corner).Normalized()};
  }
  Vec2 n{};
  if (outside_x) n.x = p.x < lo.x ? -1.f : 1.f;
  else n.y = p.y < lo.y ? -1.f : 1.f;
  return CastContact{t0, ClosestOnBox(target, p), n};
}

}  // namespace kx
