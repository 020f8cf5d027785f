// Cost of one engine frame for a match-sized scene (22 players under 8 groups, 4 components
// each, 40 live routines), next to calling the same Update/FixedUpdate/LateUpdate virtuals
// straight from a list. Goal: the frame costs at most 20 times the plain calls
// (about 3 us on the development machine).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/routine.h"

namespace {

constexpr int kGroups = 8, kPlayersPerGroup = 3, kComponentsPerPlayer = 4, kRoutines = 40;

class Work : public kx::Component {
 public:
  float acc = 0;
  void Step() { acc += transform().localPosition.x * 0.5f + 1.0f; }

 protected:
  void FixedUpdate() override { Step(); }
  void Update() override { Step(); }
  void LateUpdate() override { Step(); }
};

kx::Routine Ticker(float* out) {
  for (;;) {
    *out += 1;
    co_await kx::NextFrame();
  }
}

struct Scene {
  kx::Engine engine{[] {
    kx::EngineConfig c;
    c.clock = std::make_shared<kx::ManualClock>();
    return c;
  }()};
  std::vector<Work*> works;
  float ticks = 0;
  Scene() {
    for (int g = 0; g < kGroups; ++g) {
      kx::GameObject* group = engine.CreateObject("group");
      group->transform().localScale.x = g % 2 ? -1.f : 1.f;
      for (int p = 0; p < kPlayersPerGroup; ++p) {
        kx::GameObject* player = engine.CreateObject("player", group);
        player->transform().localPosition = {static_cast<float>(p), 0};
        for (int c = 0; c < kComponentsPerPlayer; ++c) works.push_back(player->AddComponent<Work>());
      }
    }
    for (int i = 0; i < kRoutines; ++i) works[i % works.size()]->routines().Start("tick", Ticker, &ticks);
    engine.RunFrame();  // Start calls
  }
};

std::map<std::string, double> g_ns;

void BM_EngineFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.engine.RunFrame();
  benchmark::DoNotOptimize(scene.ticks);
  state.counters["ns"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineFrame);

// Baseline: the same three calls per component from a plain list.
void BM_PlainCalls(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    for (Work* w : scene.works) w->Step();
    for (Work* w : scene.works) w->Step();
    for (Work* w : scene.works) w->Step();
    scene.ticks += kRoutines;
  }
  benchmark::DoNotOptimize(scene.ticks);
}
BENCHMARK(BM_PlainCalls);

class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) g_ns[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (g_ns.count("BM_EngineFrame") && g_ns.count("BM_PlainCalls") && g_ns["BM_PlainCalls"] > 0)
    std::printf("engine frame / plain calls: %.1f (goal <= 20)\n", g_ns["BM_EngineFrame"] / g_ns["BM_PlainCalls"]);
  benchmark::Shutdown();
  return 0;
}
