// One player sprite of the authored sheet recoloured for home, away and dark skin, drawn by the
// software renderer and compared with committed images. KX_UPDATE_GOLDEN=1 rewrites them
// (then review them).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/palette/palette_manager.h"
#include "tests/engine/render/golden.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Carries no renderer of its own. Sitting on the sprite's object as an IPlayerSkin is enough for
// the palette manager to bind its dark-skin texture to that sprite.
class DarkPlayer : public Component, public IPlayerSkin {
 public:
  SkinColor PlayerSkin() const override { return SkinColor::Dark; }
};

TexturePtr Load(const std::string& relative) {
  std::string error;
  TexturePtr t = LoadImageFile(fs::path(KX_DATA_DIR) / relative, &error);
  EXPECT_TRUE(t) << relative << ": " << error;
  return t;
}

TEST(PaletteGolden, PlayerSpriteInHomeAwayAndDarkSkin) {
  AssetDatabase data(KX_DATA_DIR);
  RegisterPaletteTypes(data);
  ASSERT_TRUE(data.LoadFiles({"palette/palette_shader_holder.json"}).ok());
  // The swap shaders are found through the current database, so it has to be set before
  // ReloadPalettes runs. It is cleared at the end because data is local to this test.
  AssetDatabase::SetCurrent(&data);
  const TexturePtr base = Load("core/palettes/base_palette.png");
  const TexturePtr sheet = Load("match/player_sheet.png");
  ASSERT_TRUE(base && sheet);
  struct Case {
    const char* golden;
    const char* palette;
    // The dark case reuses the home palette, so any difference between those two images comes from
    // the skin choice alone.
    bool dark;
  } cases[] = {{"player_home", "core/jerseys/capital_city/home_palette.png", false},
               {"player_away", "core/jerseys/capital_city/away_palette.png", false},
               {"player_dark_skin", "core/jerseys/capital_city/home_palette.png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    Engine engine;
    Renderer2D& renderer = Renderer2D::Of(engine);
    // With 2 units of height over 32 rows, the view is 16 px per unit and 24 px, or 1.5 units,
    // wide.
    renderer.SetResolution(24, 32);
    auto* camera = engine.CreateObject("Main Camera")->AddComponent<Camera>();
    camera->orthographicSize = 1.f;  // 16 px per unit: one texel per pixel
    camera->backgroundColor = {0.1f, 0.4f, 0.1f, 1.f};
    GameObject* player = engine.CreateObject("player");
    // The pivot is the middle of the bottom edge. 0.875 x 16 = 14 px below the centre puts that
    // edge 2 px above the frame's bottom, and the 24 px sprite leaves 6 px free on top.
    player->transform().localPosition = {0, -0.875f, 0};
    auto* sprite = player->AddComponent<SpriteRenderer>();
    sprite->sprite = Sprite::Create(
        {.texture = sheet, .rect = {0, 0, 16, 24}, .pivotX = 0.5f, .pivotY = 0.f, .pixelsPerUnit = 16});
    // Must come before ReloadPalettes, which picks the texture for the renderer.
    if (c.dark) player->AddComponent<DarkPlayer>();
    auto* manager = engine.CreateObject("palette")->AddComponent<PaletteManager>();
    manager->basePalette = base;
    manager->targetPalette = Load(c.palette);
    manager->spriteRenders.push_back(sprite);
    manager->ReloadPalettes();
    engine.RunFrame();
    testing::ExpectEveryBandCountMatchesGolden(renderer, fs::path(KX_SOURCE_DIR) / "tests/game/palette/golden", c.golden);
  }
  AssetDatabase::SetCurrent(nullptr);
}

}  // namespace
}  // namespace kx
