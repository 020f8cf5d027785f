/*
 * Does float vector arithmetic on plain values: binary operators return a new vector, while the
 * compound ones change the left side and return it so calls can chain. A Vec2 turns into a Vec3
 * implicitly, but dropping z takes an explicit xy(). Zero length is handled in Normalized alone;
 * other operations follow ordinary float rules.
 */
#pragma once
// Small vector types shared by the engine modules (world units; +y up).
#include <cmath>

namespace kx {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // The divisor is not checked, so a zero `s` yields infinities or NaN instead of a zero vector.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Compares components exactly, with no tolerance, so results reached by different roundings can
  // differ.
  constexpr bool operator==(const Vec2&) const = default;
  /// Length (world units).
  float Length() const { return std::sqrt(x * x + y * y); }
  // Skips the square root; compare it with a squared radius, e.g. {3, 4} gives 25, within radius 5
  // when tested against 5 * 5.
  constexpr float SqrLength() const { return x * x + y * y; }
  /// Unit vector in the same direction; zero stays zero.
  Vec2 Normalized() const {
    float l = Length();
    // The test guards the division: {3, 4} has l = 5 and gives {0.6, 0.8}. A NaN length also fails
    // it and gives zero.
    return l > 0 ? Vec2{x / l, y / l} : Vec2{};
  }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vec2 can be passed where a Vec3 is expected, landing at z 0.
  constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  // Counts z too: {3, 4, 12} gives 13, while xy().Length() gives 5.
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
};
/// Component-wise product (scales).
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

}  // namespace kx
