/*
 * Checks the game's content types in memory: rosters, match stats, playbooks, name registries,
 * indexed lists and reward tables, and the shared icon holder. Most tests build assets by hand,
 * fill the public lists, and call Init where a type needs a lookup or a working copy. They
 * concentrate on the edges: repeated names, empty names, indexes just outside a list and entries
 * that were never set. The types differ in how they treat duplicates and misses, so a rule seen in
 * one test should not be assumed for another.
 */
#include "game/core/content.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/registries.h"

namespace kx {
namespace {

// Builds a roster entry with just the fields the tests care about; the last field is left empty.
PlayerData Player(Position p, int32_t lvl, std::string n, SkinColor c = SkinColor::Light) {
  return PlayerData{p, lvl, std::move(n), c, ""};
}

// With two QB entries the later one, "Second", is returned. A miss gives a default entry whose
// position is LT, the same as a real tackle's, so the position alone does not tell a caller that
// nothing was found.
TEST(TeamTest, GetPlayerDataTakesTheLastMatchOrAnAllZeroEntry) {
  Team t;
  t.playerDataSets = {Player(Position::QB, 3, "First"), Player(Position::RB, 2, "Back"), Player(Position::QB, 5, "Second")};
  EXPECT_EQ(t.GetPlayerData(Position::QB).n, "Second");
  PlayerData none = t.GetPlayerData(Position::KR);
  EXPECT_EQ(none, PlayerData{});  // position LT, level 0, no name, light skin
  EXPECT_EQ(none.p, Position::LT);
}

// Three separate copies are involved: the authored list, the working array filled by Init, and the
// vector returned by SavePlayerData. Level 9 in the working array leaves the authored 1 alone, and
// level 4 in the saved vector leaves the working 9 alone.
TEST(TeamTest, WorkingRosterIsACopyUntilSaved) {
  Team t;
  t.playerDataSets = {Player(Position::LT, 1, "Tackle")};
  t.Init();
  t.playerDataArray[0].lvl = 9;
  EXPECT_EQ(t.playerDataSets[0].lvl, 1);
  std::vector<PlayerData> saved = t.SavePlayerData();
  EXPECT_EQ(saved[0].lvl, 9);
  saved[0].lvl = 4;
  EXPECT_EQ(t.playerDataArray[0].lvl, 9);
}

TEST(GameStatsContainerTest, ClearStatsKeepsTheEndOfMatchPointsAndTheName) {
  GameStatsContainer s;
  s.SetName("Home Team Stats");
  // Every field gets a nonzero value first, so a zero afterwards can only come from ClearStats.
  s.score = 21, s.pointsFor = 21, s.pointsAllowed = 14, s.passingYards = 180, s.penaltyYards = 15;
  s.timeOfPosession = 12.5f;
  s.ClearStats();
  EXPECT_EQ(s.pointsFor, 21);
  EXPECT_EQ(s.pointsAllowed, 14);
  EXPECT_EQ(s.score, 0);
  EXPECT_EQ(s.passingYards, 0);
  EXPECT_EQ(s.penaltyYards, 0);
  EXPECT_EQ(s.timeOfPosession, 0);
  EXPECT_EQ(s.name(), "Home Team Stats");
}

TEST(ContentDefaultsTest, NewAssetsHoldTheirDefaults) {
  EXPECT_EQ(Play().positions.size(), 11u);
  EXPECT_EQ(Formation().positionsList.size(), 11u);
  Team t;
  EXPECT_EQ(t.CitySchool, "default");
  EXPECT_EQ(t.passingPercentage, 50);
  GameConfiguration g;
  EXPECT_FLOAT_EQ(g.quarterLength, 3);
  EXPECT_FLOAT_EQ(g.presnapDelay, 1.5f);
  EXPECT_EQ(g.loseTrophies, -15);
  EXPECT_TRUE(g.runningClock);
}

// Two plays share the asset name "Slant" but have different playName values, which shows that
// lookups go by asset name. The book holds plain pointers to the plays, and as the later member it
// is destroyed before them.
class PlaybookTest : public ::testing::Test {
 protected:
  PlaybookTest() {
    a_.SetName("Slant");
    a_.playName = "Slant";
    b_.SetName("Slant");
    b_.playName = "Other slant";
    c_.SetName("Dive");
    book_.SetName("Book");
    // The null entry makes Init prove that it steps over empty slots in the list.
    book_.offensivePlays = {&a_, &b_, &c_, nullptr};
    book_.defensivePlays = {&c_};
  }
  Play a_, b_, c_;
  Playbook book_;
};

TEST_F(PlaybookTest, LookupsStayEmptyUntilInitAndKeepTheFirstOfARepeatedName) {
  EXPECT_EQ(book_.GetOffensivePlay("Slant"), nullptr);  // nothing calls Init in the game
  LogCapture log;
  book_.Init();
  EXPECT_EQ(book_.GetOffensivePlay("Slant"), &a_);
  EXPECT_EQ(book_.GetOffensivePlay(""), nullptr);
  EXPECT_EQ(book_.GetOffensivePlay("slant"), nullptr);
  EXPECT_EQ(book_.GetDefensivePlay("Dive"), nullptr);  // the defensive map is never filled
  // One line for one repeated name; the null entry adds none.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "Duplicate item found creating dictionary for Book");

  // The copy is a new object owned by the caller, so changing it leaves the play in the book as it
  // was. An unknown or empty name gives null.
  std::unique_ptr<Play> copy = book_.GetNewOffensePlayInstance("Dive");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Dive");
  EXPECT_NE(copy.get(), &c_);
  EXPECT_EQ(book_.GetNewOffensePlayInstance(""), nullptr);
}

// The first "Blue" wins and the second is only logged. Lookups are case-sensitive, and a miss
// returns null without writing a line, which is why the log still holds just one.
TEST(RegistryTest, DuplicateNameKeepsTheFirstAndLogsTheRegistryName) {
  JerseySet first, second, other;
  first.SetName("Blue");
  first.textColor = {0, 0, 1, 1};
  second.SetName("Blue");
  other.SetName("Red");
  JerseySetResourceManager reg;
  reg.SetName("All Jersey Set Resource Manager");
  reg.allItems = {&first, &second, &other};
  LogCapture log;
  reg.Init();
  EXPECT_EQ(reg.GetItem("Blue"), &first);
  EXPECT_EQ(reg.GetItem("Red"), &other);
  EXPECT_EQ(reg.GetItem("blue"), nullptr);
  EXPECT_EQ(reg.GetItem(""), nullptr);
  EXPECT_EQ(reg.GetItem("Green"), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "Duplicate item found creating dictionary for All Jersey Set Resource Manager");

  std::unique_ptr<JerseySet> copy = reg.GetItemNewInstance("Blue");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Blue");
  // Index 2 is the blue channel set on the first jersey, so the copy was made from that one and
  // carries its contents as well as its name.
  EXPECT_FLOAT_EQ(copy->textColor[2], 1);
  EXPECT_EQ(reg.GetItemNewInstance(""), nullptr);

  // The play registry keeps the first too, without a line.
  Play p1, p2;
  p1.SetName("Dive");
  p2.SetName("Dive");
  PlayResourceManager plays;
  plays.allItems = {&p1, &p2};
  // Removes the jersey registry's line, so that an empty log below speaks for the play registry
  // alone.
  log.Clear();
  plays.Init();
  EXPECT_EQ(plays.GetItem("Dive"), &p1);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(BundleTest, IndexOutsideTheListLogsAndYieldsNothing) {
  StringDatabase jerseys;
  jerseys.allItems = {"Set A", "Set B"};
  SpriteAsset logo;
  SpriteBundle logos;
  logos.allItems = {&logo};
  LogCapture log;
  EXPECT_EQ(jerseys.GetItemFromIndex(1), "Set B");
  EXPECT_EQ(logos.GetItemFromIndex(0), &logo);
  EXPECT_TRUE(log.Lines().empty());
  // The indexes tried are -1 and the list's own size, the nearest values outside on either side.
  // Two lists with two bad indexes each give the four log lines expected below.
  for (int32_t bad : {-1, 2}) EXPECT_EQ(jerseys.GetItemFromIndex(bad), "");
  for (int32_t bad : {-1, 1}) EXPECT_EQ(logos.GetItemFromIndex(bad), nullptr);
  ASSERT_EQ(log.Lines().size(), 4u);
  for (const LogLine& l : log.Lines()) {
    EXPECT_EQ(l.text, "KX: Index out of range on String DB...");
    EXPECT_EQ(l.level, LogLevel::Error);
  }
  EXPECT_EQ(jerseys.GetItemCount(), 2);
  EXPECT_EQ(logos.GetItemCount(), 1);
}

TEST(TableTest, BoundariesOfTheAuthoredTables) {
  PlayerUpgradeCostDatabase costs;
  // The highest level is the last index of the table, so an empty table gives -1 and three costs
  // give 2. A cost outside the table is 0 and not an error, so callers cannot take 0 to mean that
  // an upgrade exists.
  EXPECT_EQ(costs.GetMaxUpgradeLevel(), -1);
  EXPECT_EQ(costs.GetUpgradeCost(0), 0);
  costs.values = {10, 20, 40};
  EXPECT_EQ(costs.GetUpgradeCost(-1), 0);
  EXPECT_EQ(costs.GetUpgradeCost(0), 10);
  EXPECT_EQ(costs.GetUpgradeCost(2), 40);
  EXPECT_EQ(costs.GetUpgradeCost(3), 0);
  EXPECT_EQ(costs.GetMaxUpgradeLevel(), 2);

  SpriteAsset early, later, pro;
  LeagueImageDatabase leagues;
  // Here the last entry for a league wins, the opposite of the name registries, which keep the
  // first.
  leagues.leagueDB = {{League::Biddy, &early}, {League::Pro, &pro}, {League::Biddy, &later}};
  EXPECT_EQ(leagues.GetLeagueImage(League::Biddy), &later);
  EXPECT_EQ(leagues.GetLeagueImage(League::Pro), &pro);
  EXPECT_EQ(leagues.GetLeagueImage(League::Legends), nullptr);

  // Sized in full before pointers to its elements are taken, since a vector that grows would move
  // them.
  std::vector<SpriteAsset> quests(8);  // any asset stands in for a quest here
  UltimateRewardsDB monthly;
  EXPECT_EQ(monthly.GetReward(0), nullptr);
  for (SpriteAsset& q : quests) monthly.monthlyUltimateRewards.emplace_back(&q);
  // Empties one month inside the list, so the fallback is tested for a missing entry as well as
  // for an index out of range.
  monthly.monthlyUltimateRewards[3] = AssetRef<Asset>();
  EXPECT_EQ(monthly.GetReward(7), &quests[7]);
  EXPECT_EQ(monthly.GetReward(11), &quests[0]);
  EXPECT_EQ(monthly.GetReward(8), &quests[0]);
  EXPECT_EQ(monthly.GetReward(-1), &quests[0]);
  EXPECT_EQ(monthly.GetReward(3), &quests[0]);  // an empty month falls back to the first

  DailyRewardsDatabase daily;
  daily.rewards = {{CurrencyType::Credits, 50}, {CurrencyType::Diamonds, 5}};
  EXPECT_EQ(daily.rewardsCount(), 2);
  EXPECT_EQ(daily.GetReward(1), (CurrencyReward{CurrencyType::Diamonds, 5}));
  LogCapture log;
  EXPECT_EQ(daily.GetReward(2), CurrencyReward{});
  // The miss is logged as well as answered with a default reward; the valid lookup before it came
  // ahead of the capture.
  EXPECT_EQ(log.Lines().size(), 1u);

  Team t1;
  TeamsDatabase teams;
  teams.teamsList = {&t1};
  EXPECT_EQ(teams.GetTeam(0), &t1);
  EXPECT_EQ(teams.GetTeam(1), nullptr);
  EXPECT_EQ(teams.GetTeamsCount(), 1);
}

}  // namespace
}  // namespace kx

#include "engine/core/engine.h"
#include "game/core/global_sprites.h"

namespace kx {
namespace {

// The second component is marked destroyed as soon as it is added, with no frame run in between,
// and the shared instance still points to the first. An icon the set leaves out stays null, so
// code that uses one must allow for that.
TEST(GlobalSpritesTest, TheFirstCopyHoldsTheIconsAndALaterOneRemovesItself) {
  Engine engine;
  SpriteAsset heads, diamonds;
  GlobalSpriteSet set;
  set.creditSingleHeads = &heads;
  set.diamonds = &diamonds;
  auto* first = engine.CreateObject("GlobalSprites")->AddComponent<GlobalSprites>();
  first->Apply(set);
  EXPECT_EQ(GlobalSprites::instance(), first);
  EXPECT_EQ(GlobalSprites::instance()->creditSingleHeads, &heads);
  EXPECT_EQ(GlobalSprites::instance()->diamonds, &diamonds);
  EXPECT_EQ(GlobalSprites::instance()->speedJuice, nullptr);
  GameObject* copy = engine.CreateObject("GlobalSprites (copy)");
  copy->AddComponent<GlobalSprites>();
  EXPECT_TRUE(copy->destroyed());
  EXPECT_EQ(GlobalSprites::instance(), first);
}

}  // namespace
}  // namespace kx
