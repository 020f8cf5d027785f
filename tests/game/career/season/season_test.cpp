// A season from week 1 to the championship or out of the playoffs, as the match reports it:
// the week, the record, the events in the order raised and where they go, the opponents, the
// season totals and a whole headless season match.
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/career/season_manager.h"
#include "game/core/event_manager.h"
#include "game/core/game_events.h"
#include "game/core/session_manager.h"
#include "game/match/headless_match.h"
#include "game/match/match_host.h"
#include "tests/shipped_content.h"

namespace kx {
namespace {

// The load report is checked again on every call, so a content error shows up in whichever test
// asks for data. It is an EXPECT because an ASSERT returns no value and so cannot be used in a
// function that returns a reference.
const AssetDatabase& GameData() {
  const test::ShippedContent& content = test::SharedShippedContent();
  EXPECT_TRUE(content.report.ok()) << content.report.ToString();
  return content.db;
}

// A main menu that only counts season refreshes. The other overrides do nothing, so a change in
// the count can come from UpdateSeasonModeInfoUI alone.
struct RecordingMenu : MainMenuLink {
  int seasonRefreshes = 0;
  void UpdateMainMenuUIInfo() override {}
  void SetUpExperienceBar() override {}
  void UpdatePlayerChallengeExperienceBar() override {}
  void ShowNewMonthWindow() override {}
  void SetCreditsTxt(int32_t) override {}
  void SetTrophiesTxt(int32_t) override {}
  void SetDiamondsText(int32_t) override {}
  void CreateJerseySetBtn(JerseySet&) override {}
  void CreateLogoSelectBtn(ImageAsset&) override {}
  void UpdateSeasonModeInfoUI() override { ++seasonRefreshes; }
};

// The running game's season manager beside a session hub, with no main menu (a match runs).
class Season : public ::testing::Test {
 protected:
  // Builds the hub and the manager afresh for each test. Configure comes before Init so that the
  // season starts with the authored numbers already in place.
  void SetUp() override {
    // currentSeason is static and outlives a test. Init keeps a season that is already running, so
    // a leftover one would carry its week and record into this test.
    SeasonManager::currentSeason.reset();
    hub = engine.CreateObject("Session")->AddComponent<SessionManager>();
    season = engine.CreateObject("Season")->AddComponent<SeasonManager>();
    const SeasonSettings* s = GameData().Get<SeasonSettings>(kSeasonSettingsAsset);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a manager
    // that was never configured.
    ASSERT_NE(s, nullptr);
    season->Configure(*s);
    // A fixed seed makes the random opponents of weeks 10 to 12 the same on every run.
    season->random.Seed(7);
    season->Init();
  }
  // Runs after the test body, when a RecordingMenu local to that body is already gone, so the
  // global link to it has to be cleared before anything else follows it.
  void TearDown() override {
    SessionLinks::Get().mainMenu = nullptr;
    SeasonManager::currentSeason.reset();
  }
  // Lists the queued events by name, oldest first, and leaves the queue as it was.
  std::vector<std::string> HubEvents() const {
    std::vector<std::string> out;
    for (const auto& e : hub->inGameEventsQueue) out.emplace_back(e->FullName());
    return out;
  }
  // Refers to the live record, not a snapshot: a test that needs the values from before a change
  // must copy them into a variable of its own.
  const SeasonData::Stats& stats() { return season->CurrentSeasonStats(); }

