#pragma once
// A console reporter that keeps each benchmark's time per iteration (the least over its
// repetitions: other work on the machine only ever adds time), so a program can print its
// measurement as a ratio to the baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/render/color.h"

namespace kx::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        const double t = r.real_accumulated_time / static_cast<double>(r.iterations);
        auto [it, added] = seconds.emplace(r.run_name.function_name, t);
        if (!added && t < it->second) it->second = t;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  /// Prints "<label> = ratio (goal <= goal): met / NOT met" when both were measured.
  void PrintRatio(const std::string& measured, const std::string& baseline, const char* label, double goal) const {
    const auto m = seconds.find(measured), b = seconds.find(baseline);
    if (m == seconds.end() || b == seconds.end() || b->second <= 0) return;
    const double ratio = m->second / b->second;
    std::printf("%s = %.2f (goal <= %.2f): %s\n", label, ratio, goal, ratio <= goal ? "met" : "NOT met");
  }
  std::map<std::string, double> seconds;
};

/// The baseline: a plain copy of one frame of `width` x `height` texels.
inline void CopyFrame(benchmark::State& state, int width, int height) {
  std::vector<kx::Color32> a(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kx::Color32{1, 2, 3, 255}), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * sizeof(kx::Color32));
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}

/// Runs the registered benchmarks and prints measured / baseline against the goal.
inline int RunWithRatio(int argc, char** argv, const std::string& measured, const std::string& baseline, const char* label,
                        double goal) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio(measured, baseline, label, goal);
  benchmark::Shutdown();
  return 0;
}

struct RatioGoal {
  std::string measured;
  const char* label;
  double goal;
};

/// As RunWithRatio, for several measurements against one baseline.
inline int RunWithRatios(int argc, char** argv, const std::string& baseline, const std::vector<RatioGoal>& goals) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const RatioGoal& g : goals) reporter.PrintRatio(g.measured, baseline, g.label, g.goal);
  benchmark::Shutdown();
  return 0;
}

}  // namespace kx::bench
