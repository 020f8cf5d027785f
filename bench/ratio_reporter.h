#pragma once
// Ratios of a measurement to a baseline measured in the same run.
//
// The Google Benchmark table gives each one's time per iteration. The goal line comes from a
// paired measurement: the two are timed in alternation, a short batch each, many rounds, and
// the median of the per-round ratios is reported, so load from other work on the machine
// (which comes and goes within a run) falls on both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/color.h"

namespace kx::bench {

/// A plain copy of one frame of `width` x `height` texels (the baseline).
class FrameCopy {
 public:
  FrameCopy(int width, int height)
      : a_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kx::Color32{1, 2, 3, 255}), b_(a_.size()) {}
  void operator()() {
    std::memcpy(b_.data(), a_.data(), a_.size() * sizeof(kx::Color32));
    benchmark::DoNotOptimize(b_.data());
    benchmark::ClobberMemory();
  }

 private:
  std::vector<kx::Color32> a_, b_;
};

/// The baseline as a benchmark.
inline void CopyFrame(benchmark::State& state, int width, int height) {
  FrameCopy copy(width, height);
  for (auto _ : state) copy();
}

/// Median over `rounds` of (time of `batch` calls of `measured`) / (time of `batch` calls of
/// `baseline`), the two timed back to back in alternating order, each batch after one untimed
/// call. `all`, when given, receives every round's ratio in ascending order.
inline double PairedRatio(const std::function<void()>& measured, const std::function<void()>& baseline, int rounds = 41,
                          int batch = 10, std::vector<double>* all = nullptr) {
  using Clock = std::chrono::steady_clock;
  auto time = [batch](const std::function<void()>& f) {
    f();  // untimed: its data back in the caches after the other one ran, as in the table
    const auto t0 = Clock::now();
    for (int i = 0; i < batch; ++i) f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  std::vector<double> ratios;
  for (int r = 0; r < rounds; ++r) {
    double m, b;
    if (r % 2 == 0) {
      m = time(measured);
      b = time(baseline);
    } else {
      b = time(baseline);
      m = time(measured);
    }
    if (b > 0) ratios.push_back(m / b);
  }
  if (ratios.empty()) return 0;
  std::sort(ratios.begin(), ratios.end());
  if (all) *all = ratios;
  return ratios[ratios.size() / 2];
}

/// Prints "<label> = ratio (goal <= goal): met / NOT met".
inline void PrintRatio(const char* label, double ratio, double goal) {
  std::printf("%s = %.2f (paired, goal <= %.2f): %s\n", label, ratio, goal, ratio <= goal ? "met" : "NOT met");
}

/// Runs the registered benchmarks (the table), then the paired measurements for the goal lines.
struct RatioGoal {
  const char* label;
  std::function<void()> measured;
  double goal;
};
inline int RunWithRatios(int argc, char** argv, const std::function<void()>& baseline, const std::vector<RatioGoal>& goals) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const RatioGoal& g : goals) {
    std::vector<double> all;
    PrintRatio(g.label, PairedRatio(g.measured, baseline, 41, 10, &all), g.goal);
    if (all.size() >= 4)
      std::printf("  rounds: middle half %.2f-%.2f, all %.2f-%.2f\n", all[all.size() / 4], all[all.size() * 3 / 4],
                  all.front(), all.back());
  }
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, f)) std::printf("load average: %s", line);
    std::fclose(f);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace kx::bench
