// Online opponents and friend challenges against the real in-process service: the pick on the
// trophies board, the download of the picked player's record into the opponent profile and
// the session hub's launch, and the failure paths with their file-operation counts.
#include <set>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/player_profile.h"
#include "game/core/save_record.h"
#include "game/core/session_manager.h"
#include "social_world.h"

namespace kx::test {
namespace {

// A snapshot of what a search or challenge left behind. The defaults describe a world in which
// nothing was launched.
struct Launch {
  bool started = false;
  GameType type = GameType::Exhibition;
  std::string opponent;
};

Launch Launched(LoginWorld& d) {
  SessionManager& hub = *d.world->hub;
  Launch l;
  // A launch is recognised by identity: the hub's opponent must be the very Team object of the
  // network profile. The null check keeps two null pointers from counting as a match.
  l.started = hub.AITeam != nullptr && hub.AITeam == d.world->network->playerTeam.get();
  l.type = hub.gameType;
  // ResetLaunch does not clear this name, so after a failed search it can still be the previous
  // opponent's. Read it together with `started`.
  l.opponent = d.world->network->userDisplayName;
  return l;
}

// Puts the hub back to its state before a launch, so that a later `started` can only come from the
// search that follows.
void ResetLaunch(LoginWorld& d) {
  d.world->hub->AITeam = nullptr;
  d.world->hub->gameType = GameType::Exhibition;
}

// Puts the signed-in player on the trophies board, where the search looks for opponents, and
// settles so that the next search already sees the entry.
void PostTrophies(LoginWorld& d, int32_t trophies) {
  d.world->current->SetCurrentTrophies(trophies);
  d.login->SetAllStatistics(*d.world->current);
  Settle(d);
}

// The board grows step by step: the player alone, then one other, then four. Each size has its own
// rule for who may be picked.
TEST(SocialOpponents, TheSearchPicksAnotherPlayerWheneverThereIsOne) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  Account ana("ana@example.org", "Ana");
  CreateAccount(shared, ana);
  {
    // Only the player on the board: his own record becomes the opponent's.
    auto d = SignIn(shared, ana);
    PostTrophies(*d, 10);
    d->login->StartMultiplayerSearch();
    Settle(*d);
    Launch l = Launched(*d);
    EXPECT_TRUE(l.started);
    EXPECT_EQ(l.type, GameType::Multiplayer);
    EXPECT_EQ(l.opponent, "Ana");
    // Back at zero means that each file operation the search counted was also released.
    EXPECT_EQ(d->login->GlobalFileLock, 0);
  }
  // Held by pointer, so the accounts stay at their addresses while the vector grows.
  std::vector<std::unique_ptr<Account>> others;
  const char* names[] = {"Ben", "Cyd", "Dee", "Eli"};
  for (int i = 0; i < 4; ++i) {
    others.push_back(std::make_unique<Account>(std::string(names[i]) + "@example.org", names[i]));
    CreateAccount(shared, *others.back());
    {
      auto d = SignIn(shared, *others.back());
      // Ben gets 20, Cyd 21, Dee 22 and Eli 23, all above Ana's 10, so no two players tie.
      PostTrophies(*d, 20 + i);
    }
    if (i == 0) {
      // One other player: whatever the random index, he is the pick.
      auto a = SignIn(shared, ana);
      // One right pick could be luck with a random index, so the search is repeated.
      for (int round = 0; round < 4; ++round) {
        ResetLaunch(*a);
        a->login->StartMultiplayerSearch();
        Settle(*a);
        EXPECT_EQ(Launched(*a).opponent, "Ben");
        EXPECT_TRUE(Launched(*a).started);
      }
    }
  }
  // Many: never the player himself, and the random pick reaches more than one of them.
  auto a = SignIn(shared, ana);
  std::set<std::string> picked;
  // With an even choice among four players, 16 picks would all agree about once in 4^15, or a
  // billion, runs, so asking for two different names is a stable check.
  for (int round = 0; round < 16; ++round) {
    ResetLaunch(*a);
    a->login->StartMultiplayerSearch();
    Settle(*a);
    ASSERT_TRUE(Launched(*a).started);
    picked.insert(Launched(*a).opponent);
  }
  EXPECT_EQ(picked.count("Ana"), 0u);
  EXPECT_GE(picked.size(), 2u);
  for (const std::string& p : picked) EXPECT_TRUE(p == "Ben" || p == "Cyd" || p == "Dee" || p == "Eli") << p;
  EXPECT_EQ(a->login->GlobalFileLock, 0);
  ASSERT_NE(GameSave::networkPlayerData, nullptr);
  EXPECT_FALSE(a->world->network->playerTeam->playerDataSets.empty());
}

TEST(SocialOpponents, FailuresReportReleaseTheirCountsAndStartNoMatch) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  Account ana("ana@example.org", "Ana"), ben("ben@example.org", "Ben");
  CreateAccount(shared, ana);
  CreateAccount(shared, ben);
  {
    auto b = SignIn(shared, ben);
    // Gives the search a valid opponent, so a failure below comes from the scripted answer and not
    // from an empty board.
    PostTrophies(*b, 40);
  }
  auto d = SignIn(shared, ana);
  PostTrophies(*d, 10);
  const char* kFailed = "Multiplayer failed! Check your connection and try again!";
  // The cases follow the chain of requests: board, title account, file listing, download, record.
  // A script must spoil one answer only, since the later cases need the earlier requests to work
  // again. Failed requests and an empty board lead back to the intro, while the other unusable
  // answers leave the player where he is.
  struct Case {
    const char* what;
    std::function<void(ScriptedTransport&)> script;
    const char* toast;
    int restarts;  // back to the intro
  } const cases[] = {
      {"board request fails", [](ScriptedTransport& t) { t.Fail(backend::kOpGetLeaderboardAroundPlayer, 1001); }, kFailed, 1},
      {"board has no entry",
       [](ScriptedTransport& t) {
         t.Answer(backend::kOpGetLeaderboardAroundPlayer, {{"leaderboard", nlohmann::json::array()}});
       },
       kFailed, 1},
      {"no title account",
       [](ScriptedTransport& t) {
         t.Answer(backend::kOpGetTitlePlayersFromMasterPlayerAccountIds, nlohmann::json::object());
       },
       kFailed, 0},
      {"listing fails", [](ScriptedTransport& t) { t.Fail(backend::kOpGetFiles, 1001); }, kFailed, 1},
      {"no files",
       [](ScriptedTransport& t) {
         t.Answer(backend::kOpGetFiles, {{"metadata", nlohmann::json::object()}});
       },
       "Multiplayer Challenge Request Failed!", 0},
      {"download fails", [](ScriptedTransport& t) { t.Fail("WebGet", 1001); }, "Failed to Connect!", 1},
      {"empty record", [](ScriptedTransport& t) { t.Answer("WebGet", ""); }, kFailed, 0},
      {"unreadable record", [](ScriptedTransport& t) { t.Answer("WebGet", R"({"c": "lots"})"); }, kFailed, 0},
      {"out-of-range record", [](ScriptedTransport& t) { t.Answer("WebGet", R"({"pDS": [{"p": 99}]})"); }, kFailed, 0},
  };
  // The record is static and outlives a test, so one left by an earlier search would break the
  // null check in the loop.
  GameSave::networkPlayerData.reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLaunch(*d);
    // Several cases share a toast text and the toasts add up over the loop, so the counts are
    // compared with those before the case.
    const size_t toastsBefore = d->Toasts(c.toast);
    const int restartsBefore = d->screens.restartsAtIntro;
    c.script(*d->transport);
    d->login->StartMultiplayerSearch();
    Settle(*d);
    EXPECT_FALSE(Launched(*d).started);
    EXPECT_EQ(d->Toasts(c.toast), toastsBefore + 1);
    EXPECT_EQ(d->screens.restartsAtIntro - restartsBefore, c.restarts);
    EXPECT_EQ(d->login->GlobalFileLock, 0);
    EXPECT_EQ(GameSave::networkPlayerData, nullptr);  // nothing half-read is kept
  }
}

