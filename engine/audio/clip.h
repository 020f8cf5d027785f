#pragma once
// Audio clips: decoded sample data, and the WAV (RIFF) reader that fills them.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kx {

/// Decoded sound: interleaved float samples in -1..1.
struct AudioClip {
  std::string name;
  int sampleRate = 44100;  ///< frames per second, > 0
  int channels = 1;        ///< 1 or 2
  std::vector<float> samples;

  /// Sample frames (one sample per channel each).
  std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  /// Length in seconds.
  float Length() const { return sampleRate > 0 ? static_cast<float>(Frames()) / static_cast<float>(sampleRate) : 0.f; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// Decodes a RIFF/WAVE file held in memory: PCM of 8, 16, 24 or 32 bits or 32-bit float, one
/// or two channels. Every chunk length is checked against the bytes left. Returns null and
/// sets `error` (when given) for anything else.
AudioClipPtr DecodeWav(std::span<const std::uint8_t> bytes, std::string name, std::string* error = nullptr);

/// Reads and decodes a WAV file; the clip is named after the file's stem.
AudioClipPtr LoadWavFile(const std::string& path, std::string* error = nullptr);

}  // namespace kx
