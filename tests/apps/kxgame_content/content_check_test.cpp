/*
 * Runs the game's content check on the shipped data folder and on deliberately damaged copies of
 * it, judging it by return code and report text. The shipped data must give 0, and a damaged copy
 * must give 1 along with messages that point to the fault. A test damages its TempCopy on disk
 * first and then calls Check, which builds a fresh database for that folder. Several faults are
 * planted per copy, so the check has to carry on past the first one and report them all in a
 * single run.
 */
#include "game/core/content_check.h"

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/content_rules.h"
#include "game/core/content.h"
#include "game/core/content_names.h"
#include "game/core/registries.h"
#include "tests/shipped_content.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Only registers the asset types and leaves the reading of the folder to the check itself, so
// edits must be on disk before this call. The report is handed back through out even when the
// check fails, so callers can print it.
int Check(const fs::path& root, std::string& out) {
  AssetDatabase db(root);
  RegisterGameAssetTypes(db);
  std::ostringstream s;
  int rc = RunGameContentCheck(db, s);
  out = s.str();
  return rc;
}

TEST(ContentCheckTest, ShippedContentIsClean) {
  std::string out;
  EXPECT_EQ(Check(KX_DATA_DIR, out), 0) << out;
  EXPECT_NE(out.find("content check passed"), std::string::npos);
}

// Covers assets that are looked up by a fixed name, where a rename in the data would leave the
// lookup with null.
TEST(ContentCheckTest, ShippedContentHoldsWhatTheGameLoadsByName) {
  test::ShippedContent content;
  ASSERT_TRUE(content.report.ok()) << content.report.ToString();
  AssetDatabase& db = content.db;
  auto* jerseys = LoadRegistry<JerseySetResourceManager>(db, kJerseySetRegistryName);
  auto* logos = LoadRegistry<SpriteSetResourceManager>(db, kLogoRegistryName);
  auto* plays = LoadRegistry<PlayResourceManager>(db, kPlayRegistryName);
  ASSERT_TRUE(jerseys && logos && plays);
  Team* team = db.Get<Team>(kDefaultPlayerTeamName);
  ASSERT_NE(team, nullptr);
  EXPECT_EQ(team->CitySchool, "Embertown");
  EXPECT_EQ(team->teamMascot, "Lanterns");
  EXPECT_EQ(team->headCoachName, "Coach Ember");
  // Compares addresses, so the registry must hand out the very object the team refers to, not just
  // one with an equal name. The logo check below does the same.
  EXPECT_EQ(jerseys->GetItem(team->jerseySet.name), team->jerseySet.get());
  EXPECT_EQ(logos->GetItem(team->teamLogoSprite.name), team->teamLogoSprite.get());
  EXPECT_EQ(team->playbook->offensivePlays.size(), 8u);
  EXPECT_NE(team->playbook->kickoff.get(), nullptr);
  EXPECT_EQ(team->playbook->kickoff->name(), "Kickoff");  // the referee tests this name

  // A shop bundle overlaps the starter bundle, so buying it converts the owned set.
  auto* j0 = db.Get<StringDatabase>(kStarterJerseyBundleName);
  auto* j1 = db.Get<StringDatabase>("j1");
  ASSERT_TRUE(j0 && j1);
  bool overlap = false;
  for (const std::string& a : j0->allItems)
    for (const std::string& b : j1->allItems) overlap |= a == b;
  EXPECT_TRUE(overlap);
  auto* prebuilt = db.Get<TeamsDatabase>(kPrebuiltTeamsName);
  ASSERT_NE(prebuilt, nullptr);
  EXPECT_GE(prebuilt->GetTeamsCount(), 11);
}

