/*
 * Plays sources through the shared AudioSystem::Main() without a sound device. Sources join the
 * system when constructed and leave when destroyed; Advance moves their play time, and Render
 * mixes them into a buffer of interleaved stereo floats. Because the system outlives each test,
 * sources are kept local and counts are compared with an earlier reading.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.h"

namespace kx {
namespace {

// The clip lasts frames / rate seconds, so 4800 frames at 48000 Hz make 0.1 s. With one value
// throughout, a rendered sample does not depend on the play position.
std::shared_ptr<AudioClip> Constant(float value, int frames, int rate = 48000, int channels = 1) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  c->channels = channels;
  c->samples.assign(static_cast<std::size_t>(frames * channels), value);
  return c;
}

TEST(AudioSourceTest, PlayStopsAtTheEndUnlessLooping) {
  AudioSource s;
  s.clip = Constant(0.1f, 4800);  // 0.1 s
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  AudioSystem::Main().Advance(0.05);
  EXPECT_NEAR(s.Time(), 0.05f, 1e-4);
  // 0.05 + 0.06 = 0.11 s passes the 0.1 s end.
  AudioSystem::Main().Advance(0.06);
  EXPECT_FALSE(s.IsPlaying());

  s.loop = true;
  s.Play();
  // 0.25 s is two full loops and 0.05 s into the third.
  AudioSystem::Main().Advance(0.25);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_NEAR(s.Time(), 0.05f, 1e-4);
  s.Stop();
  EXPECT_FALSE(s.IsPlaying());

  AudioSource empty;
  empty.Play();
  EXPECT_FALSE(empty.IsPlaying()) << "nothing to play without a clip";
}

TEST(AudioSourceTest, OneShotsOverlapAndNeverLoop) {
  AudioSource s;
  // Looping is switched on to show that one-shots ignore it.
  s.loop = true;
  auto clip = Constant(0.1f, 4800);
  s.PlayOneShot(clip);
  s.PlayOneShot(clip);
  // A null clip adds no one-shot, so the count stays at two.
  s.PlayOneShot(nullptr);
  EXPECT_EQ(s.OneShotsPlaying(), 2);
  EXPECT_FALSE(s.IsPlaying()) << "one-shots are not the main clip";
  AudioSystem::Main().Advance(0.2);
  EXPECT_EQ(s.OneShotsPlaying(), 0);
}

TEST(AudioSourceTest, RenderAppliesSourceVolumeAndMixerGroups) {
  AudioMixerDef def;
  def.groups = {{"Master", "", 0.f}, {"SFX", "Master", 0.f}};
  def.parameters = {{"SFXVolume", "SFX"}};
  auto mixer = AudioMixer::Create(def);
  ASSERT_TRUE(mixer);
  mixer->SetFloat("SFXVolume", LinearToDecibels(0.5f));

  AudioSource s;
  s.clip = Constant(0.8f, 100);
  s.volume = 0.5f;
  s.output = mixer->FindGroup("SFX");
  s.Play();
  // Twenty floats are ten stereo frames; out[0] and out[1] are the left and right of the first.
  std::vector<float> out(20);
  AudioSystem::Main().Render(out);
  EXPECT_NEAR(out[0], 0.2f, 1e-5) << "0.8 x 0.5 x 0.5";
  EXPECT_NEAR(out[1], 0.2f, 1e-5) << "mono feeds both sides";

  mixer->SetFloat("SFXVolume", LinearToDecibels(0.f));
  AudioSystem::Main().Render(out);
  EXPECT_EQ(out[0], 0.f) << "a stored 0 silences the group";

  // Loud sources are clamped rather than wrapped.
  mixer->SetFloat("SFXVolume", 0.f);
  AudioSource loud;
  loud.clip = Constant(0.9f, 100, 48000, 2);
  loud.Play();
  // The first source is still playing: 0.8 + 0.9 = 1.7, which is clamped to 1.
  s.volume = 1.f;
  AudioSystem::Main().Render(out);
  EXPECT_EQ(out[0], 1.f);
}

TEST(AudioSourceTest, SourcesAreComponentsAdvancedByTheFrameLoop) {
  Engine engine;
  HookId hook = AudioSystem::Main().AttachTo(engine);
  GameObject* player = engine.CreateObject("Player");
  AudioSource* s = player->AddComponent<AudioSource>();
  s->clip = Constant(0.1f, 4800);  // 0.1 s: five frames of 0.02 s
  s->Play();
  // Four frames reach 0.08 s, short of the end; the fifth reaches 0.1 s.
  engine.RunFrames(4);
  EXPECT_TRUE(s->IsPlaying());
  engine.RunFrames(1);
  EXPECT_FALSE(s->IsPlaying());
  const int before = AudioSystem::Main().SourceCount();
  Destroy(player);
  // The destroyed component leaves the system when the frame deletes it, so a frame must run
  // before counting.
  engine.RunFrame();
  EXPECT_EQ(AudioSystem::Main().SourceCount(), before - 1);
  // The audio system outlives this local engine, so the hook is taken off while the engine still
  // exists.
  engine.RemoveHook(hook);
}

TEST(AudioSourceTest, DestroyedSourcesLeaveTheSystem) {
  const int before = AudioSystem::Main().SourceCount();
  {
    AudioSource a, b;
    EXPECT_EQ(AudioSystem::Main().SourceCount(), before + 2);
  }
  EXPECT_EQ(AudioSystem::Main().SourceCount(), before);
  AudioSystem::Main().Update(0.02f);  // headless: no device, silent advance
  EXPECT_FALSE(AudioSystem::Main().HasDevice());
}

}  // namespace
}  // namespace kx
