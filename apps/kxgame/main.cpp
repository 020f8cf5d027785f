// The game executable: runs the scene flow in a window, or headless.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/audio_wiring.h"
#include "apps/kxgame/backend_wiring.h"
#include "apps/kxgame/career_wiring.h"
#include "apps/kxgame/core_wiring.h"
#include "apps/kxgame/device_wiring.h"
#include "apps/kxgame/options.h"
#include "apps/kxgame/quick_play.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/app_services.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/storage/app_storage.h"
#include "engine/ui/ui_system.h"
#include "apps/kxgame/content_rules.h"
#include "game/match/headless_match.h"
#include "game/realtime/threading.h"
#include "game/shell/scene_flow.h"

namespace {

// Headless without --frames: the flow has ended once the scene has not changed for this long.
constexpr double kSettledSeconds = 10.0;

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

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

  kx::AssetDatabase db(options.dataDir.empty() ? std::string(KX_DATA_DIR) : options.dataDir);
  kx::RegisterGameAssetTypes(db);
  if (options.checkContent) return kx::RunGameContentCheck(db, std::cout);
  kx::LoadReport report = db.LoadAll();
  for (const auto& e : report.errors) kx::LogError("KX: content: " + e.ToString());
  kx::AssetDatabase::SetCurrent(&db);

  if (options.simulate) {
    if (!options.headless) kx::LogWarning("KX: --simulate always runs headless");
    int failures = 0;
    kx::SimulationSummary summary;
    for (int g = 0; g < options.games; ++g) {
      kx::HeadlessMatchOptions match;
      match.seed = options.seed + static_cast<std::uint64_t>(g);
      const kx::MatchResult r = kx::RunHeadlessMatch(db.root().string(), &kx::RegisterGameAssetTypes, match);
      std::printf("match %d (seed %llu)\n%s\n", g + 1, static_cast<unsigned long long>(match.seed), kx::FormatBoxScore(r).c_str());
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
    if (!window) kx::LogWarning("KX: no window (" + error + "); running headless");
  }
  if (options.quickPlay) {
    const int rc = kx::RunQuickPlay(db, window.get(), options.seed, options.frames, std::cout);
    kx::AssetDatabase::SetCurrent(nullptr);
    return rc;
  }

  // The player's stored volumes in a window; headless runs keep 0 dB and touch no store
  // (opened before the engine, which reads it until its managers go).
  std::unique_ptr<kx::AppStorage> storage;
  if (window) {
    storage = kx::AppStorage::Open({}, &error);
    if (!storage) kx::LogWarning("KX: stored volumes not read: " + error);
  }
  // Push messages arrive in the data folder's inbox in a window; headless runs have none.
  kx::DeviceServices device(db, storage ? storage->DataFolder() : std::filesystem::path());
  kx::EngineConfig config;
  config.fixedFrameTime = window == nullptr;
  // Headless runs repeat exactly; a person gets different draws every run.
  if (window) config.seed = std::random_device{}();
  kx::Engine engine(config);
  kx::NullAppServices nullServices;
  kx::DesktopAppServices desktopServices;
  kx::AppServices::SetCurrent(window ? static_cast<kx::AppServices*>(&desktopServices) : &nullServices);

  // The interface latches the input each frame and feeds the engine's touch count.
  kx::ui::UiSystem ui(engine, kx::Input::Main());
  if (window) {
    kx::AttachWindow(engine, *window);
    ui.AttachToRenderer(kx::Renderer2D::Of(engine));
  }
  // Sound goes to the SDL audio device in the window; headless it advances silently.
  if (window) kx::AudioSystem::Main().OpenDevice();
  kx::AudioSystem::Main().AttachTo(engine);
  engine.AddHook(kx::FramePhase::EndFrame, [&] {
    if (kx::AppServices::Current().QuitRequested()) engine.Quit();
  });

  kx::ConfigureBackend(engine, options.backendServer, storage.get());

  kx::SceneFlowContent content;
  kx::AddCoreManagers(content, db);
  kx::AddAudioManagers(content, db, storage ? &storage->Prefs() : nullptr);
  kx::AddCareerManagers(content, db);
  device.AttachTo(engine);
  kx::AddDeviceManagers(content, device);
  kx::ConnectDisconnectNotice();
  kx::RegisterSceneFlow(engine, db, content);
  // The realtime main-thread dispatcher makes its object once the first scene is in.
  kx::realtime::InstallThreadDispatcherAtStartup(engine);
  kx::StartSceneFlow(engine);

  if (options.frames >= 0) {
    engine.Run(options.frames);
  } else if (window) {
    engine.Run();
  } else {
    const std::int64_t settledFrames = static_cast<std::int64_t>(kSettledSeconds / config.frameTime);
    std::int64_t lastLoads = -1, sameFor = 0;
    while (!engine.quitRequested() && sameFor < settledFrames) {
      engine.RunFrame();
      const std::int64_t loads = engine.scenes().loadCount();
      sameFor = (loads == lastLoads && !engine.scenes().loadPending()) ? sameFor + 1 : 0;
      lastLoads = loads;
    }
  }
  kx::AudioSystem::Main().CloseDevice();
  kx::AppServices::SetCurrent(nullptr);
  kx::AssetDatabase::SetCurrent(nullptr);
  std::printf("scene reached: %s\n", engine.scenes().activeSceneName().c_str());
  return 0;
}