// Owns a full copy of the shipped data under the temp directory and deletes it when the test ends,
// also when an assertion returns early. The random suffix keeps copies of different tests apart,
// and the shipped files are never written to.
class TempCopy {
 public:
  TempCopy() {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("kx_content_" + std::to_string(rd()));
    fs::copy(KX_DATA_DIR, root_, fs::copy_options::recursive);
  }
  ~TempCopy() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }
  // Parses the file, lets the callback change the document in place and writes it back. The
  // reading stream is a temporary that closes at the end of its statement, before the same path is
  // opened for writing and truncated. The file must exist and hold valid JSON, since the parser
  // throws otherwise.
  void Edit(const std::string& rel, const std::function<void(json&)>& change) const {
    json doc;
    std::ifstream(root_ / rel) >> doc;
    change(doc);
    std::ofstream(root_ / rel) << doc.dump(1);
  }
  // Replaces the whole file without going through the JSON parser, which allows plain text and
  // deliberately malformed content.
  void Write(const std::string& rel, const std::string& text) const { std::ofstream(root_ / rel) << text; }

 private:
  fs::path root_;
};

// Every (where, what) pair stands together on one line of the report.
template <size_t N>
void ExpectLines(const std::string& out, const std::pair<const char*, const char*> (&expected)[N]) {
  for (const auto& [where, what] : expected) {
    // The report is scanned from the start for each pair, so the order of its lines does not
    // matter and one line may satisfy several pairs.
    bool found = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      found |= line.find(where) != std::string::npos && line.find(what) != std::string::npos;
    EXPECT_TRUE(found) << where << " / " << what << "\n" << out;
  }
}

// Each edit breaks a different file, so an expected line can be traced back to one edit.
TEST(ContentCheckTest, ABrokenCopyFailsNamingFileAndField) {
  TempCopy copy;
  copy.Edit("core/teams/harbor_point.json", [](json& j) { j.erase("jerseySet"); });
  // Index 23 is the last of the 24 entries, so the report must count 23.
  copy.Edit("core/teams/cedar_falls.json", [](json& j) { j["playerDataSets"].erase(23); });
  copy.Edit("core/teams/copper_ridge.json", [](json& j) { j["playbook"] = "Nope Playbook"; });
  copy.Edit("core/teams/silver_lake.json", [](json& j) { j["playerDataSets"][3]["c"] = 5; });
  // Another entry already has position 3, so the roster keeps its length and fails only for the
  // repeated RG.
  copy.Edit("core/teams/sunfield.json", [](json& j) { j["playerDataSets"][4]["p"] = 3; });
  copy.Edit("core/plays/offense/hb_dive.json", [](json& j) { j.erase("formation"); });
  copy.Edit("core/plays/offense/hb_sweep.json", [](json& j) { j["positions"].erase(10); });
  copy.Edit("core/plays/defense/cover_2.json", [](json& j) { j["formation"] = "Shotgun"; });
  copy.Edit("core/playbooks/balanced_playbook.json", [](json& j) { j.erase("punt"); });
  copy.Edit("core/playbooks/blitz_playbook.json", [](json& j) { j["defensivePlays"].erase(7); });
  // The play file itself stays, and so do the playbooks that use it. The fault therefore shows up
  // at an offensivePlays entry of a playbook and not in the registry, which is why the expected
  // text names no file.
  copy.Edit("core/registries/all_plays.json",
            [](json& j) { j["allItems"].erase(std::find(j["allItems"].begin(), j["allItems"].end(), "Four Verticals")); });
  // The bundle has two items before this, so the new name lands at index 2, the index expected in
  // the report.
  copy.Edit("core/bundles/j1.json", [](json& j) { j["allItems"].push_back("Ghost Jersey"); });
  copy.Edit("core/formations/nickel.json", [](json& j) { j["positionsList"][0]["spot"] = 1; });
  // With the file gone there is nothing left to report on by its own path. The error appears where
  // the registry still lists the name, at allItems[14].
  fs::remove(copy.root() / "core/jerseys/midnight.json");
  // Blank lines with Windows line endings must not count as words. The report names the JSON asset
  // that points to this text file.
  copy.Write("core/text/forbidden_words.txt", "\r\n  \r\n");
  // Cutting the JSON off after the name key gives two errors: one for the malformed file, and one
  // under (content) because the rules asset it should have defined is missing.
  copy.Write("core/rules/season_mode.json", "{\"type\": \"GameConfiguration\", \"name\": ");

  std::string out;
  EXPECT_EQ(Check(copy.root(), out), 1);
  const std::pair<const char*, const char*> expected[] = {
      {"core/teams/harbor_point.json: field 'jerseySet'", "team has no jersey set"},
      {"core/teams/cedar_falls.json: field 'playerDataSets'", "expected 24 roster entries, found 23"},
      {"core/teams/copper_ridge.json: field 'playbook'", "unresolved name 'Nope Playbook'"},
      {"core/teams/silver_lake.json: field 'playerDataSets[3].c'", "enum number 5 out of range"},
      {"core/teams/sunfield.json: field 'playerDataSets[4].p'", "position RG listed twice"},
      {"core/plays/offense/hb_dive.json: field 'formation'", "play has no formation"},
      {"core/plays/offense/hb_sweep.json: field 'positions'", "expected 11 position entries, found 10"},
      {"core/plays/defense/cover_2.json: field 'formation'", "for another side of the ball"},
      {"core/playbooks/balanced_playbook.json: field 'punt'", "empty play slot"},
      {"core/playbooks/blitz_playbook.json: field 'defensivePlays'", "expected 8 plays, found 7"},
      {"field 'offensivePlays[", "play 'Four Verticals' is not in the play registry"},
      {"core/bundles/j1.json: field 'allItems[2]'", "no jersey set named 'Ghost Jersey'"},
      {"core/formations/nickel.json: field 'positionsList[0].spot'", "unknown field"},
      {"core/registries/all_jersey_sets.json: field 'allItems[14]'", "unresolved name 'Midnight Jersey'"},
      {"core/rules/season_mode.json", "malformed JSON"},
      {"core/text/forbidden_words.json: field 'file'", "holds no words"},
      {"(content)", "missing rules 'Season Mode Game Config'"},
  };
  ExpectLines(out, expected);
  EXPECT_NE(out.find("content check failed"), std::string::npos);
}

