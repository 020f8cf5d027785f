/*
 * Sets up a small, fixed set of quests for the tests and gives access to it. The constructor
 * writes the JSON texts below into the world's data folder, loads them into its database and
 * builds the quest managers for the session hub from the loaded lists. The lookups then return
 * pointers to the loaded objects, which the caller does not own, or null when nothing matches. A
 * test signs in after construction, changes or triggers what it needs, and may save and build a
 * second world on the same folder to see what survives.
 */
#include "quest_world.h"

#include <fstream>

namespace kx::test {

namespace {

// One data file: a path relative to the data folder and the JSON text to write there. Other
// entries refer to an object by the "name" in its text, not by its path.
struct File {
  const char* path;
  const char* text;
};

// Rewards, quests of every type and the five lists; ids of goals are their order.
const File kQuestFiles[] = {
    {"q/r_credits.json", R"({"type": "CreditReward", "name": "r_credits", "expAmount": 25, "rewardAmount": 100})"},
    {"q/r_diamonds.json", R"({"type": "DiamondReward", "name": "r_diamonds", "expAmount": 5, "rewardAmount": 30})"},
    {"q/r_sxp.json", R"({"type": "SeasonXPReward", "name": "r_sxp", "expAmount": 0, "rewardAmount": 1200})"},
    {"q/m_two.json", R"({"type": "Quest", "name": "m_two",
      "information": {"name": "Two Goals", "type": 0, "questReward": "r_credits"},
      "Goals": [{"type": "WinGameGoal", "requiredAmount": 2},
                {"type": "TouchdownGoal", "requiredAmount": 3, "isSkippable": true, "skipCost": 50}]})"},
    {"q/m_sxp.json", R"({"type": "Quest", "name": "m_sxp",
      "information": {"name": "Season XP", "type": 0, "questReward": "r_sxp"},
      "Goals": [{"type": "FirstDownGoal", "requiredAmount": 1}]})"},
    {"q/a_win.json", R"({"type": "Quest", "name": "a_win",
      "information": {"name": "First Win", "type": 2, "questReward": "r_diamonds"},
      "Goals": [{"type": "WinGameGoal"}]})"},
    {"q/a_game.json", R"({"type": "Quest", "name": "a_game",
      "information": {"name": "Big Game", "type": 2, "questReward": "r_credits"},
      "Goals": [{"type": "PassingYardsInGameGoal", "requiredAmount": 200},
                {"type": "RushingTouchdownGoal", "requiredAmount": 2}]})"},
    {"q/a_yards.json", R"({"type": "Quest", "name": "a_yards",
      "information": {"name": "Yards", "type": 2, "questReward": "r_credits"},
      "Goals": [{"type": "PassingYardsInGameGoal"}]})"},
    {"q/d_zero.json", R"({"type": "Quest", "name": "d_zero",
      "information": {"name": "Daily A", "type": 3, "questReward": "r_credits"},
      "Goals": [{"type": "FirstDownGoal", "indexID": 0}]})"},
    {"q/d_one.json", R"({"type": "Quest", "name": "d_one",
      "information": {"name": "Daily B", "type": 3, "questReward": "r_credits"},
      "Goals": [{"type": "FirstDownGoal", "requiredAmount": 2, "indexID": 1}]})"},
    {"q/f_1000.json", R"({"type": "Quest", "name": "f_1000",
      "information": {"name": "Free 1000", "type": 1, "questReward": "r_credits"},
      "Goals": [{"type": "SeasonXPGoal", "requiredAmount": 1000}]})"},
    {"q/f_1500.json", R"({"type": "Quest", "name": "f_1500",
      "information": {"name": "Free 1500", "type": 1, "questReward": "r_diamonds"},
      "Goals": [{"type": "SeasonXPGoal", "requiredAmount": 1500}]})"},
    {"q/g_500.json", R"({"type": "Quest", "name": "g_500",
      "information": {"name": "Gold 500", "type": 4, "questReward": "r_diamonds"},
      "Goals": [{"type": "SeasonXPGoal", "requiredAmount": 500}]})"},
    {"q/u_jan.json", R"({"type": "Quest", "name": "u_jan",
      "information": {"name": "January Ultimate", "type": 4, "questReward": "r_diamonds"},
      "Goals": [{"type": "SeasonXPGoal", "requiredAmount": 2500}]})"},
    {"q/u_jul.json", R"({"type": "Quest", "name": "u_jul",
      "information": {"name": "July Ultimate", "type": 4, "questReward": "r_diamonds"},
      "Goals": [{"type": "SeasonXPGoal", "requiredAmount": 2500}]})"},
    {"q/ultimate.json", R"({"type": "UltimateRewardsDB", "name": "Monthly Ultimate Rewards",
      "monthlyUltimateRewards": ["u_jan", null, null, null, null, null, "u_jul"]})"},
    {"q/l_monthly.json",
     R"({"type": "QuestList", "name": "Monthly Challenges", "questTypes": 0, "currentQuests": ["m_two", "m_sxp"]})"},
    {"q/l_free.json",
     R"({"type": "QuestList", "name": "Challenge Free Rewards", "questTypes": 1, "currentQuests": ["f_1000", "f_1500"]})"},
    {"q/l_ach.json",
     R"({"type": "QuestList", "name": "Achievements", "questTypes": 2, "currentQuests": ["a_win", "a_game", "a_yards"]})"},
    {"q/l_daily.json",
     R"({"type": "QuestList", "name": "Daily Challenges", "questTypes": 3, "currentQuests": ["d_zero", "d_one"]})"},
    {"q/l_gold.json", R"({"type": "QuestList", "name": "Challenge Gold Rewards", "questTypes": 4, "currentQuests": ["g_500"]})"},
};

}  // namespace

