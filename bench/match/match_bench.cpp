// A whole headless match (default rules, autopilot against the computer) on one core, in
// simulated match seconds per wall-clock second. Goal: at least 1000 times real time. The
// baseline is the same number of frames of an engine with nothing in it.
#include <benchmark/benchmark.h>

#include "apps/kxgame/asset_types.h"
#include <cstdio>

#include "engine/core/engine.h"
#include "game/match/headless_match.h"

namespace {

kx::AssetDatabase& Content() {
  static kx::AssetDatabase* db = [] {
    auto* d = new kx::AssetDatabase(KX_DATA_DIR);
    kx::RegisterGameAssetTypes(*d);
    d->LoadAll();
    return d;
  }();
  return *db;
}

std::int64_t g_frames = 0;

void BM_FullMatch(benchmark::State& state) {
  kx::AssetDatabase& db = Content();
  double simulated = 0;
  std::uint64_t seed = 1;
  for (auto _ : state) {
    kx::HeadlessMatchOptions o;
    o.seed = seed++;
    o.maxFrames = 100000;
    const kx::MatchResult r = kx::RunHeadlessMatch(db, o);
    if (!r.finished) {
      std::fprintf(stderr, "seed %llu unfinished: q %d plays %d t %.0f longest %.0f %s\n", static_cast<unsigned long long>(o.seed), r.quarters, r.plays, r.gameSeconds, r.longestPlaySeconds, r.stuck.c_str());
      state.SkipWithError("match did not finish");
    }
    simulated += r.gameSeconds;
    g_frames = r.frames;
  }
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["goal"] = 1000;
}
BENCHMARK(BM_FullMatch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_EmptyEngineSameFrames(benchmark::State& state) {
  const std::int64_t frames = g_frames > 0 ? g_frames : 40000;
  double simulated = 0;
  for (auto _ : state) {
    kx::Engine engine;
    engine.RunFrames(frames);
    simulated += engine.time().time;
  }
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmptyEngineSameFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
