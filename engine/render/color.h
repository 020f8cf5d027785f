#pragma once
// Colours: Color (floats, 0..1 per channel) and Color32 (8-bit RGBA texel).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kx {

/// One 8-bit RGBA texel, channels 0-255.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color32&, const Color32&) = default;
};

/// A colour with float channels; 0..1 is the displayable range.
struct Color {
  float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
  friend bool operator==(const Color&, const Color&) = default;

  static constexpr Color White() { return {1.f, 1.f, 1.f, 1.f}; }
  static constexpr Color Black() { return {0.f, 0.f, 0.f, 1.f}; }
  static constexpr Color Clear() { return {0.f, 0.f, 0.f, 0.f}; }
};

/// Byte to float: b / 255.
constexpr float ByteToUnit(std::uint8_t b) { return static_cast<float>(b) / 255.f; }
/// Float to byte: clamped to 0..1, then rounded to the nearest of 0-255.
inline std::uint8_t UnitToByte(float f) {
  if (!(f > 0.f)) return 0;  // also catches NaN
  if (f >= 1.f) return 255;
  return static_cast<std::uint8_t>(std::lround(f * 255.f));
}
inline Color ToColor(Color32 c) { return {ByteToUnit(c.r), ByteToUnit(c.g), ByteToUnit(c.b), ByteToUnit(c.a)}; }
inline Color32 ToColor32(Color c) { return {UnitToByte(c.r), UnitToByte(c.g), UnitToByte(c.b), UnitToByte(c.a)}; }

}  // namespace kx
