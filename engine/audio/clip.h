#pragma once
// Audio clips: decoded sample data, and the WAV (RIFF) reader that fills them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace kx {

/// Decoded sound: interleaved float samples in -1..1. A clip read by `OpenWavFile` keeps the
/// file's bytes and decodes them on the first `Decoded()`; one made in memory has `samples`.
struct AudioClip {
  std::string name;
  int sampleRate = 44100;  ///< frames per second, > 0
  int channels = 1;        ///< 1 or 2
  std::vector<float> samples;

  /// The samples, decoded now when the clip was opened from a file (thread-safe; readers of a
  /// clip go through this).
  const std::vector<float>& Decoded() const;
  /// True once the samples are there.
  bool IsDecoded() const;
  /// Sample frames (one sample per channel each).
  std::size_t Frames() const {
    if (pending_) return pending_->frames;
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  /// Length in seconds.
  float Length() const { return sampleRate > 0 ? static_cast<float>(Frames()) / static_cast<float>(sampleRate) : 0.f; }

  /// The undecoded data of an opened file (checked when opened).
  struct Pending {
    std::vector<std::uint8_t> bytes;
    std::size_t dataOffset = 0;
    std::size_t frames = 0;
    int bits = 16;
    bool isFloat = false;
    std::once_flag once;
    std::atomic<bool> done{false};
  };
  std::unique_ptr<Pending> pending_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// Decodes a RIFF/WAVE file held in memory: PCM of 8, 16, 24 or 32 bits or 32-bit float, one
/// or two channels. Every chunk length is checked against the bytes left. Returns null and
/// sets `error` (when given) for anything else.
AudioClipPtr DecodeWav(std::span<const std::uint8_t> bytes, std::string name, std::string* error = nullptr);

/// Reads and decodes a WAV file; the clip is named after the file's stem.
AudioClipPtr LoadWavFile(const std::string& path, std::string* error = nullptr);

/// Reads a WAV file and checks it as `DecodeWav` does; its samples are decoded on first use
/// (`AudioClip::Decoded`), so loading many sounds costs a read each.
AudioClipPtr OpenWavFile(const std::string& path, std::string* error = nullptr);

}  // namespace kx
