/*
 * Loads JSON asset files through an AssetDatabase and checks the mixer and clips that come out.
 * RegisterAudioAssets has to come before the load, and Get finds assets afterwards by their "name"
 * field. The first test reads the project's data directory, the second a temporary directory
 * filled by the fixture. Failures are gathered in the LoadReport.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/assets/asset_database.h"
#include "engine/audio/audio_assets.h"

namespace kx {
namespace {

TEST(AudioAssets, TheAuthoredMixerExposesTheVolumes) {
  AssetDatabase db(KX_DATA_DIR);
  RegisterAudioAssets(db);
  LoadReport report = db.LoadFiles({"audio/main_mixer.json"});
  ASSERT_TRUE(report.ok()) << report.errors.front().ToString();
  AudioMixerAsset* m = db.Get<AudioMixerAsset>("Main Mixer");
  ASSERT_TRUE(m && m->mixer);
  // A volume of 0 dB is unity gain, so the authored mixer starts without attenuation.
  for (const char* p : {"MasterVolume", "MusicVolume", "SFXVolume"}) EXPECT_EQ(m->mixer->GetFloat(p), 0.f) << p;
  EXPECT_EQ(m->mixer->FindMatchingGroups("SFX").size(), 1u);
}

class TempData : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of one another's files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kx_audio_assets_" + std::to_string(::getpid()));
  // An ofstream does not create directories, so "sounds" must exist before Write.
  void SetUp() override { std::filesystem::create_directories(dir / "sounds"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // load.
  void Write(const std::string& rel, const std::string& bytes) { std::ofstream(dir / rel, std::ios::binary) << bytes; }
};

TEST_F(TempData, ClipsDecodeAtLoadAndBadFilesAreReported) {
  // A 16-bit mono WAV of two samples.
  const std::string wav(
      "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\x04\0\0\0\0\0\0\x40", 48);
  Write("sounds/whistle.wav", wav);
  Write("sounds/broken.wav", "RIFF");
  Write("whistle.json", R"({"type": "AudioClip", "name": "Whistle", "file": "sounds/whistle.wav"})");
  Write("broken.json", R"({"type": "AudioClip", "name": "Broken", "file": "sounds/broken.wav"})");
  Write("mixer.json",
        R"({"type": "AudioMixer", "name": "Bad", "groups": [{"name": "Master"}, {"name": "SFX", "parent": "Main"}]})");
  AssetDatabase db(dir);
  RegisterAudioAssets(db);
  LoadReport report = db.LoadAll();
  AudioClipAsset* clip = db.Get<AudioClipAsset>("Whistle");
  ASSERT_TRUE(clip && clip->clip);
  EXPECT_EQ(clip->clip->Frames(), 2u);
  EXPECT_EQ(clip->clip->sampleRate, 8000);
  // One bad file does not stop the others: Whistle loads while Broken and Bad stay absent.
  EXPECT_EQ(db.Get<AudioClipAsset>("Broken"), nullptr);
  EXPECT_EQ(db.Get<AudioMixerAsset>("Bad"), nullptr);
  ASSERT_EQ(report.errors.size(), 2u);
  std::string all;
  for (const auto& e : report.errors) all += e.ToString() + "\n";
  EXPECT_NE(all.find("broken.json"), std::string::npos) << all;
  EXPECT_NE(all.find("not a RIFF/WAVE file"), std::string::npos) << all;
  EXPECT_NE(all.find("unknown parent 'Main'"), std::string::npos) << all;
}

}  // namespace
}  // namespace kx
