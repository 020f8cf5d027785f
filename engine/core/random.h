#pragma once
// Seedable random numbers. Draws are defined here (not by the standard library's
// distributions) so a seed gives the same sequence everywhere.
#include <cstdint>
#include <random>

#include "engine/core/math.h"

namespace kx {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  /// Restarts the sequence from `seed`.
  void Seed(std::uint64_t seed);
  /// Uniform integer in [a, b): b is never drawn. Returns a when b <= a.
  int Int(int a, int b);
  /// Uniform float in [a, b], both ends included (a + t * (b - a), t in [0, 1]).
  float Float(float a, float b);
  /// Uniform in [0, 1], both ends included.
  float Value();
  /// Uniform point inside the unit circle (radius <= 1).
  Vec2 InsideUnitCircle();
  /// Raw 64 random bits.
  std::uint64_t Bits() { return engine_(); }
  /// A new independent stream seeded from this one (advances this stream once).
  Random Stream() { return Random(Bits()); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace kx