// The steps depend on each other: the files must exist before they are loaded, and the lists must
// be loaded before managers can be built from them. Passing the folder of an earlier world lets
// this one find the record saved there.
QuestWorld::QuestWorld(std::optional<std::filesystem::path> folder) : w(folder) {
  std::vector<std::string> paths;
  // An output stream does not create missing directories, so the folder has to exist before the
  // first file is opened.
  std::filesystem::create_directories(w.data.path() / "q");
  for (const File& f : kQuestFiles) {
    // The stream is a temporary, closed and flushed at the end of this statement, so each file is
    // complete before LoadFiles reads it. Binary mode keeps the text byte for byte on every
    // platform.
    std::ofstream(w.data.path() / f.path, std::ios::binary) << f.text;
    paths.push_back(f.path);
  }
  LoadReport report = w.db.LoadFiles(paths);
  // EXPECT rather than ASSERT, because a fatal assertion returns from the function and Google Test
  // does not allow that in a constructor. A bad file is reported here and construction goes on.
  EXPECT_TRUE(report.ok()) << report.ToString();
  // Emptied before the new managers are built, so that entries already in the hub do not stay
  // beside them.
  w.hub->activeQuestManagers.clear();
  // Looked up by the name given in q/ultimate.json, and set before the managers are built.
  // Renaming the object there means changing this line too.
  w.hub->ur_db = w.db.Get<UltimateRewardsDB>("Monthly Ultimate Rewards");
  GameObject* object = w.engine->CreateObject("Quest Managers");
  managers = BuildQuestManagers(*object, w.db, w.hub);
  // One manager for each of the five quest lists in the table.
  EXPECT_EQ(managers.size(), 5u);
}

Quest* QuestWorld::quest(std::string_view name) const { return w.db.Get<Quest>(name); }

// Returns the first manager of the type. The authored lists have one each, so the order does not
// matter here.
QuestManager* QuestWorld::manager(QuestType type) const {
  for (QuestManager* m : managers)
    if (m->questTypes == type) return m;
  return nullptr;
}

// Null for an unknown quest or for an index past its goals: a_win has one goal, so index 1 gives
// null. Most tests use the result without a check, so a wrong name there ends in a null access.
QuestGoal* QuestWorld::goal(std::string_view questName, size_t index) const {
  Quest* q = quest(questName);
  return q && index < q->Goals.size() ? q->Goals[index].get() : nullptr;
}

// No cloud text at all makes this a new account, unlike the empty object passed in
// SignInFromDevice.
void QuestWorld::SignInNew() { w.SignIn(std::nullopt); }

void QuestWorld::SignInFromDevice() {
  // An empty cloud text is older than any device file, so the device copy is chosen.
  w.SignIn(std::string("{}"));
}

// The menu has to be open before the save, or the quest progress would be missing from the record.
// It stays open afterwards.
void QuestWorld::SaveWithMenu() {
  w.SetMainMenuOpen(true);
  w.hub->SavePlayerProfile();
}

}  // namespace kx::test
