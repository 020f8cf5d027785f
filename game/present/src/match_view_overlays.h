#pragma once
// The match's cut-scene overlays: the handler, its two palette managers and every authored
// overlay scene, drawn in front of the field around the view's centre.
#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "game/match/match_scene.h"
#include "game/present/match_view.h"
#include "game/present/overlay_animation_handler.h"

namespace kx {

/// Builds the overlays for `view` (its display, cameras and field palette managers must be
/// built) and makes the handler the scene's overlays. Without scenes in `db` (reported) the handler shows
/// nothing; null only when the base palette cannot be read.
OverlayAnimationHandler* BuildMatchOverlays(Engine& engine, MatchScene& scene, const AssetDatabase& db, MatchView& view,
                                            Camera& camera);

}  // namespace kx
