/*
 * Builds WAV files byte by byte and checks the three ways to read them: DecodeWav from memory,
 * LoadWavFile from disk, and OpenWavFile, which puts off the decoding. The Wav helper writes a
 * header that agrees with its arguments, even unsupported ones, so a case can break one rule at a
 * time. Samples come out as interleaved floats, and refused input gives an empty result with a
 * reason in the error string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/audio/clip.h"

namespace kx {
namespace {

// WAV fields are little-endian, so the low byte goes first: 16 becomes 10 00 00 00 in hex.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// In the format field 1 means integer PCM and 3 means IEEE float. The data goes in unchanged, so
// the caller supplies bytes that are already little-endian.
std::vector<std::uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<std::uint8_t>& data,
                              bool extraChunk = false) {
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F'};
  Put32(b, 0);  // total size: readers must not trust it
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // Sixteen is the length of the plain format chunk, the six fields that follow.
  Put32(b, 16);
  Put16(b, static_cast<std::uint16_t>(format));
  Put16(b, static_cast<std::uint16_t>(channels));
  Put32(b, static_cast<std::uint32_t>(rate));
  Put32(b, static_cast<std::uint32_t>(rate * channels * bits / 8));
  // Bytes per frame: two channels of 16 bits give 4.
  Put16(b, static_cast<std::uint16_t>(channels * bits / 8));
  Put16(b, static_cast<std::uint16_t>(bits));
  if (extraChunk) {
    b.insert(b.end(), {'L', 'I', 'S', 'T'});
    // The size says 3 but four bytes follow, since RIFF chunks are padded to an even length. A
    // reader that skips just 3 would miss the start of the data chunk.
    Put32(b, 3);
    b.insert(b.end(), {1, 2, 3, 0});  // odd length, padded
  }
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(WavTest, DecodesPcmAndFloatSamples) {
  // 16-bit mono: 0, full negative, half positive; with an odd-length chunk before the data.
  auto clip = DecodeWav(Wav(1, 1, 22050, 16, {0, 0, 0x00, 0x80, 0x00, 0x40}, true), "kick");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name, "kick");
  EXPECT_EQ(clip->sampleRate, 22050);
  ASSERT_EQ(clip->Frames(), 3u);
  EXPECT_EQ(clip->samples[0], 0.f);
  // 0x8000 is -32768, and divided by 32768 it is exactly -1; 0x4000 is 16384, which gives 0.5.
  EXPECT_EQ(clip->samples[1], -1.f);
  EXPECT_EQ(clip->samples[2], 0.5f);

  // 8-bit samples are unsigned around 128, so 128 is silence and 0 is -1. With two channels,
  // samples[2] is the left side of the second frame.
  auto u8 = DecodeWav(Wav(1, 2, 8000, 8, {128, 255, 0, 128}), "u8");
  ASSERT_TRUE(u8);
  EXPECT_EQ(u8->Frames(), 2u);
  EXPECT_EQ(u8->samples[0], 0.f);
  EXPECT_EQ(u8->samples[2], -1.f);

  float f = -0.25f;
  std::vector<std::uint8_t> fdata(4);
  // The bytes are copied in host order, which matches the file format on a little-endian machine.
  std::memcpy(fdata.data(), &f, 4);
  auto fl = DecodeWav(Wav(3, 1, 44100, 32, fdata), "f");
  ASSERT_TRUE(fl);
  EXPECT_EQ(fl->samples[0], -0.25f);

  // The three bytes make 0xC00000, which needs sign extension from 24 bits: -4194304 / 8388608 =
  // -0.5.
  auto s24 = DecodeWav(Wav(1, 1, 44100, 24, {0, 0, 0xC0}), "s24");
  ASSERT_TRUE(s24);
  EXPECT_EQ(s24->samples[0], -0.5f);

  auto partial = DecodeWav(Wav(1, 1, 8000, 16, {1, 0, 2}), "odd");  // half a frame at the end
  ASSERT_TRUE(partial);
  // Three bytes hold one whole 2-byte frame; the odd byte is dropped and is not an error.
  EXPECT_EQ(partial->Frames(), 1u);
}

TEST(WavTest, MalformedFilesAreRefusedWithAReason) {
  auto truncated = Wav(1, 1, 8000, 16, {1, 0, 2, 0});
  // The data chunk still declares 4 bytes but 2 are left.
  truncated.resize(truncated.size() - 2);
  auto noData = Wav(1, 1, 8000, 16, {});
  // With no samples the file ends in the 8-byte data chunk header, so this removes the chunk
  // altogether.
  noData.resize(noData.size() - 8);
  // The format 2 row has an unsupported sample size as well; its fragment expects the format to be
  // reported first.
  const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
      {{}, "not a RIFF/WAVE"},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF/WAVE"},
      {truncated, "runs past the end"},
      {noData, "no data chunk"},
      {Wav(2, 1, 8000, 4, {0}), "unsupported sample format 2"},
      {Wav(1, 1, 8000, 12, {0, 0}), "unsupported sample size 12"},
      {Wav(1, 6, 8000, 16, {0, 0}), "unsupported channel count 6"},
      {Wav(1, 1, 0, 16, {0, 0}), "bad sample rate"},
  };
  for (const auto& [bytes, fragment] : cases) {
    std::string error;
    EXPECT_FALSE(DecodeWav(bytes, "x", &error)) << fragment;
    EXPECT_NE(error.find(fragment), std::string::npos) << error;
  }
}

TEST(WavTest, LoadsFromAFile) {
  auto dir = std::filesystem::temp_directory_path() / ("kx_wav_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto bytes = Wav(1, 1, 8000, 16, {0, 0x40});
  {
    // The stream is a temporary, so it is closed and flushed before the file is read back.
    std::ofstream(dir / "whistle.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string error;
  auto clip = LoadWavFile((dir / "whistle.wav").string(), &error);
  ASSERT_TRUE(clip) << error;
  // The clip takes its name from the file name without directory or extension.
  EXPECT_EQ(clip->name, "whistle");
  EXPECT_FALSE(LoadWavFile((dir / "missing.wav").string(), &error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos);

  // Opened: checked and measured now, the samples made on first use, equal to a decode's.
  const auto stereo = Wav(1, 2, 8000, 16, {0, 0x40, 0, 0xC0, 0xFF, 0x7F, 0, 0x80});
  {
    std::ofstream(dir / "engage.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(stereo.data()), static_cast<std::streamsize>(stereo.size()));
    const std::string broken("RIFF\0\0\0\0WAVEjunk", 16);  // no chunk at all
    std::ofstream(dir / "broken.wav", std::ios::binary).write(broken.data(), static_cast<std::streamsize>(broken.size()));
  }
  auto opened = OpenWavFile((dir / "engage.wav").string(), &error);
  ASSERT_TRUE(opened) << error;
  // This must come before the call to Decoded() below, which makes the samples and turns the
  // answer to true.
  EXPECT_FALSE(opened->IsDecoded());
  EXPECT_EQ(opened->name, "engage");
  EXPECT_EQ(opened->channels, 2);
  EXPECT_EQ(opened->sampleRate, 8000);
  // The count comes from the sizes alone: 8 data bytes / 4 bytes per frame = 2.
  EXPECT_EQ(opened->Frames(), 2u);
  EXPECT_EQ(opened->Decoded(), DecodeWav(stereo, "engage")->samples);
  EXPECT_TRUE(opened->IsDecoded());
  // After the 12-byte RIFF header four bytes remain, too few for a chunk header, so no format
  // chunk is found.
  EXPECT_FALSE(OpenWavFile((dir / "broken.wav").string(), &error));
  EXPECT_NE(error.find("no format chunk"), std::string::npos) << error;
  EXPECT_FALSE(OpenWavFile((dir / "missing.wav").string(), &error));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kx
