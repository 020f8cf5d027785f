// The social windows' rows without a window: what each row shows and which buttons it offers.
#include <gtest/gtest.h>

#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "game/social/conference_window.h"
#include "game/social/friends_window.h"
#include "game/social/leaderboard_window.h"
#include "social_world.h"

namespace kx::test {
namespace {

// Checks row contents and button visibility by building the row components on bare nodes of a
// LoginWorld engine. The leaderboard test hands the manager made-up results through SocialLinks
// and reads back the text of the rows it spawns. The other test sets up friend, member and
// applicant rows directly, then looks at button state and at how many requests reached the
// transport.
std::string TextOf(GameObject* row, const char* child) {
  auto* t = ui::FindChild<ui::Text>(row, child);
  return t ? t->text : "<none>";
}

TEST(SocialRows, LeaderboardRowsShowRankPlusOneAndUnknownNames) {
  LoginWorld d;
  LeaderboardWindowManager* m = nullptr;
  {
    // The batch ends with this block, after the parent and row template are set; by then the
    // manager must be registered in SocialLinks.
    Engine::AwakeBatch batch(*d.world->engine);
    GameObject* host = d.world->engine->CreateObject("Board");
    m = host->AddComponent<LeaderboardWindowManager>();
    m->playerContentParent = ui::CreateNode(host, "Rows")->gameObject();
    // These child names must match the ones TextOf looks up below.
    m->listObjectTemplate = {"Row", [](GameObject& row) {
                               for (const char* n : {"Pos", "Name", "Value"}) ui::AddNode<ui::Text>(&row, n);
                             }};
  }
  backend::GetLeaderboardResult r;
  r.leaderboard = {{0, "Ben", 50, "b"}, {1, "", 30, "a"}};
  ASSERT_EQ(SocialLinks::Get().leaderboard, m);
  SocialLinks::Get().leaderboard->DisplayLeaderboard(r);
  // An ASSERT, because the next lines index both rows.
  ASSERT_EQ(m->playerListObjects.size(), 2u);
  GameObject* first = m->playerListObjects[0].Get();
  GameObject* second = m->playerListObjects[1].Get();
  EXPECT_EQ(TextOf(first, "Pos"), "1");
  EXPECT_EQ(TextOf(first, "Name"), "Ben");
  EXPECT_EQ(TextOf(first, "Value"), "50");
  EXPECT_EQ(TextOf(second, "Pos"), "2");
  EXPECT_EQ(TextOf(second, "Name"), "Unknown");
  // A late answer of an earlier board adds its rows; the next board button clears them all.
  m->DisplayFriendLeaderboard(r);
  EXPECT_EQ(m->playerListObjects.size(), 4u);
  m->ShowFriendRushLeaderboard();
  // Checked before Settle, since the answer to the new request could add rows again.
  EXPECT_TRUE(m->playerListObjects.empty());
  Settle(d);
  EXPECT_EQ(d.transport->Count(backend::kOpGetFriendLeaderboardAroundPlayer), 1);
}

TEST(SocialRows, RowButtonsFollowTheNameAndTheAdminFlag) {
  LoginWorld d;
  d.login->entityId = "me";
  // Declared after d, so it is destroyed first, while the engine it refers to still exists.
  Engine::AwakeBatch batch(*d.world->engine);
  GameObject* host = d.world->engine->CreateObject("Rows");
  auto makeButton = [&](const char* name) {
    ui::Button* b = ui::AddNode<ui::Button>(host, name);
    return b;
  };
  // A friend row with an empty name neither removes nor challenges.
  auto* f = host->AddComponent<FriendListObject>();
  f->friendNameTextObject = ui::AddNode<ui::Text>(host, "FriendName");
  // The entry has an id but blank strings, so the zero counts below can't be put down to an empty
  // friends list.
  d.login->_friends = {backend::FriendInfo{"id1", "", "", {}}};
  f->DeleteFriend();
  f->ChallengeFriend();
  d.Run(3);
  EXPECT_EQ(d.transport->Count(backend::kOpRemoveFriend), 0);
  EXPECT_EQ(d.transport->Count(backend::kOpGetTitlePlayersFromMasterPlayerAccountIds), 0);
  // A refused action must not leave the lock count raised.
  EXPECT_EQ(d.login->GlobalFileLock, 0);

  struct Case {
    std::string id;
    bool admin, kickShown;
  } const cases[] = {{"other", true, true}, {"other", false, false}, {"me", true, false}, {"me", false, false}};
  // Kick needs an admin viewer and a row that isn't the signed-in player: "me" equals entityId, so
  // it stays hidden even with admin true.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + (c.admin ? " admin" : ""));
    GameObject* rowObject = ui::CreateNode(host, "Member")->gameObject();
    auto* row = rowObject->AddComponent<GroupMemberListObject>();
    row->memberNameTxt = ui::AddNode<ui::Text>(rowObject, "Name");
    row->memberRoleTxt = ui::AddNode<ui::Text>(rowObject, "Role");
    row->kickMemberBtn = makeButton("Kick");
    row->SetUpBtn("members", c.id, c.admin);
    // activeSelf reads the button's own flag, so its parent being host rather than the row doesn't
    // matter.
    EXPECT_EQ(row->kickMemberBtn->gameObject()->activeSelf(), c.kickShown);
    EXPECT_EQ(row->memberNameTxt->text, c.id);
    EXPECT_EQ(row->memberRoleTxt->text, "members");
  }
  // Accept depends on the admin flag alone, while the id is kept either way.
  for (bool admin : {true, false}) {
    GameObject* rowObject = ui::CreateNode(host, "Applicant")->gameObject();
    auto* row = rowObject->AddComponent<GroupApplicantListObject>();
    row->memberNameTxt = ui::AddNode<ui::Text>(rowObject, "Name");
    row->acceptMemberBtn = makeButton("Accept");
    row->SetUpBtn("applicant", admin);
    EXPECT_EQ(row->acceptMemberBtn->gameObject()->activeSelf(), admin);
    EXPECT_EQ(row->memberID, "applicant");
  }
}

}  // namespace
}  // namespace kx::test
