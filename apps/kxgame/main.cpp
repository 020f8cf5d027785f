// The game executable: the whole game from the intro in a window, or headless.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/game_app.h"
#include "apps/kxgame/options.h"
#include "apps/kxgame/quick_play.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "apps/kxgame/content_rules.h"
#include "game/match/headless_match.h"

namespace {

// Headless guest run: frames (0.02 s each) after which it is abandoned.
constexpr std::int64_t kGuestRunFrames = 3'000'000;

// A variable that is set but empty counts as no display.
bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

// Exit codes: 2 for bad options, 1 for a failed run or an unusable data folder, 0 otherwise; quick
// play and the content check return their own result.
int main(int argc, char** argv) {
  kx::Options options;
  std::string error;
  if (!kx::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "kxgame: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(kx::OptionsHelp().c_str(), stdout);
    return 0;
  }
  if (options.renderBands > 0) kx::Renderer2D::SetDefaultBands(options.renderBands);

  // KX_DATA_DIR is fixed at build time and serves when no directory is given.
  kx::AssetDatabase db(options.dataDir.empty() ? std::string(KX_DATA_DIR) : options.dataDir);
  kx::RegisterGameAssetTypes(db);
  // The check loads the assets itself, so it runs before LoadAll.
  if (options.checkContent) return kx::RunGameContentCheck(db, std::cout);
  kx::LoadReport report = db.LoadAll();
  // Content errors are logged but do not stop the run.
  for (const auto& e : report.errors) kx::LogError("KX: content: " + e.ToString());
  // The database is a local of main, so every return below this line first sets the current one
  // back to null.
  kx::AssetDatabase::SetCurrent(&db);

  if (options.simulate) {
    if (!options.headless) kx::LogWarning("KX: --simulate always runs headless");
    int failures = 0;
    kx::SimulationSummary summary;
    for (int g = 0; g < options.games; ++g) {
      kx::HeadlessMatchOptions match;
      // Each match gets its own seed: seed 5 with 3 games plays seeds 5, 6 and 7, so one match can
      // be replayed alone by its printed seed.
      match.seed = options.seed + static_cast<std::uint64_t>(g);
      const kx::MatchResult r = kx::RunHeadlessMatch(db, match);
      std::printf("match %d (seed %llu)\n%s\n", g + 1, static_cast<unsigned long long>(match.seed),
                  kx::FormatBoxScore(r).c_str());
      // Adds 1 for a match that did not finish; one such match makes the exit code 1.
      failures += !r.finished;
      summary.Add(r);
    }
    std::fputs(summary.Format().c_str(), stdout);
    kx::AssetDatabase::SetCurrent(nullptr);
    return failures == 0 ? 0 : 1;
  }

  std::unique_ptr<kx::Window> window;
  if (!options.headless && DisplayAvailable()) {
    kx::WindowDef def;
    window = kx::CreateSdlWindow(def, &error);
    // A failed window is not fatal: window stays null and the code below treats the run as
    // headless.
    if (!window) kx::LogWarning("KX: no window (" + error + "); running headless");
  }
  if (options.quickPlay) {
    // A window passes on whether a seed was given; headless takes the seed as it is, so the
    // default repeats the same match.
    const std::uint64_t seed = window ? kx::QuickPlaySeed(options.seedGiven, options.seed) : options.seed;
    const int rc = kx::RunQuickPlay(db, window.get(), seed, options.frames, std::cout);
    kx::AssetDatabase::SetCurrent(nullptr);
    return rc;
  }

  // The whole game from the intro. Without a display nobody can click: the run signs in as
  // the device guest, plays one quick-play match with the autopilot, prints its box score and
  // rewards, and ends back in the main menu.
  kx::GameAppConfig config;
  config.window = window.get();
  config.seed = options.seed;
  // Tied to the missing window, not to --headless, so it also covers a run without a display.
  config.autopilot = window == nullptr;
  config.report = &std::cout;
  config.backendServer = options.backendServer;
  config.gamesAccount = options.gamesAccount;
  config.realtimeServer = options.realtimeServer;
  auto app = kx::GameApp::Create(db, config, &error);
  if (!app) {
    std::fprintf(stderr, "kxgame: the data folder cannot be used: %s\n", error.c_str());
    kx::AssetDatabase::SetCurrent(nullptr);
    return 1;
  }
  int rc = 0;
  // A frame count takes precedence over both other modes, so a headless run with --frames does not
  // do the guest sign-in.
  if (options.frames >= 0) {
    app->engine().Run(options.frames);
  } else if (window) {
    app->engine().Run();
  } else {
    // The limit of 3,000,000 frames at 0.02 s each is 60,000 s of game time.
    rc = app->RunGuestQuickPlay(kGuestRunFrames);
  }
  // Copied before the reset, because the scene name comes from the engine, which goes with the
  // app.
  const std::string reached = app->engine().scenes().activeSceneName();
  // The app refers to the database, so it is destroyed while that is still the current one.
  app.reset();
  kx::AssetDatabase::SetCurrent(nullptr);
  std::printf("scene reached: %s\n", reached.c_str());
  return rc;
}
