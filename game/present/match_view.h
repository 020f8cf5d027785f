#pragma once
// The match as drawn: the field, every player as a sprite of the authored sheet recoloured by
// his side's palette manager, the balls, the camera rig, and the display (ribbon, clocks,
// play-select panels, box score): the display, cameras, overlays, audio and effects managers
// become the scene's presentation.
#include <memory>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "game/match/match_scene.h"
#include "game/palette/palette_manager.h"
#include "game/present/audio_manager.h"
#include "game/present/camera_manager.h"
#include "game/present/ui_manager.h"

namespace kx {

/// A field player's skin tone, for the palette manager's texture choice.
class PlayerSkinTag : public Component, public IPlayerSkin {
 public:
  SkinColor skin = SkinColor::Light;
  SkinColor PlayerSkin() const override { return skin; }
};

class MatchView {
 public:
  /// Builds the view into `engine` around `scene` and makes its managers (and the running
  /// audio and effects managers) the scene's presentation; the interface reads touches and the
  /// pointer from `uiInput` (a window's input, or a private one when null). Null with `error`
  /// when the art cannot be read.
  static std::unique_ptr<MatchView> Build(Engine& engine, MatchScene& scene, const AssetDatabase& db,
                                          std::string* error, Input* uiInput = nullptr);
  /// Sets both palette managers from the teams the referee drew (home set for the home team,
  /// away set for the away team) and binds every player's sprite. Call once the referee has
  /// set up the teams (after the first frame).
  void BindTeams();

  /// The interface system the display runs in (tests drive it with a UiDriver).
  ui::UiSystem& uiSystem() { return *uiSystem_; }

  PaletteManager* homePalette = nullptr;
  PaletteManager* awayPalette = nullptr;
  UIManager* ui = nullptr;
  CameraManager* cameras = nullptr;
  /// The home team's logo on the field at midfield (empty until BindTeams).
  SpriteRenderer* midfieldLogo = nullptr;

 private:
  Engine* engine_ = nullptr;
  MatchScene* scene_ = nullptr;
  const AssetDatabase* db_ = nullptr;
  TexturePtr base_;
  std::unique_ptr<Input> ownInput_;
  std::unique_ptr<ui::UiSystem> uiSystem_;
};

/// The reference resolution the match is drawn at.
inline constexpr int kMatchWidth = 1920, kMatchHeight = 1080;

}  // namespace kx
