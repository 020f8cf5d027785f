/*
 * Loads player states and their actions from JSON and checks the objects that come out. Most tests
 * write small files into a temporary folder of their own, build a new database over it, load it,
 * and then compare pointers and fields or search the load report. Registration has to come before
 * loading, because the "type" text in a file is looked up among the registered types. The last
 * test reads the shipped state files instead and checks the pairings between states that a match
 * depends on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "game/core/content.h"
#include "game/match/actions.h"
#include "game/match/state_library.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

/// An asset database over a temporary folder of JSON files.
class StateAssetsTest : public ::testing::Test {
 protected:
  StateAssetsTest() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at the same time, and the counter separates
    // fixtures within one program, so tests do not read each other's files.
    root = fs::temp_directory_path() / ("kx_states_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(root);
  }
  ~StateAssetsTest() override {
    std::error_code ec;
    // The overload with an error code does not throw when a file cannot be removed; an exception
    // leaving a destructor would end the whole test program.
    fs::remove_all(root, ec);
  }
  // The stream is a temporary, so it closes at the end of the statement and the text is on disk
  // before a load reads it.
  void Write(const std::string& file, const std::string& text) { std::ofstream(root / file) << text; }
  // Replaces the database on each call, so nothing registered or loaded earlier carries over. It
  // registers the state types alone; a test whose files hold other types, such as Team, has to set
  // up its database itself.
  LoadReport Load() {
    db = std::make_unique<AssetDatabase>(root);
    RegisterPlayerStateTypes(*db);
    return db->LoadAll();
  }
  fs::path root;
  std::unique_ptr<AssetDatabase> db;
};

TEST_F(StateAssetsTest, RegistersEveryPlayerKind) {
  Load();
  const auto kinds = PlayerActionKindNames();
  // The exact count makes a kind added to or dropped from the name list show up here, while the
  // loop below catches a listed kind that has no registration.
  EXPECT_EQ(kinds.size(), 35u);  // the six kicking kinds come from the kicking module
  for (const auto& k : kinds) EXPECT_TRUE(db->IsRegistered(k)) << k;
  EXPECT_TRUE(db->IsRegistered("State"));
  EXPECT_TRUE(db->IsRegistered("PlayerStateDatabase"));
}

TEST_F(StateAssetsTest, NamedActionsAreSharedAndInlineOnesPrivate) {
  // The three files refer to each other in a ring: Chase names Throw, Throw's route names AI, and
  // AI lists Chase. No load order has every target ready beforehand, so names must also resolve to
  // assets that come later.
  Write("chase.json", R"({"type": "AIMove", "name": "Chase", "AIPassState": "Throw",
      "circleCastRadius": 1.5, "playerOnlyMask": ["Players"], "defaultDirection": [1, 0]})");
  Write("ai.json", R"({"type": "State", "name": "AI", "Notes": "computer",
      "updateActions": ["Chase"],
      "onEnterActions": [{"type": "PlayAnimation", "animName": "Dive"}]})");
  Write("throw.json", R"({"type": "State", "name": "Throw",
      "updateActions": ["Chase", {"type": "PassRoute", "nextState": "AI",
                                  "pointsToReach": [{"x": 5, "y": 0}, {"x": 0, "y": -3}]}]})");
  LoadReport report = Load();
  ASSERT_TRUE(report.ok()) << report.ToString();
  const State* ai = db->Get<State>("AI");
  const State* thr = db->Get<State>("Throw");
  ASSERT_TRUE(ai && thr);
  EXPECT_EQ(ai->Notes, "computer");
  ASSERT_EQ(ai->updateActions.size(), 1u);
  ASSERT_EQ(thr->updateActions.size(), 2u);
  EXPECT_EQ(ai->updateActions[0].get(), thr->updateActions[0].get());  // one shared instance
  auto* chase = dynamic_cast<actions::AIMove*>(ai->updateActions[0].get());
  ASSERT_TRUE(chase);
  // Comparing addresses shows that the reference leads to the very object the database hands out,
  // not to a copy with the same name.
  EXPECT_EQ(chase->AIPassState.get(), thr);
  EXPECT_FLOAT_EQ(chase->circleCastRadius, 1.5f);
  EXPECT_FLOAT_EQ(chase->circleCastDistance, 2);  // default kept
  // The layer name has become layer 8. The check on layer 0 rules out a mask that simply lets
  // everything through.
  EXPECT_TRUE(chase->playerOnlyMask.Contains(8));
  EXPECT_FALSE(chase->playerOnlyMask.Contains(0));
  auto* route = dynamic_cast<actions::PassRoute*>(thr->updateActions[1].get());
  ASSERT_TRUE(route);
  EXPECT_EQ(route->nextState.get(), ai);
  EXPECT_EQ(route->pointsToReach, (std::vector<Vec2>{{5, 0}, {0, -3}}));
  auto* anim = dynamic_cast<actions::PlayAnimation*>(ai->onEnterActions[0].get());
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->animName, "Dive");
}

TEST_F(StateAssetsTest, FaultsNameTheFileAndTheField) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  const Case cases[] = {
      {R"({"type": "State", "name": "S", "updateActions": [{"type": "Teleport"}]})", "Teleport"},
      {R"({"type": "State", "name": "S", "updateActions": [{"type": "AIMove", "speed": 3}]})", "speed"},
      {R"({"type": "State", "name": "S", "updateActions": [{"type": "ChangeState", "nextState": "Nowhere"}]})", "Nowhere"},
      {R"({"type": "State", "name": "S", "onEnterActions": [null]})", "empty action entry"},
      {R"({"type": "State", "name": "S", "onEnterActions": [""]})", "empty action entry"},
      {R"({"type": "State", "name": "S", "lateUpdateActions": ["Missing"]})", "Missing"},
      {R"({"type": "State", "name": "S", "updateActions": [{"type": "DiveAction", "diveTime": "long"}]})", "diveTime"},
      {R"({"type": "State", "name": "S", "updateActions": [{"type": "PassRoute", "pointsToReach": [{"x": 1, "z": 2}]}]})", "z"},
      {R"({"type": "State", "name": "S", "updateActions": [{"type": "AIDoPass", "playerOnlyMask": ["Ghosts"]}]})",
       "unknown layer \"Ghosts\""},
      {R"({"type": "State", "name": "S", "updateActions": [{"type": "PassDrop", "aiPassQuickVar": 1.5}]})", "aiPassQuickVar"},
      {R"({"type": "State", "name": "S", "onUpdate": []})", "onUpdate"},
      {R"({"type": "State", "name": "S", "updateActions": [{"type": "AIMove", "AIPassState": "Team A"}]})", "AIPassState"},
      {R"({"type": "PlayerStateDatabase", "name": "DB", "userControlled": "S"})", "missing state name"},
  };
  // This asset exists under another type, so the "Team A" row tests a name that leads to the wrong
  // kind of asset rather than to nothing.
  Write("team.json", R"({"type": "Team", "name": "Team A"})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Write("bad.json", c.json);
    // Load() would not do here: team.json needs the content types as well. Each row overwrites
    // bad.json and gets a new database, so the faults of one row cannot satisfy the next.
    db = std::make_unique<AssetDatabase>(root);
    RegisterContentTypes(*db);
    RegisterPlayerStateTypes(*db);
    LoadReport report = db->LoadAll();
    ASSERT_FALSE(report.ok());
    const std::string text = report.ToString();
    EXPECT_NE(text.find("bad.json"), std::string::npos) << text;
    EXPECT_NE(text.find(c.fragment), std::string::npos) << text;
  }
}

TEST_F(StateAssetsTest, DatabaseResolvesItsEightStates) {
  // One field gets B and the other seven get S, so a block state copied from the wrong field would
  // show as S.
  Write("s.json", R"({"type": "State", "name": "S"})");
  Write("b.json", R"({"type": "State", "name": "B"})");
  Write("db.json", R"({"type": "PlayerStateDatabase", "name": "DB", "catchKickState": "S",
      "blockState": "B", "giveControl": "S", "userControlled": "S", "aiControlled": "S",
      "engageState": "S", "loseEngagementState": "S", "defaultPresnapState": "S"})");
  LoadReport report = Load();
  ASSERT_TRUE(report.ok()) << report.ToString();
  PlayerStateDatabase out;
  db->Get<PlayerStateDatabaseAsset>("DB")->CopyTo(out);
  EXPECT_EQ(out.blockState, db->Get<State>("B"));
  EXPECT_EQ(out.userControlled, db->Get<State>("S"));
}

TEST(AuthoredStates, LoadWithTheContentAndKeepThePairingsTheMatchReliesOn) {
  AssetDatabase db(KX_DATA_DIR);
  RegisterContentTypes(db);
  RegisterPlayerStateTypes(db);
  std::vector<std::string> files;
  // Walks the subfolders too, so a newly added state file is covered without a change here. Paths
  // are made relative to the data folder, which is the root the database was given.
  for (const auto& e : fs::recursive_directory_iterator(fs::path(KX_DATA_DIR) / "states"))
    if (e.path().extension() == ".json") files.push_back(fs::relative(e.path(), KX_DATA_DIR).string());
  LoadReport report = db.LoadFiles(files);
  ASSERT_TRUE(report.ok()) << report.ToString();
  auto* asset = db.Get<PlayerStateDatabaseAsset>("Player State Database");
  ASSERT_TRUE(asset);
  PlayerStateDatabase states;
  asset->CopyTo(states);
  std::vector<std::string> errors;
  EXPECT_TRUE(CheckDatabasePairings(states, errors)) << ::testing::PrintToString(errors);
  // A database whose user state does not steer is caught.
  State idle;
  // An empty state has no action that steers. Because this is the one field changed in a database
  // that just passed, exactly one error is expected.
  states.userControlled = &idle;
  // Emptied so that the count below covers the second check alone.
  errors.clear();
  EXPECT_FALSE(CheckDatabasePairings(states, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Player1Move"), std::string::npos);
}

}  // namespace
}  // namespace kx
