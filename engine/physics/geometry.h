#pragma once
// Shape tests of the 2D physics (world units). Circles and axis-aligned boxes.
#include <optional>

#include "engine/core/math.h"

namespace kx {

struct CircleShape {
  Vec2 center;
  float radius = 0;  ///< world units, >= 0
};

struct BoxShape {
  Vec2 center;
  Vec2 half;  ///< half width and half height, world units, >= 0
};

/// Shapes overlap when they share interior points (touching edges do not count).
bool Overlaps(const CircleShape& a, const CircleShape& b);
bool Overlaps(const CircleShape& a, const BoxShape& b);
bool Overlaps(const BoxShape& a, const BoxShape& b);

/// Where a moving circle first touches a shape.
struct CastContact {
  float distance = 0;  ///< travelled along the direction, world units (0 when it starts inside)
  Vec2 point;          ///< contact point on the shape
  Vec2 normal;         ///< surface normal at the contact, unit length
};

/// Sweeps `circle` along unit `direction` for at most `distance`.
std::optional<CastContact> CastCircle(const CircleShape& circle, Vec2 direction, float distance, const CircleShape& target);
std::optional<CastContact> CastCircle(const CircleShape& circle, Vec2 direction, float distance, const BoxShape& target);

}  // namespace kx