TEST(ContentCheckTest, APassPlayFormationMustPlaceEveryReceiverTheQuarterbackCanTarget) {
  TempCopy copy;
  // Shotgun, the formation of pass plays, puts a kicker where WR3 lines up.
  copy.Edit("core/formations/shotgun.json", [](json& j) {
    // The loop variable is a reference, so the assignment changes the document. Only position 9 is
    // swapped, which keeps the number of spots and leaves the formation without its WR3.
    for (json& spot : j["positionsList"])
      if (spot["position"] == 9) spot["position"] = 22;
  });
  std::string out;
  EXPECT_EQ(Check(copy.root(), out), 1);
  EXPECT_NE(out.find("pass play formation 'Shotgun' places no WR3"), std::string::npos) << out;
}

TEST(ContentCheckTest, SpecialTeamsBreakingTheRefereesRulesFail) {
  TempCopy copy;
  copy.Edit("core/plays/special/kick_return.json", [](json& j) {
    // Renaming the position instead of erasing the entry keeps the number of entries, so the
    // missing MLB is the fault that has to be found.
    for (json& d : j["positions"])
      if (d["position"] == static_cast<int>(Position::MLB)) d["position"] = static_cast<int>(Position::QB);
  });
  copy.Edit("core/plays/special/kickoff.json",
            [](json& j) { j["positions"][0]["playerToBlock"] = static_cast<int>(Position::WR1); });
  std::string out;
  EXPECT_EQ(Check(copy.root(), out), 1);
  EXPECT_NE(out.find("needs an MLB"), std::string::npos) << out;
  EXPECT_NE(out.find("names no opponent"), std::string::npos) << out;
}