TEST(SocialOpponents, ARecordWithSomeFieldsKeepsTheRestAndARosterlessOnePlaysTheComputerRoster) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  Account ana("ana@example.org", "Ana"), ben("ben@example.org", "Ben");
  CreateAccount(shared, ana);
  CreateAccount(shared, ben);
  {
    auto b = SignIn(shared, ben);
    PostTrophies(*b, 40);
  }
  auto d = SignIn(shared, ana);
  PostTrophies(*d, 10);
  // This world's network team has no roster of its own: the default team's stands in.
  ASSERT_TRUE(d->world->network->playerTeam->playerDataSets.empty());
  // A copy taken before the launch, so the comparison below does not depend on what the launch
  // does to the default team.
  const std::vector<PlayerData> authored = d->world->defaults->playerTeam->playerDataSets;
  ASSERT_FALSE(authored.empty());

  // The expectations below show the mapping: "cs" fills CitySchool, "m" the mascot and "pDS" the
  // roster, whose empty list brings in the default one.
  d->transport->Answer("WebGet", R"({"cs": "Rivertown", "m": "Otters", "pDS": []})");
  d->login->StartMultiplayerSearch();
  Settle(*d);
  ASSERT_TRUE(Launched(*d).started);
  // Used again after the second launch, so the next record has to be read into this same Team
  // object.
  Team& team = *d->world->network->playerTeam;
  EXPECT_EQ(team.CitySchool, "Rivertown");
  EXPECT_EQ(team.teamMascot, "Otters");
  ASSERT_EQ(team.playerDataSets.size(), authored.size());  // not an empty team
  EXPECT_EQ(team.playerDataSets.front().n, authored.front().n);

  // The next opponent's record holds only a mascot: the city stays from the record before.
  ResetLaunch(*d);
  d->transport->Answer("WebGet", R"({"m": "Herons"})");
  d->login->StartMultiplayerSearch();
  Settle(*d);
  ASSERT_TRUE(Launched(*d).started);
  EXPECT_EQ(team.CitySchool, "Rivertown");
  EXPECT_EQ(team.teamMascot, "Herons");
}

