// The effects manager's effects from data: weather started and stopped by the referee's index
// and drawn over the frame, reward bursts that end by themselves, power-up trails under a
// player that remove themselves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/match/state_manager.h"
#include "game/present/particle_effect.h"
#include "tests/game/present/audio/audio_fixture.h"

namespace kx {
namespace {

// A world with just the effects, a small black screen and a camera. The database is declared
// before the engine, so it is destroyed after it and the assets outlive the objects using them.
struct EffectsWorld {
  AssetDatabase db{KX_DATA_DIR};
  LoadReport report;
  Engine engine;
  FXManager* fx = nullptr;
  EffectsWorld() {
    RegisterEffectAssets(db);
    std::vector<std::string> files = testing::FilesUnder(db.root(), "fx");
    for (const std::string& f : testing::FilesUnder(db.root(), "core/icons"))
      if (f.find("global_sprites") == std::string::npos) files.push_back(f);  // the icons the bursts draw
    report = db.LoadFiles(files);
    Renderer2D::Of(engine).SetResolution(320, 180);
    // Lit() takes any pixel that is not black for part of an effect, so the background must be
    // pure black.
    engine.CreateObject("Camera")->AddComponent<Camera>()->backgroundColor = Color::Black();
    std::string error;
    fx = BuildFXManager(*engine.CreateObject("Effects"), db, &error);
    // A constructor cannot use the fatal ASSERT macros, which return from the function. Tests
    // therefore check fx themselves before using it.
    EXPECT_TRUE(fx) << error;
  }
  /// Pixels of the last frame that are not the black background.
  int Lit() {
    // Every call moves the world on by one frame, so measuring also ages the effects. Alpha is
    // ignored: a pixel counts when its red, green or blue is not zero.
    engine.RunFrame();
    const FrameBuffer& f = Renderer2D::Of(engine).Frame();
    int lit = 0;
    for (int y = 0; y < f.Height(); ++y)
      for (int x = 0; x < f.Width(); ++x) {
        const Color32 c = f.At(x, y);
        lit += (c.r | c.g | c.b) != 0;
      }
    return lit;
  }
};

// Gives null both for an empty handle and for an object without the component, so callers can test
// the result once.
ParticleEffect* EffectOf(const Handle<GameObject>& o) { return o ? o->GetComponent<ParticleEffect>() : nullptr; }

// Takes each weather through start, a long run and stop before the next begins. The dark screen at
// the end of each round ensures the next count sees one effect alone.
TEST(EffectsTest, WeatherStartsAndStopsByTheRefereesIndex) {
  EffectsWorld w;
  ASSERT_TRUE(w.report.ok()) << w.report.ToString();
  ASSERT_TRUE(w.fx);
  ASSERT_EQ(w.fx->gameEffects.size(), 4u);  // rain, snow, heavy rain, heavy snow
  EXPECT_EQ(w.Lit(), 0);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(w.fx->StartWeatherEffect(i)) << i;
    ParticleEffect* e = EffectOf(w.fx->gameEffects[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(e && e->isActiveAndEnabled()) << i;
    EXPECT_EQ(e->ParticleCount(), e->def.count) << i;
    EXPECT_GT(w.Lit(), 0) << i;
    // Weather never thins out: particles wrap round the screen.
    w.engine.RunFrames(200);
    EXPECT_EQ(e->ParticleCount(), e->def.count) << i;
    w.fx->StopWeatherEffect(i);
    EXPECT_FALSE(e->gameObject()->activeSelf()) << i;
    EXPECT_EQ(w.Lit(), 0) << i;
  }
  // Covers below the range, the first index past the four effects, and far outside it.
  for (int bad : {-1, 4, 999}) EXPECT_FALSE(w.fx->StartWeatherEffect(bad)) << bad;
  w.fx->StopWeatherEffect(999);  // nothing to stop, nothing breaks
  EXPECT_EQ(w.Lit(), 0);
}

TEST(EffectsTest, ARewardBurstDrawsItsIconsAndEndsByItself) {
  EffectsWorld w;
  ASSERT_TRUE(w.fx);
  ParticleEffect* diamonds = EffectOf(w.fx->daimondRewardFX);
  ASSERT_TRUE(diamonds);
  EXPECT_TRUE(diamonds->texture);
  w.fx->PlayDiamondRewardEffect();
  EXPECT_TRUE(diamonds->isActiveAndEnabled());
  EXPECT_GT(w.Lit(), 0);
  // Turns the lifetime into frames of 0.02 s: 1.5 s gives 75, plus 5 to spare, so 80. The spare
  // frames cover the fraction lost in the cast and the frame in which the burst switches itself
  // off.
  w.engine.RunFrames(static_cast<std::int64_t>(diamonds->def.lifetime / 0.02f) + 5);
  EXPECT_FALSE(diamonds->gameObject()->activeSelf());
  EXPECT_EQ(w.Lit(), 0);
  // Playing it again starts it afresh.
  w.fx->PlayDiamondRewardEffect();
  // Checked before another frame runs, so playing the burst again must refill it to its full count
  // at once.
  EXPECT_EQ(diamonds->ParticleCount(), diamonds->def.count);
}

TEST(EffectsTest, APowerUpTrailPlaysUnderThePlayerAndRemovesItself) {
  EffectsWorld w;
  ASSERT_TRUE(w.fx);
  MatchContext context;
  GameObject* player = w.engine.CreateObject("RB");
  auto* sm = player->AddComponent<StateManager>(context);
  w.fx->SpawnSpeedBoost(*sm);
  w.fx->SpawnPlowTruck(*sm);
  std::vector<ParticleEffect*> trails = player->GetComponentsInChildren<ParticleEffect>();
  // Has to be fatal, since the lines below index both entries.
  ASSERT_EQ(trails.size(), 2u);
  EXPECT_GT(w.Lit(), 0);
  EXPECT_GT(trails[0]->ParticleCount(), 0);
  // Worked out before the frames run, because the trails remove themselves and these pointers must
  // not be used afterwards. A particle born at the end of the duration still has its lifetime
  // ahead: 2 s and 0.5 s make 2.5 s, or 125 frames plus 5.
  const float longest = std::max(trails[0]->def.duration + trails[0]->def.lifetime,
                                 trails[1]->def.duration + trails[1]->def.lifetime);
  w.engine.RunFrames(static_cast<std::int64_t>(longest / 0.02f) + 5);
  EXPECT_TRUE(player->GetComponentsInChildren<ParticleEffect>().empty());
  EXPECT_EQ(w.Lit(), 0);
  // The templates stay for the next power-up.
  EXPECT_TRUE(EffectOf(w.fx->speedBoostSFX));
}

// Writes one effect and one table per case, loads them, and expects an error naming the right file
// and field. The first case breaks nothing and proves that the starting content is accepted.
TEST(EffectsTest, ABrokenEffectNamesItsFileAndField) {
  const auto root = std::filesystem::temp_directory_path() / ("kx_effects_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "fx");
  const nlohmann::json goodEffect = {{"type", "ParticleEffect"}, {"name", "Rain"}, {"emit", "fall"}, {"count", 10}};
  nlohmann::json goodTable = {{"type", "FXManagerEffects"}, {"name", "FX Manager Effects"}, {"gameEffects", {"Rain"}}};
  // Every remaining field points at the same effect, so the table is complete and a case's own
  // change is its only fault.
  for (const char* f : {"expRewardFX", "creditRewardFX", "daimondRewardFX", "snowRewardFX", "RecJuiceRewardFX",
                        "plowTruckSFX", "speedBoostSFX"})
    goodTable[f] = "Rain";
  struct Case {
    const char* what;
    std::function<void(nlohmann::json& effect, nlohmann::json& table)> breakIt;
    const char* file;
    const char* field;
  } cases[] = {
      {"nothing wrong", [](auto&, auto&) {}, "", ""},
      {"unknown emit", [](auto& e, auto&) { e["emit"] = "drizzle"; }, "fx/rain.json", "emit"},
      {"no particles", [](auto& e, auto&) { e["count"] = 0; }, "fx/rain.json", "count"},
      {"speeds reversed",
       [](auto& e, auto&) {
         // Speed is a pair with the lower bound first, so 300 before 100 must be refused.
         e["speed"] = {300, 100};
       },
       "fx/rain.json", "speed"},
      {"burst without a lifetime",
       [](auto& e, auto&) {
         // Needs both edits: the good effect falls and loads with no lifetime given, so a zero
         // lifetime is tested here on a burst, which has to end.
         e["emit"] = "burst";
         e["lifetime"] = 0;
       },
       "fx/rain.json", "lifetime"},
      {"unknown field",
       [](auto& e, auto&) {
         e["colour"] = {1, 1, 1, 1};
       },
       "fx/rain.json", "colour"},
      {"effect left out", [](auto&, auto& t) { t.erase("speedBoostSFX"); }, "fx/fx_manager.json", "speedBoostSFX"},
      {"unknown effect", [](auto&, auto& t) { t["gameEffects"] = {"Rian"}; }, "fx/fx_manager.json", "gameEffects"},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case, so one fault never reaches the next. Both files are rewritten
    // below even when only one was changed.
    nlohmann::json effect = goodEffect, table = goodTable;
    c.breakIt(effect, table);
    std::ofstream(root / "fx/rain.json") << effect.dump();
    std::ofstream(root / "fx/fx_manager.json") << table.dump();
    AssetDatabase db(root);
    RegisterEffectAssets(db);
    const LoadReport report = db.LoadAll();
    // An empty file name marks the case that must load without errors; it has no error to look
    // for, so the search below is skipped.
    if (*c.file == 0) {
      EXPECT_TRUE(report.ok()) << report.ToString();
      continue;
    }
    bool named = false;
    for (const AssetError& e : report.errors) named |= e.file == c.file && e.field.find(c.field) != std::string::npos;
    EXPECT_TRUE(named) << c.what << ": " << report.ToString();
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace kx
