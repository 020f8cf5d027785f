#pragma once
// The match's display (ribbon, clocks, panels, meters, box score) built on its own canvas.
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "game/match/game_manager.h"
#include "game/present/ui_manager.h"

namespace kx {

/// Builds the display canvas with every part hidden that starts hidden; play buttons hand their
/// play to `referee`, the kick meters follow its meters. Null with `error` when a picture of
/// the display cannot be read. The on-screen buttons press the virtual buttons of `matchInput`
/// (none: they press nothing); the on-screen stick is `joystick` of the result.
UIManager* BuildMatchDisplay(Engine& engine, GameManager* referee, const AssetDatabase& db, std::string* error,
                             Input* matchInput = nullptr);

}  // namespace kx
