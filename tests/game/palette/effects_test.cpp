// Palette effects on a palette manager's entries: darkening, cycling, blending; the values the
// entries take (within 1/255) and a drawn player sprite against committed images.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "game/palette/palette_effects.h"
#include "tests/engine/render/golden.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Builds a strip one texel high with one colour per cell, so a cell's index is also its x
// position.
TexturePtr Palette(std::vector<Color32> cells) {
  auto t = Texture::Create(static_cast<int>(cells.size()), 1);
  t->SetPixels32(cells);
  t->Apply();
  return t;
}

// Lets expected colours be written as fractions from 0 to 1 and converted to bytes.
Color32 Unit(float r, float g, float b, float a) { return ToColor32({r, g, b, a}); }

// Allows one step of 255 per channel, which absorbs the rounding between fractions and bytes.
void ExpectNear(Color32 got, Color32 want, const char* what) {
  EXPECT_TRUE(testing::Near(got, want, 1))
      << what << ": " << testing::ColorText(got) << " instead of " << testing::ColorText(want);
}

class PaletteEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPaletteTypes(data);
    ASSERT_TRUE(data.LoadFiles({"palette/palette_shader_holder.json"}).ok());
    // The current database is a global pointer. It has to be set before a test creates a palette
    // manager, and TearDown clears it because the database dies with the fixture.
    AssetDatabase::SetCurrent(&data);
  }
  void TearDown() override { AssetDatabase::SetCurrent(nullptr); }
  // A manager whose base colours sit at distinct texels, mapped to `target`.
  PaletteManager* Manager(Engine& engine, std::vector<Color32> target) {
    auto* m = engine.CreateObject("palette")->AddComponent<PaletteManager>();
    std::vector<Color32> base;
    // Red and blue choose an entry's texel in the lookup table and green plays no part. Raising
    // both with the index gives each entry a texel of its own, so writing one target colour does
    // not overwrite another.
    for (std::size_t i = 0; i < target.size(); ++i)
      base.push_back({static_cast<std::uint8_t>(10 + i), 0, static_cast<std::uint8_t>(20 + i), 255});
    m->basePalette = Palette(base);
    m->targetPalette = Palette(target);
    m->LoadTargetPalette();
    return m;
  }
  // Reads the uploaded copy, so a change that was written but not applied would be missed and fail
  // the test. Rows are 256 texels wide: x 10 and z 20 give index 20 * 256 + 10 = 5130.
  static Color32 Entry(const PaletteManager& m, std::size_t i) {
    const ColorPosition& p = m.colorPositions[i];
    return m.storedLut->Uploaded()[static_cast<std::size_t>(p.z) * 256 + static_cast<std::size_t>(p.x)];
  }
  AssetDatabase data{KX_DATA_DIR};
};

