// Cost of one 1920x1080 match frame as the game draws it, next to a plain copy of the same
// frame. The match is built the way the game builds it (MatchScene + MatchView from the
// authored content), played headless until all 22 players stand on the field and the
// play-select panel is up, then the frame is drawn over and over: the field, 22 players
// recoloured by the two palette managers, the ribbon, the play-select panel and texts.
// Goal: at most 1.5 times the copy on one thread; under one copy drawn in four bands at once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "engine/anim/anim_assets.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "game/core/content_check.h"
#include "game/match/match_host.h"
#include "game/match/match_scene.h"
#include "game/match/state_library.h"
#include "game/match/state_manager.h"
#include "game/palette/palette_swapper.h"
#include "game/present/match_view.h"
#include "game/present/ui_manager.h"

namespace {

struct MatchFrame {
  kx::AssetDatabase db{KX_DATA_DIR};
  kx::Team local, opponent;
  kx::GameConfiguration config;
  kx::LocalMatchHost host;
  kx::Engine engine;
  std::unique_ptr<kx::MatchScene> scene;
  std::unique_ptr<kx::MatchView> view;
  kx::Renderer2D* renderer = nullptr;
  std::string what;  // what the measured frame shows

  explicit MatchFrame(bool playSelect) {
    kx::RegisterCoreAssetTypes(db);
    kx::RegisterPlayerStateTypes(db);
    kx::RegisterPaletteTypes(db);
    kx::RegisterAnimAssets(db);  // the players' animator
    db.LoadAll();
    kx::AssetDatabase::SetCurrent(&db);
    std::vector<kx::Team*> teams = db.All<kx::Team>();
    kx::GameConfiguration* rules = db.Get<kx::GameConfiguration>("Default Game Config");
    if (teams.size() < 2 || !rules) throw std::runtime_error("content without two teams or the default rules");
    local = *teams[0];
    opponent = *teams[1];
    local.controller = kx::Controller::Player1;
    opponent.controller = kx::Controller::AI;
    config = *rules;
    host.rules = &config;
    host.playerTeam = &local;
    host.opponentTeam = &opponent;
    kx::MatchSceneConfig sc;
    sc.host = &host;
    sc.assets = &db;
    std::string error;
    scene = kx::MatchScene::Build(engine, sc, &error);
    if (scene) view = kx::MatchView::Build(engine, *scene, db, &error);
    if (!view) throw std::runtime_error(error);
    renderer = &kx::Renderer2D::Of(engine);
    engine.RunFrame();
    scene->referee->StartTeamIntro();
    view->BindTeams();
    // Nobody presses anything: the match waits in the first play selection with the panel up.
    renderer->SetAutoRender(false);
    // Without `playSelect`, the selection times out and the frame is taken 2 s into the play.
    bool panel = false, seenPanel = false;
    kx::Input& keys = scene->input();
    for (int i = 0; i < 6000; ++i) {
      // The local side's kickoff waits for a kick: the action key is tapped until the first
      // play selection comes up.
      if (!seenPanel) keys.SetKey(kx::Key::Space, i % 20 < 10);
      else keys.ReleaseAll();
      engine.RunFrame();
      const std::size_t onField = engine.FindObjectsOfType<kx::StateManager>().size();
      kx::GameObject* o = view->ui->offensePlaySelectOverlay.Get();
      kx::GameObject* d = view->ui->defensePlaySelectOverlay.Get();
      panel = (o && o->activeInHierarchy()) || (d && d->activeInHierarchy());
      seenPanel = seenPanel || (panel && onField >= 22);
      if (seenPanel && panel == playSelect) break;
    }
    keys.ReleaseAll();
    for (int i = 0; i < (playSelect ? 30 : 100); ++i) engine.RunFrame();  // camera settles, players move
    kx::GameObject* o = view->ui->offensePlaySelectOverlay.Get();
    kx::GameObject* d = view->ui->defensePlaySelectOverlay.Get();
    panel = (o && o->activeInHierarchy()) || (d && d->activeInHierarchy());
    renderer->SetAutoRender(true);
    renderer->Render();
    what = std::to_string(engine.FindObjectsOfType<kx::StateManager>().size()) + " players, " +
           std::to_string(renderer->LastDrawn().size()) + " sprites, play-select panel " + (panel ? "up" : "down");
  }
  ~MatchFrame() { kx::AssetDatabase::SetCurrent(nullptr); }
};

// One match at a time (the match's managers are single instances: a second copy would stand
// down), kept while the same kind is asked for again.
std::unique_ptr<MatchFrame> current;
bool currentKind = false;
MatchFrame& Frame(bool playSelect) {
  if (!current || currentKind != playSelect) {
    current.reset();
    current = std::make_unique<MatchFrame>(playSelect);
    currentKind = playSelect;
  }
  return *current;
}

// One frame drawn in `bands` bands (1: on this thread alone).
void Draw(MatchFrame& frame, int bands) {
  frame.renderer->SetBands(bands);
  frame.renderer->Render();
  benchmark::DoNotOptimize(frame.renderer->Frame().Pixels().data());
  benchmark::ClobberMemory();
}

void Measure(benchmark::State& state, bool playSelect, int bands) {
  MatchFrame& frame = Frame(playSelect);
  state.SetLabel(frame.what + ", " + std::to_string(bands) + (bands == 1 ? " band" : " bands"));
  for (auto _ : state) Draw(frame, bands);
}

constexpr int kBands = 4;

void BM_MatchFrame(benchmark::State& state) { Measure(state, true, 1); }
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMillisecond);

void BM_MatchFrameBands(benchmark::State& state) { Measure(state, true, kBands); }
BENCHMARK(BM_MatchFrameBands)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchFrameInPlay(benchmark::State& state) { Measure(state, false, 1); }
BENCHMARK(BM_MatchFrameInPlay)->Unit(benchmark::kMillisecond);

void BM_MatchFrameInPlayBands(benchmark::State& state) { Measure(state, false, kBands); }
BENCHMARK(BM_MatchFrameInPlayBands)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyFrame(benchmark::State& state) { kx::bench::CopyFrame(state, kx::kMatchWidth, kx::kMatchHeight); }
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  kx::bench::FrameCopy copy(kx::kMatchWidth, kx::kMatchHeight);
  const int rc = kx::bench::RunWithRatios(
      argc, argv, std::ref(copy),
      {{"match frame (in play) / copy", [] { Draw(Frame(false), 1); }, 1.5},
       {"match frame (in play, 4 bands) / copy", [] { Draw(Frame(false), kBands); }, 1.0},
       {"match frame (play select) / copy", [] { Draw(Frame(true), 1); }, 1.5},
       {"match frame (play select, 4 bands) / copy", [] { Draw(Frame(true), kBands); }, 1.0}});
  current.reset();
  return rc;
}