TEST(ContentCheckTest, BrokenQuestsRewardsAndShopFailNamingFileAndField) {
  TempCopy copy;
  // Two billion still fits a signed 32-bit integer, whose maximum is 2147483647, so the amount is
  // refused because it cannot be priced and not because it overflows.
  copy.Edit("career/quests/tiers/gold_tier_5.json", [](json& j) { j["Goals"][0]["requiredAmount"] = 2000000000; });
  copy.Edit("career/quests/tiers/free_tier_1.json", [](json& j) { j["Goals"][0]["type"] = "WinGameGoal"; });
  copy.Edit("career/quests/daily/fourth_down.json", [](json& j) { j["Goals"][0]["indexID"] = 3; });
  // The quest stays in a list meant for type 0, so the error comes from comparing the quest with
  // the list that holds it.
  copy.Edit("career/quests/monthly/wins.json", [](json& j) { j["information"]["type"] = 2; });
  copy.Edit("career/quests/monthly/kicking.json", [](json& j) { j["Goals"][0]["requiredAmount"] = 0; });
  copy.Edit("career/rewards/credits_100.json", [](json& j) { j["rewardType"] = 1; });
  copy.Edit("career/shop_catalog.json", [](json& j) {
    j["items"][0]["currencyCost"] = 0;
    j["items"][1]["itemActual"] = nullptr;
  });
  copy.Edit("core/tables/rewarded_ad_rewards.json", [](json& j) { j["rewards"] = json::array(); });
  // Appends a second mention of a listed quest. The list had eight entries, so the repeat sits at
  // index 8, and the report blames the repeat, not the first mention.
  copy.Edit("career/quest_lists/achievements.json", [](json& j) { j["currentQuests"].push_back("First Victory"); });

  std::string out;
  EXPECT_EQ(Check(copy.root(), out), 1);
  const std::pair<const char*, const char*> expected[] = {
      {"career/quests/tiers/gold_tier_5.json: field 'Goals[0].requiredAmount'", "cannot be priced"},
      {"career/quests/tiers/free_tier_1.json: field 'Goals[0]'", "SeasonXPGoal"},
      {"career/quests/daily/fourth_down.json: field 'Goals[0].indexID'", "slot 0, 1 or 2"},
      {"career/quests/monthly/wins.json: field 'information.type'", "listed among the quests of type 0"},
      {"career/quests/monthly/kicking.json: field 'Goals[0].requiredAmount'", "at least 1"},
      {"career/rewards/credits_100.json: field 'rewardType'", "must be 0"},
      {"career/shop_catalog.json: field 'items[0].currencyCost'", "at least 1"},
      {"core/tables/rewarded_ad_rewards.json: field 'rewards'", "at least one reward"},
      {"career/quest_lists/achievements.json: field 'currentQuests[8]'", "already listed"},
  };
  ExpectLines(out, expected);
}

TEST(ContentCheckTest, ARouteLeavingTheFieldAndAZoneDropTowardTheLineAreReported) {
  TempCopy copy;
  // The go route swerves 6 yards across: from a wide receiver's spot that is over the line.
  copy.Edit("states/wr_go_route.json", [](json& j) { j["onEnterActions"][1]["pointsToReach"][1]["y"] = 6; });
  // Positive x points toward the line here: 5 must be reported as a move of 5.0 yards.
  copy.Edit("states/zone_drop.json", [](json& j) { j["onEnterActions"][0]["pointsToReach"][0]["x"] = 5; });
  std::string out;
  EXPECT_EQ(Check(copy.root(), out), 1);
  // The match stops before the coordinate, so the exact y reached may change without failing the
  // test.
  EXPECT_NE(out.find("in state \"WR Go Route\" reaches y"), std::string::npos) << out;
  EXPECT_NE(out.find("(flipped) in state \"WR Go Route\""), std::string::npos) << out;  // the mirrored run too
  EXPECT_NE(out.find("State \"Zone Drop\": its zone drop moves 5.0 yards toward the line"), std::string::npos) << out;
}

}  // namespace
}  // namespace kx
