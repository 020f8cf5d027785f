#include "engine/audio/clip.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kx {
namespace {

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
    return f != f ? 0.f : (f < -1.f ? -1.f : (f > 1.f ? 1.f : f));
  }
  switch (bits) {
    case 8: return (static_cast<int>(p[0]) - 128) / 128.f;
    case 16: return static_cast<std::int16_t>(U16(p)) / 32768.f;
    case 24: {
      std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                 static_cast<std::uint32_t>(p[1]) << 16 |
                                                 static_cast<std::uint32_t>(p[2]) << 24);
      return static_cast<float>(v >> 8) / 8388608.f;
    }
    default: return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(U32(p))) / 2147483648.0);
  }
}

}  // namespace

AudioClipPtr DecodeWav(std::span<const std::uint8_t> bytes, std::string name, std::string* error) {
  const std::uint8_t* d = bytes.data();
  const std::size_t n = bytes.size();
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
    return Fail(error, name, "not a RIFF/WAVE file");

  bool haveFormat = false;
  int format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;

  std::size_t pos = 12;
  while (pos + 8 <= n) {
    const std::uint8_t* chunk = d + pos;
    const std::size_t size = U32(chunk + 4);
    const std::size_t left = n - pos - 8;
    if (size > left) return Fail(error, name, "chunk length runs past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return Fail(error, name, "format chunk too short");
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = U32(chunk + 12);
      bits = U16(chunk + 22);
      if (format == 0xFFFE && size >= 40) format = U16(chunk + 32);  // extensible: sub-format tag
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = size;
    }
    pos += 8 + size + (size & 1);  // chunks are padded to even lengths
  }
  if (!haveFormat) return Fail(error, name, "no format chunk");
  if (!data) return Fail(error, name, "no data chunk");
  const bool isFloat = format == 3;
  if (format != 1 && !isFloat) return Fail(error, name, "unsupported sample format " + std::to_string(format));
  if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return Fail(error, name, "unsupported sample size " + std::to_string(bits));
  if (channels < 1 || channels > 2) return Fail(error, name, "unsupported channel count " + std::to_string(channels));
  if (rate == 0 || rate > 384000) return Fail(error, name, "bad sample rate " + std::to_string(rate));

  const std::size_t frameBytes = static_cast<std::size_t>(bits / 8) * static_cast<std::size_t>(channels);
  const std::size_t frames = dataSize / frameBytes;
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = static_cast<int>(rate);
  clip->channels = channels;
  clip->samples.resize(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = Sample(data + i * static_cast<std::size_t>(bits / 8), bits, isFloat);
  return clip;
}

AudioClipPtr LoadWavFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path, "cannot open");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  AudioClipPtr clip = DecodeWav(bytes, std::filesystem::path(path).stem().string(), &why);
  if (!clip && error) *error = path + why.substr(why.find(':'));
  return clip;
}

}  // namespace kx