TEST_F(PaletteEffectsTest, BrightnessDarkensEachCallLimitedToTheOpenRangeAlphaKept) {
  // A call subtracts contrast / 255 from each colour channel: 50 takes off about 0.196, so white
  // goes to 0.804 and then 0.608. Grey at 0.1 would fall below zero and stops at 0.01, while
  // contrast 0 still pulls white down to 0.99.
  struct Case {
    const char* what;
    float contrast;
    Color32 start;
    std::vector<Color32> afterCalls;
  } cases[] = {
      {"white, contrast 50, twice", 50, {255, 255, 255, 255}, {Unit(0.804f, 0.804f, 0.804f, 1), Unit(0.608f, 0.608f, 0.608f, 1)}},
      {"dark grey, half alpha: limited at 0.01", 50, Unit(0.1f, 0.1f, 0.1f, 0.5f), {Unit(0.01f, 0.01f, 0.01f, 0.5f)}},
      {"contrast 0 still limits to 0.99", 0, {255, 255, 255, 255}, {Unit(0.99f, 0.99f, 0.99f, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    PaletteManager* m = Manager(engine, {c.start});
    auto* effect = engine.CreateObject("brightness")->AddComponent<PaletteBrightness>();
    effect->contrast = c.contrast;
    effect->paletteManager = m;
    // Remembered so the end of the loop can show that the table for dark skin was left as it was.
    const Color32 darkBefore = m->darkSkinLUT->GetPixel32(m->colorPositions[0].x, m->colorPositions[0].z);
    // Calls add up, because each one starts from the entry the previous one stored.
    for (Color32 want : c.afterCalls) {
      effect->SetBrightness();
      ExpectNear(Entry(*m, 0), want, "entry");
    }
    EXPECT_EQ(m->darkSkinLUT->GetPixel32(m->colorPositions[0].x, m->colorPositions[0].z), darkBefore);  // only storedLut
  }
}

TEST_F(PaletteEffectsTest, BrightnessDarkensASharedTexelTwiceAndWarnsWithoutManager) {
  Engine engine;
  auto* m = engine.CreateObject("palette")->AddComponent<PaletteManager>();
  m->basePalette = Palette({{10, 1, 20, 255}, {10, 99, 20, 255}});  // one texel, two positions
  m->targetPalette = Palette({{255, 255, 255, 255}, {255, 255, 255, 255}});
  m->LoadTargetPalette();
  auto* effect = engine.CreateObject("brightness")->AddComponent<PaletteBrightness>();
  effect->paletteManager = m;
  effect->SetBrightness();
  // One call darkens once per position, not once per texel: both positions lead here, so white
  // loses 0.196 twice and ends at 0.608 where a texel of its own would show 0.804.
  ExpectNear(Entry(*m, 0), Unit(0.608f, 0.608f, 0.608f, 1), "shared texel");

  LogCapture log;
  auto* orphan = engine.CreateObject("orphan")->AddComponent<PaletteBrightness>();
  // With no manager set, the call logs a warning and returns instead of reaching through a null
  // pointer.
  orphan->SetBrightness();
  EXPECT_TRUE(log.Contains(kNoPaletteManagerWarning));
}

TEST_F(PaletteEffectsTest, CyclingRotatesThePaletteEveryIntervalFromTheFirstFrame) {
  EngineConfig config;
  // Frames of 0.1 s do not divide the 0.25 s interval. The timer is tested before it counts down,
  // so the second step comes on frame 5, which is 0.4 s after the first and not 0.25 s.
  config.frameTime = 0.1;
  Engine engine(config);
  const Color32 A{200, 0, 0, 255}, B{0, 200, 0, 255}, C{0, 0, 200, 255};
  PaletteManager* m = Manager(engine, {A, B, C});
  auto* cycling = engine.CreateObject("cycling")->AddComponent<PaletteCycling>();
  cycling->targetPalette = Palette({A, B, C});
  cycling->cycleSpeed = 0.25f;
  cycling->paletteManager = m;
  const auto entries = [&] { return std::vector<Color32>{Entry(*m, 0), Entry(*m, 1), Entry(*m, 2)}; };
  engine.RunFrame();  // t starts at 0: the first step at once
  // A step moves each colour one entry towards the front and the first one to the back: A, B, C
  // becomes B, C, A.
  EXPECT_EQ(entries(), (std::vector<Color32>{B, C, A}));
  EXPECT_EQ(cycling->targetPalette->GetPixel32(0, 0), A);  // only the copy rotates
  engine.RunFrames(2);                                     // 0.25 -> 0.15 -> 0.05: still counting down
  EXPECT_EQ(entries(), (std::vector<Color32>{B, C, A}));
  engine.RunFrame();  // -0.05
  EXPECT_EQ(entries(), (std::vector<Color32>{B, C, A}));
  engine.RunFrame();  // at or below 0 after the last frame: the second step
  EXPECT_EQ(entries(), (std::vector<Color32>{C, A, B}));
  cycling->isCycling = false;
  // Switching off keeps the colours where they are; it does not restore the starting order.
  engine.RunFrames(10);
  EXPECT_EQ(entries(), (std::vector<Color32>{C, A, B}));
}

TEST_F(PaletteEffectsTest, ShortEffectPalettesAreReportedAndLeaveTheOtherEntries) {
  Engine engine;
  const Color32 A{200, 0, 0, 255}, B{0, 200, 0, 255}, C{0, 0, 200, 255};
  PaletteManager* m = Manager(engine, {A, B, C});
  LogCapture log;
  auto* cycling = engine.CreateObject("cycling")->AddComponent<PaletteCycling>();
  cycling->targetPalette = Palette({{1, 1, 1, 255}, {2, 2, 2, 255}});
  cycling->paletteManager = m;
  engine.RunFrame();
  // The two colours given still rotate among themselves, so 2 comes before 1, and the third entry
  // keeps the colour the manager loaded.
  EXPECT_EQ(Entry(*m, 0), (Color32{2, 2, 2, 255}));
  EXPECT_EQ(Entry(*m, 1), (Color32{1, 1, 1, 255}));
  EXPECT_EQ(Entry(*m, 2), C);
  EXPECT_TRUE(log.Contains("has 2 colours for 3 entries"));

  auto* blend = engine.CreateObject("blend")->AddComponent<PaletteLerper>();
  blend->targetPalette = Palette({{9, 9, 9, 255}});
  // With speed 0 the blend reaches its target in its first run, so the entry can be checked
  // straight after the call without running a frame.
  blend->lerpSpeed = 0;
  blend->paletteManager = m;
  blend->LerpPalette();
  EXPECT_EQ(Entry(*m, 0), (Color32{9, 9, 9, 255}));
  EXPECT_EQ(Entry(*m, 2), C);
  EXPECT_TRUE(log.Contains("has 1 colours for 3 entries"));
}

TEST_F(PaletteEffectsTest, BlendUsesAccumulatedFactorsAndRaisesItsEventAFrameAfterTheGoal) {
  EngineConfig config;
  config.frameTime = 0.1;
  Engine engine(config);
  PaletteManager* m = Manager(engine, {{0, 0, 0, 255}});
  auto* blend = engine.CreateObject("blend")->AddComponent<PaletteLerper>();
  blend->targetPalette = Palette({{255, 255, 255, 255}});
  blend->paletteManager = m;
  int finished = 0;
  std::int64_t finishedFrame = 0;
  // Stores the frame number as well as the count, since the test is about when the event comes and
  // not just that it does.
  blend->onFinishLerping.AddListener([&] {
    ++finished;
    finishedFrame = engine.time().frameCount;
  });
  engine.RunFrame();     // frame 1: the frame time is known from here on
  blend->LerpPalette();  // first run at once: s = 0.2
  // Each run blends from the current entry: 0 -> 0.2 -> 0.52 -> 0.808 -> 0.9616 -> 1.
  const float want[] = {0.2f, 0.52f, 0.808f, 0.9616f, 1.f};
  // The factor grows by 0.2 a run and is applied to what is left: 0.2 + 0.8 * 0.4 = 0.52, then
  // 0.52 + 0.48 * 0.6 = 0.808, then 0.808 + 0.192 * 0.8 = 0.9616, and a factor of 1 lands on the
  // target.
  for (std::size_t k = 0; k < std::size(want); ++k) {
    SCOPED_TRACE(k);
    ExpectNear(Entry(*m, 0), Unit(want[k], want[k], want[k], 1), "entry");
    EXPECT_EQ(finished, 0);
    // Comes after the checks because the first run already happened inside LerpPalette. At k = 4
    // the goal is reached with the event still to come, and this frame raises it.
    engine.RunFrame();
  }
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(finishedFrame, 6);  // the sixth run of the routine
  // More frames show that the routine has ended and does not raise its event again.
  engine.RunFrames(3);
  EXPECT_EQ(finished, 1);

  LogCapture log;
  auto* orphan = engine.CreateObject("orphan")->AddComponent<PaletteLerper>();
  orphan->LerpPalette();
  EXPECT_TRUE(log.Contains(kNoPaletteManagerWarning));
}

// The authored player sprite in the home colours after each effect, drawn by the software
// renderer and compared with committed images within 1/255.
TEST_F(PaletteEffectsTest, DrawnPlayerMatchesGoldenImagesAfterEachEffect) {
  std::string error;
  const TexturePtr base = LoadImageFile(fs::path(KX_DATA_DIR) / "core/palettes/base_palette.png", &error);
  const TexturePtr sheet = LoadImageFile(fs::path(KX_DATA_DIR) / "match/player_sheet.png", &error);
  const TexturePtr home = LoadImageFile(fs::path(KX_DATA_DIR) / "core/jerseys/capital_city/home_palette.png", &error);
  const TexturePtr away = LoadImageFile(fs::path(KX_DATA_DIR) / "core/jerseys/capital_city/away_palette.png", &error);
  ASSERT_TRUE(base && sheet && home && away) << error;
  enum class Effect { Brightness, Cycling, BlendHalfway, BlendDone };
  struct Case {
    const char* golden;
    Effect effect;
    int frames;
  } cases[] = {{"effect_brightness", Effect::Brightness, 1},
               {"effect_cycling_one_step", Effect::Cycling, 1},
               {"effect_blend_halfway", Effect::BlendHalfway, 2},
               {"player_away", Effect::BlendDone, 8}};  // a finished blend: the away colours exactly
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    EngineConfig config;
    config.frameTime = 0.1;
    Engine engine(config);
    Renderer2D& renderer = Renderer2D::Of(engine);
    // The camera shows 2 units over 32 pixels, which is 16 pixels per unit like the sprite, so one
    // sheet pixel covers one screen pixel and the images need no filtering.
    renderer.SetResolution(24, 32);
    auto* camera = engine.CreateObject("Main Camera")->AddComponent<Camera>();
    camera->orthographicSize = 1.f;
    camera->backgroundColor = {0.1f, 0.4f, 0.1f, 1.f};
    GameObject* player = engine.CreateObject("player");
    // The sprite's pivot is at its bottom edge, so the feet stand 0.125 units, or 2 pixels, above
    // the lower border.
    player->transform().localPosition = {0, -0.875f, 0};
    auto* sprite = player->AddComponent<SpriteRenderer>();
    sprite->sprite = Sprite::Create(
        {.texture = sheet, .rect = {0, 0, 16, 24}, .pivotX = 0.5f, .pivotY = 0.f, .pixelsPerUnit = 16});
    auto* manager = engine.CreateObject("palette")->AddComponent<PaletteManager>();
    manager->basePalette = base;
    manager->targetPalette = home;
    manager->spriteRenders.push_back(sprite);
    // Done before the effect is added, so that each effect starts from the home colours.
    manager->ReloadPalettes();
    GameObject* holder = engine.CreateObject("effect");
    switch (c.effect) {
      case Effect::Brightness: {
        auto* e = holder->AddComponent<PaletteBrightness>();
        e->paletteManager = manager;
        // Starts the effect from the engine's own start-up instead of a direct call, so these
        // cases also cover that way in.
        e->onStart = true;
        break;
      }
      case Effect::Cycling: {
        auto* e = holder->AddComponent<PaletteCycling>();
        e->targetPalette = home;
        e->paletteManager = manager;
        break;
      }
      case Effect::BlendHalfway:
      case Effect::BlendDone: {
        auto* e = holder->AddComponent<PaletteLerper>();
        e->targetPalette = away;
        e->paletteManager = manager;
        e->lerpSpeed = 0.5f;
        e->onStart = true;
        break;
      }
    }
    engine.RunFrames(c.frames);
    // The picture is compared for each band count of the software renderer, since splitting the
    // work differently must not change a pixel by more than 1.
    testing::ExpectEveryBandCountMatchesGolden(renderer, fs::path(KX_SOURCE_DIR) / "tests/game/palette/golden", c.golden, 1);
  }
}

}  // namespace
}  // namespace kx
