// Whole headless matches (default rules, autopilot against the computer) on one core, in
// simulated match seconds per second of the thread's processor time (wall time on a shared
// machine says more about the other work on it). Goal: at least 3000 times real time. The
// content is loaded once and serves every match; the seeds take turns, so each match runs
// after others in the same process (and plays exactly as it would alone). The baseline is the
// same number of frames of an engine with nothing in it. After the table, each match's own
// ratio per seed and over all (KX_MATCH_ROUNDS rounds over the seeds, default 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/kxgame/asset_types.h"
#include "engine/core/engine.h"
#include "game/match/headless_match.h"

namespace {

constexpr std::uint64_t kSeeds = 5;  // seeds 1..5 in turn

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

/// Processor time of this thread, seconds.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// One match of `seed`; false (and the reason on stderr) when it did not finish.
bool PlayOne(std::uint64_t seed, double* gameSeconds, std::int64_t* frames) {
  kx::HeadlessMatchOptions o;
  o.seed = seed;
  o.maxFrames = 100000;
  const kx::MatchResult r = kx::RunHeadlessMatch(Content(), o);
  *gameSeconds = r.gameSeconds;
  *frames = r.frames;
  if (!r.finished)
    std::fprintf(stderr, "seed %llu unfinished: q %d plays %d t %.0f %s %s\n", static_cast<unsigned long long>(seed),
                 r.quarters, r.plays, r.gameSeconds, r.error.c_str(), r.stuck.c_str());
  return r.finished;
}

void BM_FullMatch(benchmark::State& state) {
  double simulated = 0, cpu = 0;
  std::uint64_t turn = 0;
  for (auto _ : state) {
    double seconds = 0;
    std::int64_t frames = 0;
    const double t0 = ThreadSeconds();
    if (!PlayOne(1 + turn++ % kSeeds, &seconds, &frames)) state.SkipWithError("match did not finish");
    cpu += ThreadSeconds() - t0;
    simulated += seconds;
    g_frames = frames;
  }
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["sim_s_per_cpu_s"] = cpu > 0 ? simulated / cpu : 0;
  state.counters["goal"] = 3000;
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

/// Each match's own ratio (game seconds over the thread's processor seconds), `rounds`
/// rounds over the seeds: per seed and over all, the median and the spread (least, most),
/// printed after the table.
void PrintPerMatchRatios(int rounds) {
  std::vector<double> all;
  std::vector<std::vector<double>> bySeed(kSeeds);
  for (int round = 0; round < rounds; ++round) {
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
      double seconds = 0;
      std::int64_t frames = 0;
      const double t0 = ThreadSeconds();
      if (!PlayOne(seed, &seconds, &frames)) continue;
      const double ratio = seconds / (ThreadSeconds() - t0);
      all.push_back(ratio);
      bySeed[seed - 1].push_back(ratio);
    }
  }
  auto line = [](std::vector<double>& v, const char* what) {
    std::sort(v.begin(), v.end());
    std::printf("%s over %zu matches: median %.0fx real time (min %.0fx, max %.0fx; goal 3000x)\n", what, v.size(),
                v[v.size() / 2], v.front(), v.back());
  };
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    if (bySeed[seed - 1].empty()) continue;
    const std::string what = "seed " + std::to_string(seed) + " ratio";
    line(bySeed[seed - 1], what.c_str());
  }
  if (!all.empty()) line(all, "match ratio");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const char* rounds = std::getenv("KX_MATCH_ROUNDS");  // rounds over the seeds after the table (default 2)
  PrintPerMatchRatios(rounds ? std::max(1, std::atoi(rounds)) : 2);
  return 0;
}
