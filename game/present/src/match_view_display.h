#pragma once
// The match's display (ribbon, clocks, panels, meters, box score) built on its own canvas.
#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "game/match/game_manager.h"
#include "game/present/ui_manager.h"

namespace kx {

/// Builds the display canvas with every part hidden that starts hidden; play buttons hand their
/// play to `referee`.
UIManager* BuildMatchDisplay(Engine& engine, GameManager* referee, const AssetDatabase& db);

}  // namespace kx
