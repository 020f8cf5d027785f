#include <gtest/gtest.h>

#include <algorithm>

#include "game/match/actions.h"
#include "game/match/state_library.h"

namespace kx {
namespace {

using nlohmann::json;

class StateLibraryTest : public ::testing::Test {
 protected:
  StateLibraryTest() { RegisterPlayerActionKinds(kinds); }
  bool Load(std::vector<StateSource> sources) {
    errors.clear();
    return library.Load(sources, errors);
  }
  bool ErrorMentions(std::string_view a, std::string_view b = "") const {
    return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
      return e.find(a) != std::string::npos && e.find(b) != std::string::npos;
    });
  }
  ActionKindRegistry kinds;
  PlayerStateLibrary library{kinds};
  std::vector<std::string> errors;
};

TEST_F(StateLibraryTest, RegistersEveryPlayerKind) {
  EXPECT_EQ(kinds.Kinds().size(), 35u);  // the six kicking kinds come from the kicking work
  for (const char* k : {"Player1Move", "AIMove", "PassRoute", "HandleEngagement", "ManCoverage",
                        "StateTimerExit", "GiveUserControlImmediatelyAction"})
    EXPECT_TRUE(kinds.Has(k)) << k;
}

TEST_F(StateLibraryTest, LoadsStatesWithNamedSharedAndInlinePrivateActions) {
  ASSERT_TRUE(Load({
      {"move.json", json::parse(R"({"type": "StateAction", "name": "Chase", "kind": "AIMove",
          "AIPassState": "Throw", "circleCastRadius": 1.5, "playerOnlyMask": ["Players"],
          "defaultDirection": [1, 0]})")},
      {"a.json", json::parse(R"({"type": "PlayerState", "name": "AI", "Notes": "computer",
          "updateActions": ["Chase"],
          "onEnterActions": [{"kind": "PlayAnimation", "animName": "Dive"}]})")},
      {"b.json", json::parse(R"({"type": "PlayerState", "name": "Throw",
          "updateActions": ["Chase", {"kind": "ChangeState", "nextState": "AI"}]})")},
  })) << ::testing::PrintToString(errors);
  const State* ai = library.FindState("AI");
  const State* thr = library.FindState("Throw");
  ASSERT_TRUE(ai && thr);
  EXPECT_EQ(ai->Notes, "computer");
  ASSERT_EQ(ai->updateActions.size(), 1u);
  ASSERT_EQ(thr->updateActions.size(), 2u);
  EXPECT_EQ(ai->updateActions[0], thr->updateActions[0]);  // one shared instance
  auto* chase = dynamic_cast<actions::AIMove*>(ai->updateActions[0]);
  ASSERT_TRUE(chase);
  EXPECT_EQ(chase->AIPassState, thr);
  EXPECT_FLOAT_EQ(chase->circleCastRadius, 1.5f);
  EXPECT_FLOAT_EQ(chase->circleCastDistance, 2);  // default kept
  EXPECT_EQ(chase->playerOnlyMask, 1u << 8);
  EXPECT_EQ(thr->updateActions[1]->nextState, ai);
  auto* anim = dynamic_cast<actions::PlayAnimation*>(ai->onEnterActions[0]);
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->animName, "Dive");
}

