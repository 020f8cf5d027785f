/*
 * Checks the decibel conversions and an AudioMixer built from a plain AudioMixerDef. Create either
 * returns a mixer or returns nothing and fills an error text. On a valid mixer, exposed parameter
 * names set group levels in decibels, and GroupGain gives the linear product along the path to the
 * root.
 */
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kx {
namespace {

TEST(Decibels, ConversionTable) {
  struct Row {
    float value;
    float db;
  };
  // Above the floor the result is 20 * log10(value): 0.1 gives -20 and 2 gives about +6.02. From
  // 0.0001 down, zero and negatives included, it stays at -80.
  const Row rows[] = {
      {1.f, 0.f},        {0.5f, -6.0206f}, {0.1f, -20.f}, {0.01f, -40.f}, {0.0001f, -80.f},
      {0.00001f, -80.f}, {0.f, -80.f},     {-1.f, -80.f}, {2.f, 6.0206f},
  };
  for (const Row& r : rows) EXPECT_NEAR(LinearToDecibels(r.value), r.db, 1e-3) << "value " << r.value;
  // NaN compares false with everything, so it needs its own row outside the table's near-checks.
  EXPECT_EQ(LinearToDecibels(std::numeric_limits<float>::quiet_NaN()), kMinDecibels);
  EXPECT_TRUE(std::isfinite(LinearToDecibels(0.f))) << "0 must not give minus infinity";

  EXPECT_FLOAT_EQ(DecibelsToLinear(0.f), 1.f);
  EXPECT_NEAR(DecibelsToLinear(-20.f), 0.1f, 1e-6);
  // The formula alone would give 0.0001 for -80 dB; the floor has to map to exactly 0 so that a
  // muted group is silent.
  EXPECT_EQ(DecibelsToLinear(kMinDecibels), 0.f) << "the floor is silence";
  EXPECT_EQ(DecibelsToLinear(-200.f), 0.f);
  for (float v : {0.5f, 0.25f, 0.9f}) EXPECT_NEAR(DecibelsToLinear(LinearToDecibels(v)), v, 1e-5);
}

// A valid tree to start from: the empty parent marks Master as the root, and the parameters pair
// an exposed name with the group it drives.
AudioMixerDef GameLikeDef() {
  AudioMixerDef def;
  def.groups = {{"Master", "", 0.f}, {"Music", "Master", 0.f}, {"SFX", "Master", 0.f}};
  def.parameters = {{"MasterVolume", "Master"}, {"MusicVolume", "Music"}, {"SFXVolume", "SFX"}};
  return def;
}

TEST(AudioMixerTest, ExposedParametersSetGroupLevels) {
  auto mixer = AudioMixer::Create(GameLikeDef());
  ASSERT_TRUE(mixer);
  EXPECT_EQ(mixer->GetFloat("SFXVolume"), 0.f);
  EXPECT_TRUE(mixer->SetFloat("SFXVolume", LinearToDecibels(0.5f)));
  EXPECT_TRUE(mixer->SetFloat("MasterVolume", LinearToDecibels(0.1f)));
  AudioMixerGroup sfx = mixer->FindGroup("SFX");
  ASSERT_TRUE(sfx);
  // Half gain on SFX under a tenth on Master: 0.5 x 0.1 = 0.05. Music was left at 0 dB, so below
  // it shows Master's 0.1 alone.
  EXPECT_NEAR(mixer->GroupGain(sfx.index), 0.05f, 1e-5) << "levels multiply down the tree";
  EXPECT_NEAR(mixer->GroupGain(mixer->FindGroup("Music").index), 0.1f, 1e-5);

  EXPECT_FALSE(mixer->SetFloat("VoiceVolume", 0.f));
  EXPECT_FALSE(mixer->GetFloat("VoiceVolume"));
  // NaN is refused, while finite values out of range are accepted and clamped to the nearest
  // limit.
  EXPECT_FALSE(mixer->SetFloat("MusicVolume", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(mixer->SetFloat("MusicVolume", -1000.f));
  EXPECT_EQ(mixer->GetFloat("MusicVolume"), kMinDecibels);
  EXPECT_TRUE(mixer->SetFloat("MusicVolume", 100.f));
  EXPECT_EQ(mixer->GetFloat("MusicVolume"), kMaxDecibels);

  auto matches = mixer->FindMatchingGroups("SFX");
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(mixer->GroupName(matches[0].index), "SFX");
  EXPECT_TRUE(mixer->FindMatchingGroups("Nope").empty());
}

TEST(AudioMixerTest, BadDefinitionsAreRefusedWithAReason) {
  struct Case {
    const char* what;
    AudioMixerDef def;
    const char* fragment;
  };
  // The definitions with a fault start from the valid one and add a single bad entry, so the error
  // can come from that entry alone.
  AudioMixerDef dupGroup = GameLikeDef();
  dupGroup.groups.push_back({"SFX", "Master", 0.f});
  AudioMixerDef badParent = GameLikeDef();
  badParent.groups.push_back({"Voice", "Speech", 0.f});
  AudioMixerDef twoRoots = GameLikeDef();
  // A second group without a parent is reported as an unknown parent with an empty name.
  twoRoots.groups.push_back({"Other", "", 0.f});
  AudioMixerDef badParam = GameLikeDef();
  badParam.parameters.push_back({"VoiceVolume", "Voice"});
  AudioMixerDef dupParam = GameLikeDef();
  dupParam.parameters.push_back({"SFXVolume", "Music"});
  const Case cases[] = {
      {"empty", AudioMixerDef{}, "no groups"},
      {"duplicate group", dupGroup, "defined twice"},
      {"unknown parent", badParent, "unknown parent 'Speech'"},
      {"second root", twoRoots, "unknown parent ''"},
      {"parameter of unknown group", badParam, "unknown group 'Voice'"},
      {"parameter twice", dupParam, "exposed twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioMixer::Create(c.def, &error)) << c.what;
    // Matching a fragment leaves the rest of the wording free to change.
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace kx
