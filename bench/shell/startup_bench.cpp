// Start to the main menu, headless and without the authored waits (no intro wait, no
// shortest loading time): the engine, the persistent managers, the login screen, the device
// guest's sign-in from its save file, the background load of the menu and its start-up.
// Baseline in the same run: a bare engine started and run for one frame. Also the headless
// start to the first scene with the content read from the data folder (goal: under 20 ms), and
// the content check apart.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/content_rules.h"
#include "apps/kxgame/game_app.h"
#include "bench/ratio_reporter.h"
#include "engine/core/log.h"
#include "game/core/save_record.h"
#include "game/shell/main_menu.h"
#include "game/shell/start_loading.h"

namespace {

namespace fs = std::filesystem;

kx::AssetDatabase& Content() {
  static kx::AssetDatabase* db = [] {
    auto* d = new kx::AssetDatabase(KX_DATA_DIR);
    kx::RegisterGameAssetTypes(*d);
    d->LoadAll();
    kx::AssetDatabase::SetCurrent(d);
    return d;
  }();
  return *db;
}

// The start-up's log lines, dropped after every start (they would flood the table).
kx::LogCapture* g_quiet = nullptr;

const fs::path& Folder() {
  static const fs::path f = fs::temp_directory_path() / ("kx_bench_startup_" + std::to_string(getpid()));
  return f;
}

// One start of a returning guest; false when the menu was not reached.
bool StartToMainMenu() {
  kx::GameAppConfig c;
  c.skipAuthoredWaits = true;
  c.storage.data_folder = Folder();
  std::string error;
  auto app = kx::GameApp::Create(Content(), c, &error);
  if (!app) return false;
  bool asked = false;
  // The sign-in's answers come from the embedded service's worker: frames run until the menu
  // is up, within a wall-clock limit.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < limit) {
    app->engine().RunFrame();
    kx::StartLoading* login = kx::StartLoading::instance();
    if (!asked && login && login->_authPanel && login->_authPanel->activeInHierarchy()) {
      asked = true;
      login->PlayAsGuestConfirm();
    }
    if (kx::MainMenuUIManager* menu = kx::MainMenuUIManager::instance(); menu && menu->isInit) {
      app.reset();
      kx::GameSave::current.reset();
      kx::GameSave::currentLocal.reset();
      kx::LocalSaveData::current.reset();
      if (g_quiet) g_quiet->Clear();
      return true;
    }
  }
  return false;
}

// Headless start to the first scene as kxgame runs it: the content read from the data folder,
// the game's managers made, one frame (the intro scene); nothing loaded before.
bool StartToFirstScene() {
  kx::AssetDatabase db(KX_DATA_DIR);
  kx::RegisterGameAssetTypes(db);
  db.LoadAll();
  kx::AssetDatabase* previous = kx::AssetDatabase::Current();
  kx::AssetDatabase::SetCurrent(&db);
  kx::GameAppConfig c;
  c.storage.data_folder = Folder();
  std::string error;
  bool reached = false;
  if (auto app = kx::GameApp::Create(db, c, &error)) {
    app->engine().RunFrame();
    reached = !app->engine().scenes().activeSceneName().empty();
  }
  kx::GameSave::current.reset();
  kx::GameSave::currentLocal.reset();
  kx::LocalSaveData::current.reset();
  kx::AssetDatabase::SetCurrent(previous);
  if (g_quiet) g_quiet->Clear();
  return reached;
}

// The content check of `kxgame --check-content`, from reading the folder to the last rule.
void ContentCheck() {
  kx::AssetDatabase db(KX_DATA_DIR);
  kx::RegisterGameAssetTypes(db);
  std::ostringstream report;
  kx::RunGameContentCheck(db, report);
  benchmark::DoNotOptimize(report);
}

void BareEngineStart() {
  kx::Engine engine;
  engine.CreateObject("Scene Root");
  engine.RunFrame();
  benchmark::ClobberMemory();
}

void BM_StartToMainMenu(benchmark::State& state) {
  for (auto _ : state)
    if (!StartToMainMenu()) state.SkipWithError("the main menu was not reached");
}
BENCHMARK(BM_StartToMainMenu)->Unit(benchmark::kMillisecond);

void BM_StartToFirstScene(benchmark::State& state) {
  for (auto _ : state)
    if (!StartToFirstScene()) state.SkipWithError("no scene was reached");
}
BENCHMARK(BM_StartToFirstScene)->Unit(benchmark::kMillisecond);

void BM_LoadContent(benchmark::State& state) {
  for (auto _ : state) {
    kx::AssetDatabase db(KX_DATA_DIR);
    kx::RegisterGameAssetTypes(db);
    benchmark::DoNotOptimize(db.LoadAll());
  }
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMillisecond);

void BM_ContentCheck(benchmark::State& state) {
  for (auto _ : state) ContentCheck();
}
BENCHMARK(BM_ContentCheck)->Unit(benchmark::kMillisecond);

void BM_BareEngineStart(benchmark::State& state) {
  for (auto _ : state) BareEngineStart();
}
BENCHMARK(BM_BareEngineStart)->Unit(benchmark::kMicrosecond);

/// Prints the median of 21 runs of `f` and their spread (the middle half and the extremes);
/// `goalMs` > 0 adds the goal line.
void PrintTimes(const char* label, const std::function<void()>& f, double goalMs) {
  std::vector<double> ms;
  for (int i = 0; i < 21; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%s: median %.1f ms, middle half %.1f-%.1f ms, all %.1f-%.1f ms", label, ms[10], ms[5], ms[15],
              ms.front(), ms.back());
  if (goalMs > 0) std::printf(" (goal < %.0f ms): %s", goalMs, ms[10] < goalMs ? "met" : "NOT met");
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  kx::LogCapture quiet;
  g_quiet = &quiet;
  Content();
  StartToMainMenu();  // the guest's save file exists from here on
  // The goal lines first, while the data folder holds only the guest's save.
  PrintTimes(
      "start to first scene", [] { StartToFirstScene(); }, 20);
  PrintTimes("content check (separate)", ContentCheck, 0);
  // A returning player's start to the main menu within a tenth of a second: no wait a person
  // would notice.
  PrintTimes(
      "start to main menu", [] { StartToMainMenu(); }, 100);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("start to main menu / bare engine start = %.0f (paired)\n",
              kx::bench::PairedRatio([] { StartToMainMenu(); }, BareEngineStart, 21, 1));
  benchmark::Shutdown();
  fs::remove_all(Folder());
  return 0;
}
