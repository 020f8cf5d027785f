/*
 * Draws integers, floats and unit-disc points from one engine, so equal seeds and equal call
 * orders repeat the results.
 */
#include "engine/core/random.h"

namespace kx {

void Random::Seed(std::uint64_t seed) { engine_.seed(seed); }

int Random::Int(int a, int b) {
  if (b <= a) return a;
  // Subtracting in 64 bits keeps a width such as 4000000000 from overflowing int; b is excluded.
  const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  std::uint64_t r;
  do r = engine_();
  while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(r % range));
}

float Random::Value() {
  // 24 bits over 2^24 - 1 steps: 0 and 1 are both reachable.
  constexpr std::uint32_t kMax = (1u << 24) - 1;
  return static_cast<float>(engine_() >> 40) / static_cast<float>(kMax);
}

float Random::Float(float a, float b) {
  float t = Value();
  // Computing a + (b - a) could round away from b.
  if (t >= 1.0f) return b;
  return a + (b - a) * t;
}

Vec2 Random::InsideUnitCircle() {
  for (;;) {
    Vec2 p{Float(-1, 1), Float(-1, 1)};
    if (p.SqrLength() <= 1.0f) return p;
  }
}

}  // namespace kx
