// Throughput of the realtime wire code next to a plain copy of the same bytes:
// building typical messages (values written, headers inserted, bytes taken for the
// socket) and cutting a received TCP stream into frames in 4096-byte reads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/realtime/frame_assembler.h"
#include "game/realtime/packet.h"

namespace {

using kx::realtime::FrameAssembler;
using kx::realtime::Packet;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kReadSize = 4096;

// A request of the session's usual shape: id, two texts, numbers, a vector, a flag, a blob.
Bytes BuildMessage(const std::string& text, const Bytes& blob) {
  Packet p;
  p.Write(std::int32_t{7});
  p.Write(text);
  p.Write("user@example.com");
  p.Write(3.5f);
  p.Write(std::int64_t{1234567890123});
  p.Write(kx::realtime::Vector3{1, 2, 3});
  p.Write(true);
  p.Write(static_cast<std::int32_t>(blob.size()));
  p.Write(blob);
  p.SetID(static_cast<std::int32_t>(Packet::ID::CUSTOM));
  p.WriteLength();
  return p.ToArray();
}

const std::string kText(48, 'k');
const Bytes kBlob(256, 0x5A);
const std::size_t kMessageBytes = BuildMessage(kText, kBlob).size();

void BM_PacketEncode(benchmark::State& state) {
  for (auto _ : state) {
    Bytes out = BuildMessage(kText, kBlob);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessageBytes));
}
BENCHMARK(BM_PacketEncode);

// Baseline: one allocation and a copy of a message's worth of bytes.
void BM_PlainCopyMessage(benchmark::State& state) {
  const Bytes source = BuildMessage(kText, kBlob);
  for (auto _ : state) {
    Bytes out(source.size());
    std::memcpy(out.data(), source.data(), source.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessageBytes));
}
BENCHMARK(BM_PlainCopyMessage);

// A stream of frames of `size` bytes each, about 1 MiB in all.
Bytes Stream(std::size_t size) {
  Bytes frame;
  const auto length = static_cast<std::uint32_t>(size - 4);
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  frame.resize(size, 0x11);
  Bytes out;
  while (out.size() + size <= (1u << 20)) out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

void BM_Reassemble(benchmark::State& state) {
  const Bytes stream = Stream(static_cast<std::size_t>(state.range(0)));
  std::size_t frames = 0;
  for (auto _ : state) {
    FrameAssembler assembler;
    for (std::size_t at = 0; at < stream.size(); at += kReadSize)
      assembler.Feed(std::span(stream).subspan(at, std::min(kReadSize, stream.size() - at)),
                     [&](Bytes&& f) { frames += f.size() > 0; });
  }
  benchmark::DoNotOptimize(frames);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_Reassemble)->Arg(64)->Arg(1024)->Arg(65536);

// Baseline: the same stream copied out in 4096-byte reads, one buffer per frame size.
void BM_PlainCopyStream(benchmark::State& state) {
  const Bytes stream = Stream(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Bytes out;
    out.reserve(stream.size());
    for (std::size_t at = 0; at < stream.size(); at += kReadSize) {
      const std::size_t n = std::min(kReadSize, stream.size() - at);
      out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                 stream.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_PlainCopyStream)->Arg(64)->Arg(1024)->Arg(65536);

std::map<std::string, double> g_ns;

class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) g_ns[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
};

void PrintRatio(const std::string& measured, const std::string& baseline) {
  if (g_ns.count(measured) && g_ns.count(baseline) && g_ns[baseline] > 0)
    std::printf("%s / %s: %.1f\n", measured.c_str(), baseline.c_str(), g_ns[measured] / g_ns[baseline]);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatio("BM_PacketEncode", "BM_PlainCopyMessage");
  for (const char* size : {"64", "1024", "65536"})
    PrintRatio(std::string("BM_Reassemble/") + size, std::string("BM_PlainCopyStream/") + size);
  benchmark::Shutdown();
  return 0;
}
