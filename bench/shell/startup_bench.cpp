// Start to the main menu, headless and without the authored waits (no intro wait, no
// shortest loading time): the engine, the persistent managers, the login screen, the device
// guest's sign-in from its save file, the background load of the menu and its start-up.
// Baseline in the same run: a bare engine started and run for one frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "apps/kxgame/asset_types.h"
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
  for (int frame = 0; frame < 200; ++frame) {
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

void BM_BareEngineStart(benchmark::State& state) {
  for (auto _ : state) BareEngineStart();
}
BENCHMARK(BM_BareEngineStart)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  kx::LogCapture quiet;
  g_quiet = &quiet;
  Content();
  StartToMainMenu();  // the guest's save file exists from here on
  const int rc = kx::bench::RunWithRatios(argc, argv, BareEngineStart,
                                          {{"start to main menu / bare engine start", [] { StartToMainMenu(); }, 1e9}});
  fs::remove_all(Folder());
  return rc;
}
