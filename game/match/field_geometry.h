#pragma once
// The field in world yards: x along its length (0 at midfield, the goal lines at +-50, the
// end lines at +-60), y across it (0 in the middle, the sidelines at +-8). The scene, the
// flights, the actions and the display read it from here.
namespace kx::field {

/// |x| of the goal lines.
inline constexpr float kGoalLine = 50;
/// |x| of the end lines, the back of the end zones (the field art's half length).
inline constexpr float kEndLine = 60;
/// |x| of the middle of an end zone, and its depth.
inline constexpr float kEndZoneCentre = (kGoalLine + kEndLine) / 2;
inline constexpr float kEndZoneDepth = kEndLine - kGoalLine;
/// |y| of the sidelines.
inline constexpr float kSideline = 8;

/// The match's physics layers.
inline constexpr int kPlayersLayer = 8;
inline constexpr int kBallLayer = 9;
inline constexpr int kFieldLayer = 10;

}  // namespace kx::field
