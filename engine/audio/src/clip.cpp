/*
 * Turns WAV bytes into interleaved float samples. ParseWav walks the chunks and checks the layout
 * before any sample is read, so Convert can go by offsets without checks of its own. DecodeWav
 * converts at once; OpenWavFile stores the bytes and layout in the clip's pending_, and the first
 * Decoded call converts them and frees the bytes. Failures return null, with the reason in the
 * caller's string if one was given.
 */
#include "engine/audio/clip.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kx {
namespace {

// Builds the little-endian value byte by byte, so neither the host's byte order nor the pointer's
// alignment matters.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

AudioClipPtr Fail(std::string* error, const std::string& name, const std::string& why) {
  if (error) *error = name + ": " + why;
  return nullptr;
}

float Sample(const std::uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::uint32_t u = U32(p);
    std::memcpy(&f, &u, sizeof f);
    // Only NaN differs from itself; it becomes silence, and other values are clamped to -1..1.
    return f != f ? 0.f : (f < -1.f ? -1.f : (f > 1.f ? 1.f : f));
  }
  switch (bits) {
    // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about 0.992.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.f;
    case 16: return static_cast<std::int16_t>(U16(p)) / 32768.f;
    case 24: {
      // The three bytes go in the top of the word so their sign bit becomes bit 31, and the shift
      // down extends it: FF FF FF becomes -1, not 16777215.
      std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                                                 static_cast<std::uint32_t>(p[2]) << 24);
      return static_cast<float>(v >> 8) / 8388608.f;
    }
    default: return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(p))) / 2147483648.0);
  }
}

// The format of a RIFF/WAVE file, checked; null with the reason in `why`.
struct WavFormat {
  int channels = 0, bits = 0;
  std::uint32_t rate = 0;
  bool isFloat = false;
  std::size_t dataOffset = 0, frames = 0;
};

bool ParseWav(std::span<const std::uint8_t> bytes, WavFormat* out, std::string* why) {
  const std::uint8_t* d = bytes.data();
  const std::size_t n = bytes.size();
  // The length test comes first, so the comparisons stay inside the buffer.
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
    return *why = "not a RIFF/WAVE file", false;

  bool haveFormat = false;
  int format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;

  std::size_t pos = 12;
  while (pos + 8 <= n) {
    const std::uint8_t* chunk = d + pos;
    const std::size_t size = U32(chunk + 4);
    // Cannot wrap, as the loop condition leaves at least 8 bytes; comparing sizes also avoids an
    // overflowing sum.
    const std::size_t left = n - pos - 8;
    if (size > left) return *why = "chunk length runs past the end of the file", false;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // 16 bytes reach the end of the bit depth, the last field read from a plain format chunk.
      if (size < 16) return *why = "format chunk too short", false;
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = U32(chunk + 12);
      bits = U16(chunk + 22);
      if (format == 0xFFFE && size >= 40) format = U16(chunk + 32);  // extensible: sub-format tag
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Only noted here; the format is applied after the loop, so the two chunks may come in
      // either order.
      data = chunk + 8;
      dataSize = size;
    }
    // A 5-byte chunk moves on by 8 + 5 + 1 = 14. If the final pad byte is absent, the loop just
    // ends.
    pos += 8 + size + (size & 1);  // chunks are padded to even lengths
  }
  if (!haveFormat) return *why = "no format chunk", false;
  if (!data) return *why = "no data chunk", false;
  const bool isFloat = format == 3;
  if (format != 1 && !isFloat) return *why = "unsupported sample format " + std::to_string(format), false;
  if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return *why = "unsupported sample size " + std::to_string(bits), false;
  if (channels < 1 || channels > 2) return *why = "unsupported channel count " + std::to_string(channels), false;
  // The upper limit also keeps the later cast to int in range.
  if (rate == 0 || rate > 384000) return *why = "bad sample rate " + std::to_string(rate), false;

  // Not zero, since bits and channels passed above. The division by it drops a partial last frame:
  // 10 bytes of 16-bit stereo give 2 frames.
  const std::size_t frameBytes = static_cast<std::size_t>(bits / 8) * static_cast<std::size_t>(channels);
  *out = WavFormat{channels, bits, rate, isFloat, static_cast<std::size_t>(data - d), dataSize / frameBytes};
  return true;
}

void Convert(const std::uint8_t* data, int bits, bool isFloat, std::vector<float>& samples) {
  // The caller sizes the vector first; its size decides how many samples are read.
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = Sample(data + i * static_cast<std::size_t>(bits / 8), bits, isFloat);
}

// The whole file in one read; false when it cannot be read.
bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  // Opened at the end so that tellg gives the file size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

}  // namespace

const std::vector<float>& AudioClip::Decoded() const {
  if (pending_) {
    // Threads that arrive during the first decode wait here, then return the filled samples.
    std::call_once(pending_->once, [this] {
      auto& self = const_cast<AudioClip&>(*this);  // the samples are filled once, before any reader sees them
      self.samples.resize(pending_->frames * static_cast<std::size_t>(channels));
      Convert(pending_->bytes.data() + pending_->dataOffset, pending_->bits, pending_->isFloat, self.samples);
      // Frees only the file bytes; pending_ itself stays, because Frames still reads its count.
      self.pending_->bytes = {};
      // Set last, so IsDecoded does not turn true before the samples are filled.
      pending_->done = true;
    });
  }
  return samples;
}

bool AudioClip::IsDecoded() const { return !pending_ || pending_->done; }

AudioClipPtr DecodeWav(std::span<const std::uint8_t> bytes, std::string name, std::string* error) {
  WavFormat f;
  std::string why;
  if (!ParseWav(bytes, &f, &why)) return Fail(error, name, why);
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = static_cast<int>(f.rate);
  clip->channels = f.channels;
  clip->samples.resize(f.frames * static_cast<std::size_t>(f.channels));
  Convert(bytes.data() + f.dataOffset, f.bits, f.isFloat, clip->samples);
  return clip;
}

AudioClipPtr LoadWavFile(const std::string& path, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadBytes(path, bytes)) return Fail(error, path, "cannot open");
  std::string why;
  AudioClipPtr clip = DecodeWav(bytes, std::filesystem::path(path).stem().string(), &why);
  if (!clip && error) *error = path + why.substr(why.find(':'));
  return clip;
}

AudioClipPtr OpenWavFile(const std::string& path, std::string* error) {
  auto pending = std::make_unique<AudioClip::Pending>();
  if (!ReadBytes(path, pending->bytes)) return Fail(error, path, "cannot open");
  WavFormat f;
  std::string why;
  if (!ParseWav(pending->bytes, &f, &why)) return Fail(error, path, why);
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::filesystem::path(path).stem().string();
  clip->sampleRate = static_cast<int>(f.rate);
  clip->channels = f.channels;
  pending->dataOffset = f.dataOffset;
  pending->frames = f.frames;
  pending->bits = f.bits;
  pending->isFloat = f.isFloat;
  // samples is still empty at this point; the first Decoded call fills it.
  clip->pending_ = std::move(pending);
  return clip;
}

}  // namespace kx
