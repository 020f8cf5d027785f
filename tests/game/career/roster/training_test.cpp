// Roster training against the injected server clock: start, the check that completes it, the
// finish-now price, the slots, the start-up rebuild, the unknown clock, the notification and
// the content rule that ties the durations to the costs.
#include <unistd.h>

#include <fstream>
#include <limits>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/core/content_names.h"
#include "game/core/registries.h"
#include "roster_world.h"

namespace kx {
namespace {

using test::At;
using test::RosterWorld;

PlayerData WithLevel(RosterWorld& r, Position p, int level) {
  r.player(p).lvl = level;
  return r.player(p);
}

TEST(Training, StartsOnTheServerClockAndCompletesOnceItsEndHasPassed) {
  RosterWorld r;
  r.SignInNew();
  r.w.SetMainMenuOpen(true);
  int started = 0, completed = 0;
  r.w.bus.AddListener<PlayerStartedTrainingEvent>([&](const PlayerStartedTrainingEvent& e) {
    EXPECT_EQ(e.positionThatCompletedTraining, Position::QB);
    ++started;
  });
  r.w.bus.AddListener<PlayerCompletedTrainingEvent>([&](const PlayerCompletedTrainingEvent&) { ++completed; });
  r.ServerAt(At(10, 0));
  ASSERT_TRUE(r.training->StartTrainingPlayer(WithLevel(r, Position::QB, 1)));  // 2 h 30 min
  EXPECT_EQ(r.player(Position::QB).tts, "7/14/2026 12:30:00 PM");
  EXPECT_EQ(r.training->timeRemainingSpan, std::chrono::minutes(150));
  EXPECT_TRUE(r.training->IsPlayerInTraining(Position::QB));
  ASSERT_EQ(r.notes.calls.size(), 1u);
  EXPECT_EQ(r.notes.calls[0].op, "explicit");
  EXPECT_EQ(r.notes.calls[0].id, 21);
  EXPECT_EQ(r.notes.calls[0].title, "Training Complete!");
  EXPECT_EQ(r.notes.calls[0].text, "Your QB has finished training, now level 2!");
  EXPECT_EQ(r.notes.calls[0].time, r.w.localNow.AddSeconds(150 * 60));  // the device clock, not the server's
  r.w.bus.ProcessQueue(0.02f);
  EXPECT_EQ(started, 1);

  r.ServerAt(At(12, 30));  // exactly the end: not yet below zero
  r.training->TimeCheck();
  EXPECT_TRUE(r.training->IsPlayerInTraining(Position::QB));
  r.ServerAt(At(12, 30, 1));
  r.training->TimeCheck();
  EXPECT_FALSE(r.training->IsPlayerInTraining(Position::QB));
  EXPECT_EQ(r.player(Position::QB).lvl, 2);
  EXPECT_TRUE(r.player(Position::QB).tts.empty());
  EXPECT_EQ(r.w.toasts.Count("Congrats! Your Quarterback finished training!"), 1u);
  EXPECT_EQ(r.w.toasts.shown.back().g, 1.f);
  r.w.bus.ProcessQueue(0.02f);
  EXPECT_EQ(completed, 1);
}

TEST(Training, TheMinuteCheckCompletesATrainingAndWaitsWhileTheClockIsUnknown) {
  RosterWorld r;
  r.SignInNew();
  r.ServerAt(At(10, 0));
  ASSERT_TRUE(r.training->StartTrainingPlayer(WithLevel(r, Position::RB, 0)));  // 5 minutes
  r.ServerAt(At(10, 6));
  r.Run(61);
  EXPECT_FALSE(r.training->IsPlayerInTraining(Position::RB));
  EXPECT_EQ(r.player(Position::RB).lvl, 1);
  EXPECT_EQ(r.w.toasts.Count("Congrats! Your Running Back finished training!"), 0u) << "no main menu: no toast";

  // Unknown clock: the start measures from the device's UTC time and the check restarts every
  // 2 s without completing anything, until the clock is known.
  r.w.backend.clockKnown = false;
  const DateTime before = DateTime::NowUtc();
  ASSERT_TRUE(r.training->StartTrainingPlayer(WithLevel(r, Position::WR1, 0)));
  const DateTime end = *DateTime::Parse(r.player(Position::WR1).tts);
  EXPECT_GE(end.SecondsSince(before), 5 * 60 - 1);
  EXPECT_LE(end.SecondsSince(before), 5 * 60 + 2);
  r.training->Init();  // the check routine's first pass sees the unknown clock
  r.Run(10);
  EXPECT_TRUE(r.training->IsPlayerInTraining(Position::WR1));
  r.w.backend.clockKnown = true;
  r.ServerAt(end.AddSeconds(60));
  r.Run(3);  // the next 2 s restart finds the clock and checks
  EXPECT_FALSE(r.training->IsPlayerInTraining(Position::WR1));
}

TEST(Training, FinishNowPrices) {
  struct Case {
    double minutesLeft;
    int32_t diamonds;
  } cases[] = {{5, 2}, {10, 2}, {19, 2}, {20, 3}, {100, 11}, {-5, 2}, {60.0 * 24 * 3650, 525601}};
  for (const Case& c : cases) {
    RosterWorld r;
    r.SignInNew();
    r.ServerAt(At(10, 0));
    r.training->playersInTraining.push_back({r.player(Position::K), At(10, 0).AddSeconds(c.minutesLeft * 60)});
    EXPECT_EQ(r.training->GetFinishNowCost(Position::K), c.diamonds) << c.minutesLeft;
    EXPECT_EQ(r.training->GetFinishNowCost(Position::KR), 999999);
  }
  // The farthest end the calendar holds is priced without wrapping (about 5.3e9 minutes).
  RosterWorld r;
  r.SignInNew();
  r.ServerAt(DateTime::MinValue().AddDays(1));
  r.training->playersInTraining.push_back({r.player(Position::K), DateTime::MaxValue()});
  EXPECT_GT(r.training->GetFinishNowCost(Position::K), 525'000'000);
}

TEST(Training, SlotsAndTheTopOfTheTableRefuseAStart) {
  RosterWorld r;
  r.SignInNew();
  r.profile().trainingSlots = 2;
  r.training->Init();
  EXPECT_EQ(r.training->numTrainingSlots, 2);
  ASSERT_TRUE(r.training->StartTrainingPlayer(WithLevel(r, Position::LT, 0)));
  ASSERT_TRUE(r.training->StartTrainingPlayer(WithLevel(r, Position::LG, 0)));
  EXPECT_FALSE(r.training->CanTrainNewPlayer());
  {
    LogCapture log;
    EXPECT_FALSE(r.training->StartTrainingPlayer(WithLevel(r, Position::C, 0)));
    EXPECT_TRUE(log.Contains("Error: too many players in training..."));
  }
  EXPECT_TRUE(r.player(Position::C).tts.empty());
  // A slot bought now counts from the next start-up.
  r.profile().IncrementTrainingSlotCount();
  EXPECT_FALSE(r.training->CanTrainNewPlayer());
  r.training->Init();
  EXPECT_TRUE(r.training->CanTrainNewPlayer());
  // Level 3 is past the three durations: no training.
  EXPECT_FALSE(r.training->StartTrainingPlayer(WithLevel(r, Position::C, 3)));
  EXPECT_TRUE(r.player(Position::C).tts.empty());
  EXPECT_EQ(r.training->playersInTraining.size(), 2u);
}

TEST(Training, EachStartUpRebuildsTheTrainingsFromItsOwnRoster) {
  test::TempDir folder;
  {
    RosterWorld r(folder.path());
    r.SignInNew();
    r.profile().trainingSlots = 2;
    r.training->Init();
    r.ServerAt(At(10, 0));
    ASSERT_TRUE(r.training->StartTrainingPlayer(WithLevel(r, Position::QB, 1)));  // ends 12:30
    ASSERT_TRUE(r.training->StartTrainingPlayer(WithLevel(r, Position::TE, 0)));  // ends 10:05
    ASSERT_EQ(r.training->playersInTraining.size(), 2u);
    // A second sign-in of the same run: the list is rebuilt, not added to.
    r.w.hub->OnPlayerAuthenticatedAndFilesDownloaded();
    EXPECT_EQ(r.training->playersInTraining.size(), 2u);
    // A new account in the same run brings none of the first account's trainings.
    r.SignInNew();
    EXPECT_TRUE(r.training->playersInTraining.empty());
    EXPECT_TRUE(r.training->CanTrainNewPlayer());
  }
}

TEST(Training, StartUpCompletesWhatEndedWhileTheGameWasClosedAndLeavesUnreadableEnds) {
  RosterWorld r;
  r.SignInNew();
  r.ServerAt(At(11, 0));
  r.player(Position::LS).tts = "7/14/2026 10:05:00 AM";  // ended an hour ago
  r.player(Position::RS).tts = "7/14/2026 11:05:00 AM";  // five minutes to go
  r.player(Position::LC).tts = "garbage";
  const int ls = r.player(Position::LS).lvl, lc = r.player(Position::LC).lvl;
  LogCapture log;
  r.team->Init();
  EXPECT_EQ(r.player(Position::LS).lvl, ls + 1);
  EXPECT_TRUE(r.player(Position::LS).tts.empty());
  EXPECT_TRUE(r.training->IsPlayerInTraining(Position::RS));
  // Not a training end: no free level, nothing lost.
  EXPECT_FALSE(r.training->IsPlayerInTraining(Position::LC));
  EXPECT_EQ(r.player(Position::LC).lvl, lc);
  EXPECT_EQ(r.player(Position::LC).tts, "garbage");
  EXPECT_TRUE(log.Contains("unreadable training end of LC"));
  EXPECT_TRUE(r.w.toasts.shown.empty()) << "no main menu at start-up";
}

TEST(Training, ACompletionForAMissingPositionStillEndsTheEntry) {
  RosterWorld r;
  r.SignInNew();
  r.w.SetMainMenuOpen(true);
  r.training->playersInTraining.push_back({PlayerData{Position::KR}, At(9, 0)});
  std::erase_if(r.roster(), [](const PlayerData& pd) { return pd.p == Position::KR; });
  r.training->CompleteTraining(r.training->playersInTraining[0]);
  EXPECT_EQ(r.w.toasts.Count("Error in the training manager!"), 1u);
  EXPECT_TRUE(r.training->playersInTraining.empty());
  // And a start for that position is refused before anything is recorded or scheduled.
  EXPECT_FALSE(r.training->StartTrainingPlayer(PlayerData{Position::KR}));
  EXPECT_TRUE(r.notes.calls.empty());
}

TEST(TrainingContent, TheDurationsCoverTheSameLevelsAsTheCosts) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("kx_training_content_" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  auto write = [&](const char* file, const std::string& text) { std::ofstream(root / file) << text; };
  write("costs.json", R"({"type": "PlayerUpgradeCostDatabase", "name": "Player Upgrade Costs", "values": [10, 20, 30]})");
  write("settings.json", R"({"type": "TrainingSettings", "name": "Training Settings", "utdb": "Durations"})");
  struct Case {
    const char* durations;
    size_t errors;
  } cases[] = {
      {R"([{"Minutes": 5}, {"Hours": 1}, {"Days": 1}])", 0},
      {R"([{"Minutes": 5}, {"Hours": 1}])", 1},
  };
  for (const Case& c : cases) {
    write("durations.json",
          std::string(R"({"type": "UpgradeTimeDatabase", "name": "Durations", "upgradeTimes": )") + c.durations + "}");
    AssetDatabase db(root);
    RegisterRegistryTypes(db);
    RegisterTrainingAssetTypes(db);
    ASSERT_TRUE(db.LoadAll().ok());
    EXPECT_EQ(CheckTrainingContent(db).size(), c.errors) << c.durations;
  }
  write("durations.json", R"({"type": "UpgradeTimeDatabase", "name": "Durations", "upgradeTimes": [{"Minutes": -5}]})");
  AssetDatabase bad(root);
  RegisterRegistryTypes(bad);
  RegisterTrainingAssetTypes(bad);
  const LoadReport report = bad.LoadAll();
  EXPECT_FALSE(report.ok());
  EXPECT_NE(report.ToString().find("Minutes"), std::string::npos) << report.ToString();
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace kx
