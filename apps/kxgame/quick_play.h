#pragma once
// A quick-play match against a computer team, until the menus start one: drawn in `window`
// (players in their jersey colours, the display, keyboard / mouse / gamepad through the
// engine's input), or with no window one autopilot match played headless whose box score is
// printed to `out`.
#include <cstdint>
#include <ostream>

#include "engine/assets/asset_database.h"
#include "engine/platform/window.h"

namespace kx {

/// 0 when the match ran to its end (or the window was closed), 1 on failure.
int RunQuickPlay(AssetDatabase& db, Window* window, std::uint64_t seed, std::int64_t maxFrames, std::ostream& out);

}  // namespace kx
