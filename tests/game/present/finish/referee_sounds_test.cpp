// The referee's whistle, cadence and snap sounds on the real sources: the cadence is the
// generic source's own clip so the snap cuts it short, the hike is a one-shot there, the pass
// sound plays on the referee's own source; a kickoff snap plays neither.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/game/present/match_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx {
namespace {

// The drawn match with the authored audio manager connected.
struct SoundMatch : testing::DrawnMatch {
  AudioManager* audio = nullptr;
  SoundMatch() {
    if (!Build()) return;
    audio = BuildAudioManager(*engine.CreateObject("Audio"), db, nullptr);
    ConnectMatchAudio(*scene, audio, nullptr);
  }
  AudioSource& generic() { return *audio->genericAudioSource.Get(); }
  AudioSource& referee() { return *audio->refereeAudioSource.Get(); }
};

TEST(RefereeSoundsTest, CadenceSnapAndWhistleOnTheirSources) {
  SoundMatch m;
  ASSERT_TRUE(m.audio && m.scene && m.audio->refereeAudioSource.Get());
  GameManager& ref = *m.scene->referee;
  RefereeTestAccess(ref).whoHasPossession() = ref.GetHomeTeam();
  RefereeTestAccess(ref).gameClockTimerInSeconds() = 60;
  RefereeTestAccess(ref).kick() = KickKind::None;

  ref.StartPresnap();
  EXPECT_EQ(m.generic().clip, m.audio->hutClip);
  EXPECT_TRUE(m.generic().IsPlaying());
  EXPECT_FALSE(m.generic().loop);
  const int genericShots = m.generic().OneShotsPlaying();
  const int refereeShots = m.referee().OneShotsPlaying();

  ref.HikeBall();
  EXPECT_FALSE(m.generic().IsPlaying());                       // the cadence stops at the snap
  EXPECT_EQ(m.generic().OneShotsPlaying(), genericShots + 1);  // the hike
  EXPECT_EQ(m.referee().OneShotsPlaying(), refereeShots + 1);  // the pass sound
  EXPECT_TRUE(m.referee().IsPlaying());                        // over the in-play music

  // The whistle stops the generic source's clip and sounds once.
  m.audio->PlayGenericClip("hutClip");
  ref.PlayWhistle();
  EXPECT_FALSE(m.generic().IsPlaying());
  EXPECT_EQ(m.generic().OneShotsPlaying(), genericShots + 2);
}

TEST(RefereeSoundsTest, AKickoffWhistlesAtThePresnapAndSnapsSilently) {
  SoundMatch m;
  ASSERT_TRUE(m.audio && m.scene);
  GameManager& ref = *m.scene->referee;
  RefereeTestAccess(ref).whoHasPossession() = ref.GetHomeTeam();
  RefereeTestAccess(ref).gameClockTimerInSeconds() = 60;
  RefereeTestAccess(ref).kick() = KickKind::Kickoff;
  const int genericShots = m.generic().OneShotsPlaying();
  ref.StartPresnap();
  EXPECT_FALSE(m.generic().IsPlaying());                       // no cadence before a kick
  EXPECT_EQ(m.generic().OneShotsPlaying(), genericShots + 1);  // the whistle
  const int refereeShots = m.referee().OneShotsPlaying();
  ref.HikeBall();
  EXPECT_EQ(m.generic().OneShotsPlaying(), genericShots + 1);
  EXPECT_EQ(m.referee().OneShotsPlaying(), refereeShots);
}

TEST(RefereeSoundsTest, UnknownClipFieldsAreLoggedAndPlayNothing) {
  SoundMatch m;
  ASSERT_TRUE(m.audio && m.scene);
  LogCapture log;
  m.audio->PlayGenericClip("cheerClip");
  m.audio->PlayRefereeClip("booClip");
  EXPECT_TRUE(log.Contains("cheerClip"));
  EXPECT_TRUE(log.Contains("booClip"));
  EXPECT_FALSE(m.generic().IsPlaying());
  EXPECT_EQ(m.referee().OneShotsPlaying(), 0);
}

}  // namespace
}  // namespace kx