TEST_F(StateLibraryTest, ReportsEveryFaultWithFileAndFieldAndLoadsNothing) {
  struct Case {
    const char* json;
    const char* file;
    const char* fragment;
  };
  const Case cases[] = {
      {R"({"type": "PlayerState", "name": "S", "updateActions": [{"kind": "Teleport"}]})", "s.json",
       "updateActions[0].kind: unknown action kind \"Teleport\""},
      {R"({"type": "PlayerState", "name": "S", "updateActions": [{"kind": "AIMove", "speed": 3}]})",
       "s.json", "updateActions[0].speed: unknown field"},
      {R"({"type": "PlayerState", "name": "S", "updateActions": [{"kind": "ChangeState", "nextState": "Nowhere"}]})",
       "s.json", "nextState: unknown state \"Nowhere\""},
      {R"({"type": "PlayerState", "name": "S", "onEnterActions": [null]})", "s.json",
       "onEnterActions[0]: empty action entry"},
      {R"({"type": "PlayerState", "name": "S", "onEnterActions": [""]})", "s.json", "empty action entry"},
      {R"({"type": "PlayerState", "name": "S", "onEnterActions": [{}]})", "s.json", "empty action entry"},
      {R"({"type": "PlayerState", "name": "S", "lateUpdateActions": ["Missing"]})", "s.json",
       "unknown action \"Missing\""},
      {R"({"type": "PlayerState", "name": "S", "updateActions": [{"kind": "DiveAction", "diveTime": "long"}]})",
       "s.json", "diveTime: expected a number"},
      {R"({"type": "PlayerState", "name": "S", "updateActions": [{"kind": "PassRoute", "pointsToReach": [[1]]}]})",
       "s.json", "pointsToReach[0]: expected [x, y]"},
      {R"({"type": "PlayerState", "name": "S", "updateActions": [{"kind": "AIDoPass", "playerOnlyMask": ["Ghosts"]}]})",
       "s.json", "playerOnlyMask: unknown layer"},
      {R"({"type": "PlayerState", "name": "S", "updateActions": [{"kind": "PassDrop", "aiPassQuickVar": 1.5}]})",
       "s.json", "aiPassQuickVar: expected an integer"},
      {R"({"type": "PlayerState", "name": "S", "onUpdate": []})", "s.json", "onUpdate: unknown field"},
      {R"({"type": "StateAction", "name": "X", "kind": "Nope"})", "x.json", "unknown action kind \"Nope\""},
      {R"({"type": "Weather", "name": "W"})", "w.json", "unknown asset type \"Weather\""},
      {R"({"type": "PlayerState"})", "n.json", "name: missing"},
      {R"({"type": "PlayerStateDatabase", "name": "DB", "userControlled": "S"})", "db.json",
       "aiControlled: missing state name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_FALSE(Load({{c.file, json::parse(c.json)}}));
    EXPECT_TRUE(ErrorMentions(c.file, c.fragment)) << ::testing::PrintToString(errors);
  }
  EXPECT_TRUE(library.StateNames().empty());
}

TEST_F(StateLibraryTest, DuplicateNamesAreErrors) {
  EXPECT_FALSE(Load({{"a.json", json::parse(R"({"type": "PlayerState", "name": "S"})")},
                     {"b.json", json::parse(R"({"type": "PlayerState", "name": "S"})")}}));
  EXPECT_TRUE(ErrorMentions("b.json", "defined twice"));
}

TEST_F(StateLibraryTest, DatabaseResolvesItsEightStates) {
  json db = {{"type", "PlayerStateDatabase"}, {"name", "DB"}};
  for (const char* k : {"catchKickState", "blockState", "giveControl", "userControlled",
                        "aiControlled", "engageState", "loseEngagementState", "defaultPresnapState"})
    db[k] = "S";
  db["blockState"] = "B";
  ASSERT_TRUE(Load({{"s.json", json::parse(R"({"type": "PlayerState", "name": "S"})")},
                    {"b.json", json::parse(R"({"type": "PlayerState", "name": "B"})")},
                    {"db.json", db}}))
      << ::testing::PrintToString(errors);
  PlayerStateDatabase out;
  ASSERT_TRUE(library.FillDatabase("DB", out));
  EXPECT_EQ(out.blockState, library.FindState("B"));
  EXPECT_EQ(out.userControlled, library.FindState("S"));
  EXPECT_FALSE(library.FillDatabase("Other", out));
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(AuthoredStates, LoadAndKeepThePairingsTheMatchReliesOn) {
  ActionKindRegistry kinds;
  RegisterPlayerActionKinds(kinds);
  PlayerStateLibrary library(kinds);
  std::vector<std::string> errors;
  ASSERT_TRUE(library.LoadFolder(std::string(KX_DATA_DIR) + "/states", errors))
      << ::testing::PrintToString(errors);
  PlayerStateDatabase db;
  ASSERT_TRUE(library.FillDatabase("Player State Database", db));
  EXPECT_TRUE(CheckDatabasePairings(db, errors)) << ::testing::PrintToString(errors);
  // A database whose user state does not steer is caught.
  State idle;
  db.userControlled = &idle;
  errors.clear();
  EXPECT_FALSE(CheckDatabasePairings(db, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Player1Move"), std::string::npos);
}

}  // namespace
}  // namespace kx
