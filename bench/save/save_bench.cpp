// Writing and reading a full save record (24-player roster, quest progress, season) as the
// cloud JSON text and as the device file, each next to a plain copy of the same bytes; the
// write-and-read pairs are the goal figures (under 50 us each).
#include <cstring>

#include <benchmark/benchmark.h>

#include "game/core/save_device_file.h"
#include "game/core/save_json.h"
#include "tests/game/core/save/sample_records.h"

namespace kx {
namespace {

const GameSave& Record() {
  static const GameSave record = test::FullRecord();
  return record;
}
const std::string& JsonText() {
  static const std::string text = GameSaveToJson(Record());
  return text;
}
const std::string& DeviceBytes() {
  static const std::string bytes = EncodeDeviceFile(Record());
  return bytes;
}

void CopyOf(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    std::string copy(bytes.size(), '\0');
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_Json_Write(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GameSaveToJson(Record()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * JsonText().size()));
}
void BM_Json_Read(benchmark::State& state) {
  for (auto _ : state) {
    GameSave s;
    if (!GameSaveFromJson(JsonText(), &s)) state.SkipWithError("cloud text did not read");
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * JsonText().size()));
}
void BM_Json_CopyBaseline(benchmark::State& state) { CopyOf(state, JsonText()); }

void BM_DeviceFile_Write(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(EncodeDeviceFile(Record()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * DeviceBytes().size()));
}
void BM_DeviceFile_Read(benchmark::State& state) {
  for (auto _ : state) {
    GameSave s;
    if (!DecodeDeviceFile(DeviceBytes(), &s)) state.SkipWithError("device file did not read");
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * DeviceBytes().size()));
}
void BM_DeviceFile_CopyBaseline(benchmark::State& state) { CopyOf(state, DeviceBytes()); }

// The goal figures: one record written and read back, each form (goal: under 50 us).
void BM_Json_WriteRead(benchmark::State& state) {
  for (auto _ : state) {
    GameSave s;
    if (!GameSaveFromJson(GameSaveToJson(Record()), &s)) state.SkipWithError("cloud text did not read");
    benchmark::DoNotOptimize(s);
  }
}
void BM_DeviceFile_WriteRead(benchmark::State& state) {
  for (auto _ : state) {
    GameSave s;
    if (!DecodeDeviceFile(EncodeDeviceFile(Record()), &s)) state.SkipWithError("device file did not read");
    benchmark::DoNotOptimize(s);
  }
}

BENCHMARK(BM_Json_WriteRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeviceFile_WriteRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Json_Write);
BENCHMARK(BM_Json_Read);
BENCHMARK(BM_Json_CopyBaseline);
BENCHMARK(BM_DeviceFile_Write);
BENCHMARK(BM_DeviceFile_Read);
BENCHMARK(BM_DeviceFile_CopyBaseline);

}  // namespace
}  // namespace kx

BENCHMARK_MAIN();
