// The referee's music and clip calls carried out on real sources: a music switch loops its
// clip on the Music group, a stop silences it, unknown names are logged; the players' own
// sources in a running match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "game/match/autopilot.h"
#include "game/match/match_host.h"
#include "game/match/match_scene.h"
#include "game/match/state_library.h"
#include "game/match/state_manager.h"
#include "game/core/content_check.h"
#include "tests/game/present/audio/audio_fixture.h"
#include "tests/shipped_content.h"

namespace kx {
namespace {

float Loudest(std::size_t frames) {
  std::vector<float> out(frames * AudioSystem::kChannels);
  AudioSystem::Main().Render(out);
  float peak = 0.f;
  for (float v : out) peak = std::max(peak, std::abs(v));
  return peak;
}

TEST(MatchMusicTest, PlayMusicLoopsTheFieldsClipAndStopMusicStopsIt) {
  testing::AuthoredAudio data;
  ASSERT_TRUE(data.report.ok()) << data.report.ToString();
  Engine engine;
  AudioManager* audio = BuildAudioManager(*engine.CreateObject("Audio"), data.db, nullptr);
  ASSERT_TRUE(audio);
  auto* music = engine.CreateObject("Referee")->AddComponent<AudioSource>();
  music->output = audio->Group("Music");
  audio->refereeAudioSource = music;

  audio->PlayMusic("preGameMusic");
  EXPECT_EQ(music->clip, audio->preGameMusic);
  EXPECT_TRUE(music->loop);
  EXPECT_TRUE(music->IsPlaying());
  // Past its end it starts over instead of falling silent.
  AudioSystem::Main().Advance(audio->preGameMusic->Length() * 1.5);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_LT(music->Time(), audio->preGameMusic->Length());
  EXPECT_GT(Loudest(4096), 0.01f);
  // The music volume acts on it (it plays through "Music"), the effects volume does not.
  audio->audioMixer->SetFloat("SFXVolume", kSilentDb);
  EXPECT_GT(Loudest(4096), 0.01f);
  audio->audioMixer->SetFloat("MusicVolume", kSilentDb);
  EXPECT_EQ(Loudest(4096), 0.f);
  audio->LoadVolumeSettingsControls();  // nothing stored: back to 0 dB

  audio->PlayMusic("choosingPlayMusic");
  EXPECT_EQ(music->clip, audio->choosingPlayMusic);
  EXPECT_LT(music->Time(), 0.01f);  // a switch starts the new clip from its start
  audio->StopMusic();
  EXPECT_FALSE(music->IsPlaying());
  EXPECT_EQ(Loudest(4096), 0.f);

  {
    LogCapture log;
    audio->PlayMusic("choosingPlayMusic");
    audio->PlayMusic("halftimeMusic");
    EXPECT_TRUE(log.Contains("halftimeMusic"));
    EXPECT_FALSE(music->IsPlaying());  // no music rather than the previous phase's
    audio->PlayClip("fanfareClip");
    EXPECT_TRUE(log.Contains("fanfareClip"));
  }
  // The referee's one-shots go to the generic source, over whatever plays.
  audio->PlayClip("whistleClip");
  audio->PlayClip("hutClip");
  EXPECT_EQ(audio->genericAudioSource->OneShotsPlaying(), 2);
}

// A headless match whose presentation is connected to the audio manager: the referee's
// music follows the phases, every player has his own source on "SFX".
TEST(MatchMusicTest, ARunningMatchPlaysItsPhasesMusicAndEveryPlayerHasHisSource) {
  const AssetDatabase& db = kx::test::SharedShippedContent().db;
  TwoTeamHost host;
  ASSERT_TRUE(host.SetFromContent(db));

  Engine engine;
  AudioManager* audio = BuildAudioManager(*engine.CreateObject("Audio"), db, nullptr);
  ASSERT_TRUE(audio);
  MatchSceneConfig sc;
  sc.host = &host;
  sc.assets = &db;
  std::string error;
  auto scene = MatchScene::Build(engine, sc, &error);
  ASSERT_TRUE(scene) << error;
  ConnectMatchAudio(*scene, audio, nullptr);
  EXPECT_EQ(scene->presentation().audio, audio);
  Autopilot pilot(*scene->referee, 5);
  scene->input().AddSource(&pilot);
  AudioSource* music = audio->refereeAudioSource.Get();
  ASSERT_TRUE(music);
  EXPECT_EQ(music->output.index, audio->Group("Music").index);

  engine.RunFrame();
  EXPECT_EQ(music->clip, audio->preGameMusic);
  EXPECT_TRUE(music->IsPlaying());
  GameManager& ref = *scene->referee;
  ref.StartTeamIntro();
  // The kickoff starts without a play call; the first down after it has one.
  bool choosing = false;
  for (int i = 0; i < 20000 && !(choosing && ref.inPlay); ++i) {
    engine.RunFrame();
    choosing |= music->clip == audio->choosingPlayMusic && music->IsPlaying();
  }
  scene->input().RemoveSource(&pilot);
  ASSERT_TRUE(ref.inPlay);
  EXPECT_TRUE(choosing);
  EXPECT_EQ(music->clip,
            ref.GetWhoHasPossession() == ref.localPlayerTeam ? audio->inPlayOffenseMusic : audio->inPlayDefenseMusic);
  EXPECT_TRUE(music->IsPlaying());
  ASSERT_FALSE(ref.allPlayersList.empty());
  for (StateManager* p : ref.allPlayersList) {
    auto* own = p->gameObject()->GetComponent<PlayerAudioSource>();
    ASSERT_TRUE(own) << p->gameObject()->name();
    EXPECT_EQ(own->output.index, audio->Group("SFX").index);
    EXPECT_EQ(static_cast<PlayerAudio*>(own), p->audioSource);
  }
  // A player's source plays the manager's clips by name, and nothing for a name it lacks.
  auto* own = ref.allPlayersList.front()->gameObject()->GetComponent<PlayerAudioSource>();
  const int before = own->OneShotsPlaying();
  own->PlayOneShot(std::string_view(audio->EngageClips().front()));
  own->PlayOneShot(std::string_view("no such clip"));
  EXPECT_EQ(own->OneShotsPlaying(), before + 1);
}

}  // namespace
}  // namespace kx
