#pragma once
// Small value types of the match. The enumerations and content records below are the
// shared model's (game/core); until that module is in, the match keeps a private copy in
// `kx::match_model` and names it through aliases, so switching is an include change.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

/// 2D vector in yards (world or group-local frame).
struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  /// Unit vector, or zero when shorter than 0.00001.
  Vec2 Normalized() const {
    float l = Length();
    return l < 0.00001f ? Vec2{} : Vec2{x / l, y / l};
  }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  /// Moves `from` toward `to` by at most `maxStep`, never past it.
  static Vec2 MoveTowards(Vec2 from, Vec2 to, float maxStep) {
    Vec2 d = to - from;
    float l = d.Length();
    if (l <= maxStep || l == 0) return to;
    return from + d * (maxStep / l);
  }
};

/// Physics layer bit mask.
using LayerMask = std::uint32_t;

namespace match_model {
enum class Position : std::int32_t {
  LT, LG, C, RG, RT, TE, RB, WR1, WR2, WR3, QB,
  LDE, LDT, RDT, RDE, LLB, MLB, RLB, LC, LS, RS, RC, K, KR
};
enum class SideOfBall : std::int32_t { Offense, Defense, Special };
enum class PlayType : std::int32_t { Run, Pass, Special };
enum class Controller : std::int32_t { Player1, Player2, AI };
enum class FacingDirection : std::int32_t { Right, Left };
enum class HomeAway : std::int32_t { Home, Away };
enum class GameType : std::int32_t { Exhibition, SeasonMode, FriendlyChallenge, Multiplayer };
}  // namespace match_model

using match_model::Controller;
using match_model::FacingDirection;
using match_model::GameType;
using match_model::HomeAway;
using match_model::PlayType;
using match_model::Position;
using match_model::SideOfBall;

/// Name of a position as declared ("LT", "WR1", ...).
const char* PositionName(Position p);

}  // namespace kx
