// Statistics, the two leaderboards and the friends list against the real in-process service.
#include <gtest/gtest.h>

#include "game/core/player_profile.h"
#include "social_world.h"

namespace kx::test {
namespace {

std::vector<std::string> Names(const backend::GetLeaderboardResult& r) {
  std::vector<std::string> out;
  for (const auto& e : r.leaderboard)
    out.push_back(std::to_string(e.position) + ":" + e.displayName + "=" + std::to_string(e.statValue));
  return out;
}

void PostStatistics(LoginWorld& d, int32_t trophies, int32_t longestFieldGoal) {
  PlayerProfile& p = *d.world->current;
  p.SetCurrentTrophies(trophies);
  p.longestFiedlGoal = longestFieldGoal;
  d.login->SetAllStatistics(p);
  Settle(d);
}

TEST(SocialStatistics, OnlyVerifiedAccountsWriteAndTheBoardsRankThem) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  Account ana("ana@example.org", "Ana"), ben("ben@example.org", "Ben"), cyd("cyd@example.org", "Cyd");
  CreateAccount(shared, ana);
  CreateAccount(shared, ben);
  CreateAccount(shared, cyd, /*verify=*/false);
  struct Case {
    Account* who;
    int32_t trophies, fieldGoal;
    int writes;
  } const cases[] = {{&ana, 30, 41}, {&ben, 50, 38}, {&cyd, 90, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who->name);
    auto d = SignIn(shared, *c.who);
    PostStatistics(*d, c.trophies, c.fieldGoal);
    EXPECT_EQ(d->transport->Count(backend::kOpUpdatePlayerStatistics), c.who == &cyd ? 0 : 1);
  }

  auto d = SignIn(shared, ana);
  RecordingWindows windows;
  // The global board of three players in a window of ten; the unverified player never wrote.
  d->login->GetLeaderBoard("Trophies", 0, 10);
  d->login->GetLeaderBoard("Longest Field Goal", 0, 10);
  // The friends board before any friend holds the player alone; the start position is ignored.
  d->login->GetFriendsLeaderBoard("Trophies", 5, 20);
  Settle(*d);
  ASSERT_EQ(windows.global.size(), 2u);
  EXPECT_EQ(Names(windows.global[0]), (std::vector<std::string>{"0:Ben=50", "1:Ana=30"}));
  EXPECT_EQ(Names(windows.global[1]), (std::vector<std::string>{"0:Ana=41", "1:Ben=38"}));
  ASSERT_EQ(windows.friends.size(), 1u);
  EXPECT_EQ(Names(windows.friends[0]), (std::vector<std::string>{"0:Ana=30"}));

  // A friend joins the friends board; the board of a name the title lacks is the backend's error.
  d->login->SubmitAddFriendRequest("Ben");
  Settle(*d);
  d->login->GetFriendsLeaderBoard("Trophies", 0, 20);
  d->login->GetLeaderBoard("Shoe Size", 0, 10);
  Settle(*d);
  ASSERT_EQ(windows.friends.size(), 2u);
  EXPECT_EQ(Names(windows.friends[1]), (std::vector<std::string>{"0:Ben=50", "1:Ana=30"}));
  EXPECT_EQ(windows.global.size(), 2u);
  EXPECT_EQ(d->world->toasts.shown.back().r, 1);
  EXPECT_NE(d->world->toasts.shown.back().text.find("StatisticNotFound"), std::string::npos)
      << d->world->toasts.shown.back().text;
}

TEST(SocialFriends, ListAddRemoveAndRefusals) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  Account ana("ana@example.org", "Ana"), ben("ben@example.org", "Ben"), cyd("cyd@example.org", "Cyd");
  CreateAccount(shared, ana);
  CreateAccount(shared, ben);
  CreateAccount(shared, cyd, /*verify=*/false);

  {
    // The unverified player is told to verify and sends no list request.
    auto d = SignIn(shared, cyd);
    RecordingWindows windows;
    windows.Initialize();
    Settle(*d);
    EXPECT_EQ(d->Toasts("Verify your account to add and challenge friends!"), 1u);
    EXPECT_EQ(d->transport->Count(backend::kOpGetFriendsList), 0);
  }

  auto d = SignIn(shared, ana);
  RecordingWindows windows;
  windows.Initialize();
  Settle(*d);
  EXPECT_TRUE(windows.rows.empty());
  EXPECT_TRUE(d->login->_friends.empty());

  struct Refusal {
    const char* name;
    const char* errorName;
  } const refusals[] = {{"Nobody Here", "AccountNotFound"}, {"Ana", "InvalidRequest"}};
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const size_t before = d->world->toasts.shown.size();
    d->login->SubmitAddFriendRequest(r.name);
    Settle(*d);
    ASSERT_EQ(d->world->toasts.shown.size(), before + 1);
    const Toast& t = d->world->toasts.shown.back();
    EXPECT_NE(t.text.find(r.errorName), std::string::npos) << t.text;
    EXPECT_EQ(t.r, 1);
    EXPECT_EQ(t.g, 0);
    EXPECT_TRUE(d->login->_friends.empty());
  }

  // Adding re-lists the friends: one row per friend, never twice.
  d->login->SubmitAddFriendRequest("Ben");
  Settle(*d);
  d->login->SubmitAddFriendRequest("Cyd");
  Settle(*d);
  EXPECT_EQ(d->Toasts("Friend added successfully!"), 2u);
  EXPECT_EQ(windows.rows, (std::vector<std::string>{"Ben", "Cyd"}));
  ASSERT_EQ(d->login->_friends.size(), 2u);

  // Removing by display name: only that friend goes, and the rows follow.
  d->login->SubmitFriendRemovalRequest("Cyd");
  d->login->SubmitFriendRemovalRequest("");  // a row without a name: no friend matches
  Settle(*d);
  EXPECT_EQ(d->Toasts("Cyd removed from friends list"), 1u);
  EXPECT_EQ(windows.rows, (std::vector<std::string>{"Ben"}));
  EXPECT_EQ(d->transport->Count(backend::kOpRemoveFriend), 1);
}

}  // namespace
}  // namespace kx::test
