#pragma once
// A console reporter that keeps each benchmark's time per iteration, so a program can print
// its measurement as a ratio to the baseline measured in the same run.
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
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        seconds[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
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

}  // namespace kx::bench
