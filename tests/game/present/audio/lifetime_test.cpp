// One audio manager for the whole run: a reloaded scene's copy removes itself and leaves the
// running manager, its music and its session link as they were.
#include <gtest/gtest.h>

#include "tests/game/present/audio/audio_fixture.h"

namespace kx {
namespace {

TEST(AudioLifetimeTest, AReloadedScenesCopyLeavesTheRunningManagerUntouched) {
  testing::AuthoredAudio data;
  ASSERT_TRUE(data.report.ok()) << data.report.ToString();
  Engine engine;
  int builds = 0;
  // Like the login scene: every load builds the long-lived managers under a persistent root.
  engine.scenes().Register("Authentication", [&](Engine& e) {
    GameObject* root = e.CreateObject("Managers");
    e.DontDestroyOnLoad(root);
    BuildAudioManager(*root, data.db, nullptr);
    root->AddComponent<FXManager>();
    ++builds;
  });
  engine.scenes().LoadScene("Authentication");
  engine.RunFrame();
  AudioManager* first = AudioManager::instance();
  FXManager* firstFx = FXManager::instance();
  ASSERT_TRUE(first && firstFx);
  EXPECT_EQ(SessionLinks::Get().audio, first);
  EXPECT_EQ(SessionLinks::Get().effects, firstFx);
  AudioSource* music = first->gameMusicAudioSource.Get();
  first->PlayMusic(*music, "mainMenuMusic");

  for (int load = 0; load < 2; ++load) {
    engine.scenes().LoadScene("Authentication");
    engine.RunFrames(2);
  }
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(AudioManager::instance(), first);
  EXPECT_EQ(FXManager::instance(), firstFx);
  EXPECT_EQ(engine.FindObjectsOfType<AudioManager>(true).size(), 1u);
  EXPECT_EQ(engine.FindObjectsOfType<FXManager>(true).size(), 1u);
  EXPECT_EQ(SessionLinks::Get().audio, first);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_EQ(music->clip, first->mainMenuMusic);
}

TEST(AudioLifetimeTest, TheLinkGoesWithTheManager) {
  {
    Engine engine;
    engine.CreateObject("Audio")->AddComponent<AudioManager>();
    EXPECT_EQ(SessionLinks::Get().audio, AudioManager::instance());
  }
  EXPECT_EQ(SessionLinks::Get().audio, nullptr);
  EXPECT_EQ(AudioManager::instance(), nullptr);
}

}  // namespace
}  // namespace kx
