#pragma once
// The content check of the plays' authored movement: every route, drop and coverage leg a
// play gives its players, walked from their formation spots, stays inside the field.
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"

namespace kx {

/// How far across the field a player's body may reach on an authored leg (the sideline
/// zones start at |y| 8; a leg ending here keeps him well clear of them).
inline constexpr float kRouteMaxY = 7;

/// One message per leg that leaves the field: for every play and every position its
/// formation places, the legs of the position's first in-play state and of every state its
/// actions lead on to, walked from the spot the players' set-up gives him, as authored and
/// flipped (the direction of play mirrors only x, which the end-zone depth rule and the spot
/// clamp keep on the field). Also every zone drop that does not drop back from the line.
std::vector<std::string> CheckRoutesInsideField(const AssetDatabase& db, float playerRadius);

}  // namespace kx
