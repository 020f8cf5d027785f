// Any bytes as a WAV file: a clip whose samples are all in -1..1, or a refusal, never a crash.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/audio/clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto clip = kx::DecodeWav(std::span<const std::uint8_t>(data, size), "fuzz", &error);
  if (!clip) return 0;
  if (clip->sampleRate <= 0 || (clip->channels != 1 && clip->channels != 2)) std::abort();
  for (float s : clip->samples)
    if (!(s >= -1.0f && s <= 1.0f)) std::abort();
  return 0;
}