  Engine engine;
  SessionManager* hub = nullptr;
  SeasonManager* season = nullptr;
};

// The names as FullName() returns them, so that expected lists can be compared directly with
// HubEvents() and with what bus listeners heard.
constexpr const char* kPlayoffs = "KX.PlayoffsMadeEvent";
constexpr const char* kChampion = "KX.WinECChampionshipEvent";
constexpr const char* kEnded = "KX.SeasonEndedEvent";

// Ten regular weeks and three playoff rounds put the championship in week 13, and six wins are
// needed to reach the playoffs. The week numbers and win counts written out in the other tests
// depend on these values.
TEST_F(Season, AuthoredSettingsAreTheRunningGamesAndPassTheContentCheck) {
  EXPECT_EQ(season->regularSeasonLength, 10);
  EXPECT_EQ(season->playoffsLength, 3);
  EXPECT_EQ(season->playoffWinRequirements, 6);
  ASSERT_NE(season->ECChampionship_Team, nullptr);
  EXPECT_EQ(season->ECChampionship_Team->name(), "Embertown Lanterns");
  EXPECT_EQ(SessionLinks::Get().season, season);
  EXPECT_TRUE(CheckSeasonContent(GameData()).empty());
  EXPECT_EQ(stats(), SeasonData().stats) << "a fresh season: week 1, nothing else";
}

TEST_F(Season, ResultsReportedByTheMatchHostRunTheSeason) {
  // 'W'/'L' per week, reported the way a finished season match reports it.
  struct Case {
    const char* name;
    std::string results;
    int32_t week, wins, losses;
    bool over, playoffs;
    std::vector<std::string> events;
  };
  // A result moves the season on by one week unless it ends the season. Five wins in ten weeks
  // therefore stops at week 10, while six wins and four losses moves on to week 11. In
  // "WWWWWWLLLWL" the sixth win raises the playoffs event in week 6, the tenth result makes it
  // 7-3, and the loss in week 11 ends the season at 7-4 with the week still 11.
  const Case cases[] = {
      {"champion", "WWWWWWWWWWWWW", 13, 13, 0, true, true, {kPlayoffs, kChampion, kEnded}},
      {"five wins by week 10", "LLLLLWWWWW", 10, 5, 5, true, false, {kEnded}},
      {"sixth win in week 6, playoffs, out in round 1", "WWWWWWLLLWL", 11, 7, 4, true, true, {kPlayoffs, kEnded}},
      {"loss in week 10 with six wins plays on", "WWWWWWLLLL", 11, 6, 4, false, true, {kPlayoffs}},
      {"lost the championship", "WWWWWWWWWWWWL", 13, 12, 1, true, true, {kPlayoffs, kEnded}},
      {"six wins made, round 2 lost", "LLLLWWWWWWWL", 12, 7, 5, true, true, {kPlayoffs, kEnded}},
  };
  SessionMatchHost host;
  for (const Case& c : cases) {
    season->NewSeason();
    // Emptied after NewSeason, so the list compared below holds only what this case's results
    // raised.
    hub->inGameEventsQueue.clear();
    for (char r : c.results) {
      // Checked before each result, so a season that ends too early fails here. Together with the
      // final isOver check this pins the end to the last letter of the string.
      ASSERT_FALSE(stats().isOver) << c.name;
      EXPECT_EQ(host.IsChampionshipWeek(), stats().currentWeek == 13) << c.name;
      host.SeasonModeGameResult(r == 'W');
    }
    EXPECT_EQ(stats().currentWeek, c.week) << c.name;
    EXPECT_EQ(stats().wins, c.wins) << c.name;
    EXPECT_EQ(stats().losses, c.losses) << c.name;
    EXPECT_EQ(stats().isOver, c.over) << c.name;
    EXPECT_EQ(stats().madePlayoffs, c.playoffs) << c.name;
    EXPECT_EQ(HubEvents(), c.events) << c.name;
    if (c.over) {
      // The end of the season has to be the last event raised; for any other event type the cast
      // gives null and the assertion below stops the test.
      const auto* ended = dynamic_cast<const SeasonEndedEvent*>(hub->inGameEventsQueue.back().get());
      ASSERT_NE(ended, nullptr) << c.name;
      EXPECT_EQ(ended->stats, stats()) << c.name << ": the event carries the whole record";
    }
  }
}

// The destination of an event depends on the mainMenu link. With a menu set, the hub queue stays
// empty and the events wait on the bus until it is processed.
TEST_F(Season, WithTheMenuOpenEventsGoToTheBusAndTheMenuFollowsTheSeason) {
  EventManager bus;
  EventManager::SetInstance(&bus);
  std::vector<std::string> heard;
  bus.AddListener<PlayoffsMadeEvent>([&](const PlayoffsMadeEvent& e) { heard.emplace_back(e.FullName()); });
  bus.AddListener<SeasonEndedEvent>([&](const SeasonEndedEvent& e) { heard.emplace_back(e.FullName()); });
  RecordingMenu menu;
  SessionLinks::Get().mainMenu = &menu;
  // The same results as the "out in round 1" case above, so the same two events are expected, in
  // the same order.
  for (char r : std::string("WWWWWWLLLWL")) season->SeasonModeGameResult(r == 'W');
  EXPECT_TRUE(hub->inGameEventsQueue.empty());
  EXPECT_EQ(bus.QueuedCount(), 2u);
  bus.ProcessQueue(0);
  EXPECT_EQ(heard, (std::vector<std::string>{kPlayoffs, kEnded}));
  // Eleven results cause a single refresh, so an ordinary week does not touch the menu.
  EXPECT_EQ(menu.seasonRefreshes, 1) << "the end of the season turns the continue button off";
  season->NewSeason();
  EXPECT_EQ(menu.seasonRefreshes, 2);
  EXPECT_EQ(stats(), SeasonData().stats);
  season->ResetSeasonData();
  EXPECT_EQ(menu.seasonRefreshes, 2) << "a reset leaves the menu alone";
  // The bus is a local variable, so the global pointer to it must be cleared before the test
  // returns.
  EventManager::SetInstance(nullptr);
}

// Weeks 1 to 9 take the team at index week - 1, weeks 10 to 12 draw from the whole list, and week
// 13 is the championship team. The week is written straight into the record, so no results need to
// be played.
TEST_F(Season, OpponentsAreScheduledThenRandomThenTheChampionshipTeam) {
  const auto& teams = season->teamsDB->teamsList;
  for (int32_t w = 1; w <= 9; ++w) {
    season->CurrentSeasonStats().currentWeek = w;
    EXPECT_EQ(season->GetCurrentOpponent(), teams[static_cast<size_t>(w - 1)].get()) << "week " << w;
  }
  season->CurrentSeasonStats().currentWeek = 13;
  EXPECT_EQ(season->GetCurrentOpponent(), season->ECChampionship_Team);
  for (int32_t w : {10, 11, 12}) {
    season->CurrentSeasonStats().currentWeek = w;
    bool other = false;
    // One draw may land on the list's own entry by chance, so the test draws 40 times and asks for
    // at least one different team. Every draw must still come from the list. Week 12 compares with
    // index 11, so the list needs at least twelve teams.
    for (int i = 0; i < 40; ++i) {
      const Team* t = season->GetCurrentOpponent();
      bool listed = false;
      for (const auto& ref : teams) listed = listed || ref.get() == t;
      EXPECT_TRUE(listed) << "week " << w;
      other = other || t != teams[static_cast<size_t>(w - 1)].get();
    }
    EXPECT_TRUE(other) << "week " << w << " draws at random, not the list's entry";
  }
  // Done last, because the scheduled and random weeks above need the list.
  season->teamsDB = nullptr;
  season->CurrentSeasonStats().currentWeek = 3;
  EXPECT_EQ(season->GetCurrentOpponent(), nullptr) << "a missing list gives no opponent, not a crash";
}

TEST_F(Season, AddStatsSumsAndKeepsTheLongestFieldGoal) {
  GameStatsContainer a, b;
  a.pointsFor = 21, a.pointsAllowed = 14, a.rushingAttempts = 20, a.rushingYards = 90, a.passAttempts = 25;
  a.passesCompleted = 15, a.passingYards = 180, a.interceptions = 2, a.interceptionsThrown = 5, a.xpAttempt = 3;
  a.xpMade = 2, a.fgAttempt = 2, a.fgMade = 1, a.longFG = 45, a.punts = 4, a.puntYards = 160;
  // The second game differs only in its longest field goal, and the shorter kick is added last.
  // Keeping the latest value would give 30 and adding would give 75; only the maximum gives 45.
  b = a;
  b.longFG = 30;
  // Set beforehand to show that AddStats leaves wins, losses and the week alone.
  season->CurrentSeasonStats().wins = 3;
  season->AddStats(a);
  season->AddStats(b);
  const SeasonData::Stats& s = stats();
  // Every total is twice one game's value, apart from longFG and the record. Interceptions come to
  // 4, from the 2 made by the team; counting the 5 thrown would give 10.
  const std::pair<int32_t, int32_t> sums[] = {{s.pointsFor, 42},
                                              {s.pointsAllowed, 28},
                                              {s.rushingAttempts, 40},
                                              {s.rushingYards, 180},
                                              {s.passingAttempts, 50},
                                              {s.passesCompleted, 30},
                                              {s.passingYards, 360},
                                              {s.interceptions, 4},
                                              {s.extraAttempted, 6},
                                              {s.extraPointsMade, 4},
                                              {s.fieldGoalsAttempted, 4},
                                              {s.fieldGoalsMade, 2},
                                              {s.longFG, 45},
                                              {s.punts, 8},
                                              {s.puntYds, 320},
                                              {s.wins, 3},
                                              {s.currentWeek, 1},
                                              {s.losses, 0}};
  for (size_t i = 0; i < std::size(sums); ++i) EXPECT_EQ(sums[i].first, sums[i].second) << "row " << i;
}

// Init can be called again in the middle of a season: after one win the record still says week 2
// with one win. NewSeason is the call that starts over.
TEST_F(Season, FirstCopyStaysAndInitKeepsTheRunningSeason) {
  season->SeasonModeGameResult(true);
  engine.CreateObject("Season (2)")->AddComponent<SeasonManager>();
  EXPECT_EQ(SeasonManager::instance(), season);
  EXPECT_EQ(SessionLinks::Get().season, season);
  season->Init();
  EXPECT_EQ(stats().currentWeek, 2);
  EXPECT_EQ(stats().wins, 1);
}

TEST_F(Season, AHeadlessChampionshipMatchPaysIntoTheSeason) {
  // Twelve wins: the next match is the championship against the championship team.
  for (int i = 0; i < 12; ++i) season->SeasonModeGameResult(true);
  // Drops the playoffs event raised by the sixth win, so the queue will show only what the match
  // itself raises.
  hub->inGameEventsQueue.clear();
  ASSERT_TRUE(season->IsChampionshipWeek());
  // A copy by value, because stats() follows the live record that the match is about to change.
  const SeasonData::Stats before = stats();
  HeadlessMatchOptions o;
  o.seed = 3;
  o.gameType = GameType::SeasonMode;
  o.season = season;
  // Shorter quarters and delays keep the simulated match brief; the rest of the rules stay as
  // loaded.
  o.adjustRules = [](GameConfiguration& r) {
    r.quarterLength = 0.5f;
    r.playSelectTimer = 1;
    r.presnapDelay = 0.5f;
    r.endOfQuarterDelay = 1;
  };
  // An upper limit on the run, so a match that never ends fails the finished check below and does
  // not hang the test.
  o.maxFrames = 200'000;
  const MatchResult m = RunHeadlessMatch(KX_DATA_DIR, &RegisterGameAssetTypes, o);
  ASSERT_TRUE(m.finished) << m.error << m.stuck;
  // The season counts from the local player's side, which may be home or away, so scores and team
  // stats are picked by localIsHome before they are compared.
  const int own = m.localIsHome ? m.homeScore : m.awayScore, opp = m.localIsHome ? m.awayScore : m.homeScore;
  const GameStatsContainer& local = m.localIsHome ? m.home : m.away;
  EXPECT_EQ(stats().pointsFor, before.pointsFor + own);
  EXPECT_EQ(stats().pointsAllowed, before.pointsAllowed + opp);
  EXPECT_EQ(stats().passingYards, before.passingYards + local.passingYards);
  EXPECT_EQ(stats().rushingYards, before.rushingYards + local.rushingYards);
  EXPECT_TRUE(stats().isOver);
  EXPECT_EQ(stats().currentWeek, 13);
  // A tie counts as a win: 14-14 would give a thirteenth win and the championship event.
  if (own >= opp) {
    EXPECT_EQ(stats().wins, 13);
    EXPECT_EQ(HubEvents(), (std::vector<std::string>{kChampion, kEnded}));
  } else {
    EXPECT_EQ(stats().losses, 1);
    EXPECT_EQ(HubEvents(), (std::vector<std::string>{kEnded}));
  }
}

// Each case writes a settings file with one bad number. The loader must report exactly one error
// that names the field, and must leave no settings asset behind.
TEST(SeasonSettingsLoad, BadNumbersAreRefusedAtLoad) {
  const std::pair<std::string, std::string> cases[] = {
      {R"("regularSeasonLength": 0)", "regularSeasonLength"},
      {R"("playoffsLength": 0)", "playoffsLength"},
      {R"("playoffWinRequirements": 11)", "playoffWinRequirements"},
      {R"("playoffWinRequirements": -1)", "playoffWinRequirements"},
  };
  // The process id keeps test runs that happen at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("kx_season_" + std::to_string(::getpid()));
  for (const auto& [field, bad] : cases) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before LoadAll reads it. The raw string ends after a comma, which lets the field and the
    // closing brace complete the JSON.
    std::ofstream(dir / "season.json") << R"({"type": "SeasonSettings", "name": "Season Settings", )" << field << "}";
    AssetDatabase db(dir);
    RegisterSeasonAssetType(db);
    const LoadReport report = db.LoadAll();
    EXPECT_EQ(db.Get<SeasonSettings>(kSeasonSettingsAsset), nullptr) << field;
    ASSERT_EQ(report.errors.size(), 1u) << field;
    EXPECT_EQ(report.errors[0].field, bad);
    EXPECT_FALSE(CheckSeasonContent(db).empty()) << "missing settings fail the content check";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kx