TEST(SocialChallenges, AFriendIsDownloadedAndPlayedAndFailuresReleaseTheCount) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  Account ana("ana@example.org", "Ana"), ben("ben@example.org", "Ben");
  CreateAccount(shared, ana);
  CreateAccount(shared, ben);
  auto d = SignIn(shared, ana);
  d->login->SubmitAddFriendRequest("Ben");
  // Adding already lists the friends again, so this is a second listing. The size of one below
  // shows that a listing replaces the list and does not append to it.
  d->login->GetFriends();
  Settle(*d);
  ASSERT_EQ(d->login->_friends.size(), 1u);

  // A name that is no friend's sends nothing.
  d->login->InitFriendDataFileRequest("Stranger");
  Settle(*d);
  // The name is matched against the loaded friends before any lookup, so the count since sign-in
  // stays at zero.
  EXPECT_EQ(d->transport->Count(backend::kOpGetTitlePlayersFromMasterPlayerAccountIds), 0);

  // Unlike the online search, each failure here keeps the player in the menu, so the table needs
  // no restart count.
  struct Case {
    const char* what;
    std::function<void(ScriptedTransport&)> script;
    const char* toast;  // empty: none of the challenge's toasts
  } const cases[] = {
      {"friend without a saved file",
       [](ScriptedTransport& t) {
         t.Answer(backend::kOpGetFiles, {{"metadata", nlohmann::json::object()}});
       },
       "Friend Challenge Request Failed!"},
      {"lookup fails", [](ScriptedTransport& t) { t.Fail(backend::kOpGetTitlePlayersFromMasterPlayerAccountIds, 1001); },
       "Failed to handle network data! Check your connection and try again!"},
      {"listing fails", [](ScriptedTransport& t) { t.Fail(backend::kOpGetFiles, 1001); },
       "Failed to handle network data! Check your connection and try again!"},
      {"no title account",
       [](ScriptedTransport& t) {
         t.Answer(backend::kOpGetTitlePlayersFromMasterPlayerAccountIds, nlohmann::json::object());
       },
       ""},
      {"download fails", [](ScriptedTransport& t) { t.Fail("WebGet", 1001); }, "Failed to Connect!"},
      {"empty record", [](ScriptedTransport& t) { t.Answer("WebGet", ""); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLaunch(*d);
    c.script(*d->transport);
    d->login->InitFriendDataFileRequest("Ben");
    Settle(*d);
    EXPECT_FALSE(Launched(*d).started);
    EXPECT_EQ(d->login->GlobalFileLock, 0);
    EXPECT_EQ(d->screens.restartsAtIntro, 0);  // a challenge never leaves the menu
    // Tests the first character, so an empty string skips the toast count for that case.
    if (*c.toast) {
      EXPECT_EQ(d->Toasts(c.toast), 1u);
    }
    // Two cases expect the same text, and each counts exactly one, so the list is emptied between
    // them.
    d->world->toasts.shown.clear();
  }

  // The same request without a script now succeeds, which shows that the failures before it left
  // nothing behind that blocks a later challenge.
  ResetLaunch(*d);
  d->login->InitFriendDataFileRequest("Ben");
  Settle(*d);
  Launch l = Launched(*d);
  EXPECT_TRUE(l.started);
  EXPECT_EQ(l.type, GameType::FriendlyChallenge);
  EXPECT_EQ(l.opponent, "Ben");
  EXPECT_EQ(d->login->friendInfoForChallenge->titleDisplayName, "Ben");
  EXPECT_EQ(d->login->GlobalFileLock, 0);
}

}  // namespace
}  // namespace kx::test
