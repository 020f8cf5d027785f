// Contract of statistics, leaderboards, friends and groups. Runs against every fixture.
#include "harness.h"

namespace kx::backend::test {
namespace {

using Social = ContractTest;

void SetStat(Player& p, const std::string& name, int value) {
  auto r = KX_AWAIT(Empty, *p.client, UpdatePlayerStatistics({{{name, value}}}, ok, err));
  // ASSERT leaves only this helper, not the test that called it, so after a failure the test
  // carries on with the statistic unset.
  ASSERT_TRUE(r.ok()) << r.error->Report();
}

// Keeps the order of the board, so comparing the result checks the ranking as well as who is on
// it.
std::vector<std::string> Ids(const GetLeaderboardResult& r) {
  std::vector<std::string> ids;
  for (const auto& e : r.leaderboard) ids.push_back(e.playerId);
  return ids;
}

TEST_P(Social, StatisticsAreTheTitlesOnly) {
  Player p = NewPlayer(*h, "stats");
  // Covers a negative value and 2147483647, the largest a 32-bit signed int can hold; both must
  // come back unchanged.
  ASSERT_TRUE(KX_AWAIT(Empty, *p.client,
                       UpdatePlayerStatistics({{{"Level", 7}, {"Trophies", -3}, {"Touchdowns", 2147483647}}}, ok, err))
                  .ok());
  // One valid and one unknown name in the same request. The update is all or nothing, so the read
  // below must still find Level at 7 and not 8.
  auto bad = KX_AWAIT(Empty, *p.client, UpdatePlayerStatistics({{{"Level", 8}, {"Made Up", 1}}}, ok, err));
  EXPECT_EQ(bad.code(), Code(ErrorCode::StatisticNotFound));
  // An empty list of names asks for every statistic the player has; the later call with "Level"
  // gets just that one.
  auto read = KX_AWAIT(GetPlayerStatisticsResult, *p.client, GetPlayerStatistics({}, ok, err));
  ASSERT_TRUE(read.ok());
  std::map<std::string, int> got;
  // Gathering into a map makes the comparison independent of the order in which the service lists
  // them.
  for (const auto& s : read.value->statistics) got[s.statisticName] = s.value;
  EXPECT_EQ(got, (std::map<std::string, int>{{"Level", 7}, {"Touchdowns", 2147483647}, {"Trophies", -3}}))
      << "a refused update changes nothing";
  auto some = KX_AWAIT(GetPlayerStatisticsResult, *p.client, GetPlayerStatistics({{"Level"}}, ok, err));
  ASSERT_TRUE(some.ok());
  EXPECT_EQ(some.value->statistics.size(), 1u);
}

TEST_P(Social, LeaderboardsTopAndAroundThePlayer) {
  std::vector<Player> ps;
  for (int i = 0; i < 7; ++i) {
    ps.push_back(NewPlayer(*h, "board" + std::to_string(i)));
    ASSERT_TRUE(KX_AWAIT(UpdateUserTitleDisplayNameResult, *ps[i].client,
                         UpdateUserTitleDisplayName({"Board " + std::to_string(i)}, ok, err))
                    .ok());
    // The values run from 0 to 600 without ties, so the ranking is certain: ps[i] stands at
    // position 6 - i.
    SetStat(ps[i], "Trophies", 100 * i);  // ps[6] leads
  }
  auto top = KX_AWAIT(GetLeaderboardResult, *ps[0].client, GetLeaderboard({"Trophies", 0, 3}, ok, err));
  ASSERT_TRUE(top.ok());
  EXPECT_EQ(Ids(*top.value), (std::vector<std::string>{ps[6].playerId, ps[5].playerId, ps[4].playerId}));
  // Positions count from 0, so the leader has 0 and not 1.
  EXPECT_EQ(top.value->leaderboard[0].position, 0);
  EXPECT_EQ(top.value->leaderboard[0].statValue, 600);
  EXPECT_EQ(top.value->leaderboard[0].displayName, "Board 6");
  // Seven players fill positions 0 to 6. Starting at 5 leaves two of them, so asking for ten
  // entries gives a short page and no error. The position in an entry counts from the top of the
  // board, not of the page.
  auto page = KX_AWAIT(GetLeaderboardResult, *ps[0].client, GetLeaderboard({"Trophies", 5, 10}, ok, err));
  ASSERT_TRUE(page.ok());
  ASSERT_EQ(page.value->leaderboard.size(), 2u);
  EXPECT_EQ(page.value->leaderboard[0].position, 5);

  // Around: centred where it can be, clipped at the ends, always holding the player.
  struct Case {
    int player;
    int count;
    std::vector<int> expected;  // indexes into ps, best first
  };
  // With count 3, ps[3] at position 3 gets positions 2 to 4, which are ps[4], ps[3] and ps[2]. The
  // leader ps[6] has nobody above him, so his window slides down to 6, 5, 4 and keeps its size;
  // for the last player ps[0] it slides up to 2, 1, 0. A count of 20 exceeds the board and returns
  // all seven.
  for (const Case& c : std::vector<Case>{
           {3, 3, {4, 3, 2}}, {6, 3, {6, 5, 4}}, {0, 3, {2, 1, 0}}, {0, 1, {0}}, {3, 20, {6, 5, 4, 3, 2, 1, 0}}}) {
    auto around = KX_AWAIT(GetLeaderboardResult, *ps[c.player].client,
                           GetLeaderboardAroundPlayer({"", "Trophies", c.count}, ok, err));
    ASSERT_TRUE(around.ok());
    std::vector<std::string> want;
    for (int i : c.expected) want.push_back(ps[i].playerId);
    EXPECT_EQ(Ids(*around.value), want) << "player " << c.player << " count " << c.count;
  }
  // A player without the statistic still stands in the window (with 0).
  Player fresh = NewPlayer(*h, "fresh");
  auto withFresh = KX_AWAIT(GetLeaderboardResult, *fresh.client, GetLeaderboardAroundPlayer({"", "Trophies", 3}, ok, err));
  ASSERT_TRUE(withFresh.ok());
  ASSERT_FALSE(withFresh.value->leaderboard.empty());
  // ps[0] has a stored 0 as well, so this also settles the tie: the player without a stored value
  // comes behind him, at the very end.
  EXPECT_EQ(withFresh.value->leaderboard.back().playerId, fresh.playerId);
  EXPECT_EQ(withFresh.value->leaderboard.back().statValue, 0);

  // Each row spoils one field and leaves the others valid, so the code belongs to that field.
  // Counts of 0 and 101 are both refused, as is a negative start.
  for (const auto& [req, code] :
       std::vector<std::pair<GetLeaderboardRequest, ErrorCode>>{{{"Nope", 0, 10}, ErrorCode::StatisticNotFound},
                                                                {{"Trophies", 0, 0}, ErrorCode::InvalidRequest},
                                                                {{"Trophies", 0, 101}, ErrorCode::InvalidRequest},
                                                                {{"Trophies", -1, 10}, ErrorCode::InvalidRequest}})
    EXPECT_EQ(KX_AWAIT(GetLeaderboardResult, *ps[0].client, GetLeaderboard(req, ok, err)).code(), Code(code));
}

TEST_P(Social, FriendsAreOneWayFoundByOneKeyAndRankedTogether) {
  Player me = RegisteredPlayer(*h, "me-user");
  Player ann = RegisteredPlayer(*h, "ann-user");
  Player bob = RegisteredPlayer(*h, "bob-user");
  Player cy = RegisteredPlayer(*h, "cy-user");
  // One of id, username, e-mail, display name, each finding its player.
  ASSERT_TRUE(KX_AWAIT(AddFriendResult, *me.client, AddFriend({ann.playerId, "", "", ""}, ok, err)).ok());
  // The username is found whatever its case; the list further down still shows it as registered,
  // "bob-user".
  ASSERT_TRUE(KX_AWAIT(AddFriendResult, *me.client, AddFriend({"", "BOB-user", "", ""}, ok, err)).ok());
  ASSERT_TRUE(KX_AWAIT(AddFriendResult, *me.client, AddFriend({"", "", "cy-user@example.com", ""}, ok, err)).ok());
  // Ann was added by her id and is now named by her display name. Duplicates are recognised by the
  // account found, not by the key used.
  EXPECT_EQ(KX_AWAIT(AddFriendResult, *me.client, AddFriend({"", "", "", "ann-user DN"}, ok, err)).code(),
            Code(ErrorCode::UsersAlreadyFriends));
  // No key at all, two keys at once, and oneself. The second row is refused although both keys
  // lead to Ann, and with InvalidRequest even though she is already a friend.
  for (const AddFriendRequest& bad :
       {AddFriendRequest{}, AddFriendRequest{ann.playerId, "ann-user", "", ""}, AddFriendRequest{me.playerId, "", "", ""}})
    EXPECT_EQ(KX_AWAIT(AddFriendResult, *me.client, AddFriend(bad, ok, err)).code(), Code(ErrorCode::InvalidRequest));
  // The request is well formed but its key matches nobody, which is why the code differs from the
  // rows above.
  EXPECT_EQ(KX_AWAIT(AddFriendResult, *me.client, AddFriend({"", "", "", "Nobody Here"}, ok, err)).code(),
            Code(ErrorCode::AccountNotFound));

  auto list = KX_AWAIT(GetFriendsListResult, *me.client, GetFriendsList({true, {true, true, true}}, ok, err));
  ASSERT_TRUE(list.ok());
  // Exactly three: none of the refused requests left an entry behind.
  ASSERT_EQ(list.value->friends.size(), 3u);
  EXPECT_EQ(list.value->friends[0].friendPlayerId, ann.playerId) << "in the order added";
  EXPECT_EQ(list.value->friends[0].titleDisplayName, "ann-user DN");
  EXPECT_EQ(list.value->friends[1].username, "bob-user");
  // These friends were registered with e-mail addresses, but none may show up in the profiles that
  // another player gets.
  for (const auto& f : list.value->friends) EXPECT_TRUE(f.profile.contactEmails.empty());
  auto theirs = KX_AWAIT(GetFriendsListResult, *ann.client, GetFriendsList({}, ok, err));
  ASSERT_TRUE(theirs.ok());
  EXPECT_TRUE(theirs.value->friends.empty()) << "friendship is one-way";

  // The friends board ranks me among my friends only.
  Player stranger = NewPlayer(*h, "stranger");
  // Would lead the board by far, so a board that let in anyone but friends could not pass.
  SetStat(stranger, "Trophies", 9999);
  SetStat(me, "Trophies", 50);
  SetStat(ann, "Trophies", 70);
  SetStat(bob, "Trophies", 10);
  auto board = KX_AWAIT(GetLeaderboardResult, *me.client,
                        GetFriendLeaderboardAroundPlayer({me.playerId, "Trophies", 20}, ok, err));
  ASSERT_TRUE(board.ok());
  // Cy is a friend without a Trophies value and does not appear, although the count of 20 leaves
  // room. The caller is kept in a window without a value; friends are not.
  EXPECT_EQ(Ids(*board.value), (std::vector<std::string>{ann.playerId, me.playerId, bob.playerId}));
  // Being friends with Ann does not help: a player can ask for the friends board around himself,
  // not around someone else.
  EXPECT_EQ(KX_AWAIT(GetLeaderboardResult, *me.client, GetFriendLeaderboardAroundPlayer({ann.playerId, "Trophies", 20}, ok, err))
                .code(),
            Code(ErrorCode::AccessDenied));

  ASSERT_TRUE(KX_AWAIT(Empty, *me.client, RemoveFriend({bob.playerId}, ok, err)).ok());
  ASSERT_TRUE(KX_AWAIT(Empty, *me.client, RemoveFriend({bob.playerId}, ok, err)).ok()) << "idempotent";
  auto after = KX_AWAIT(GetFriendsListResult, *me.client, GetFriendsList({}, ok, err));
  ASSERT_TRUE(after.ok());
  // Ann and Cy remain; removing Bob a second time took nobody else away.
  EXPECT_EQ(after.value->friends.size(), 2u);
}

TEST_P(Social, GroupsCheckAdminRights) {
  Player admin = NewPlayer(*h, "g-admin");
  Player joe = NewPlayer(*h, "g-joe");
  Player kim = NewPlayer(*h, "g-kim");
  // Holds a non-ASCII letter, a quote and a piece of SQL. The same text is expected back from
  // ListMembership, so it must pass through storage as plain data.
  const std::string name = "Zoë's '); DROP TABLE entity_groups;--";
  auto made = KX_AWAIT(CreateGroupResult, *admin.client, CreateGroup({admin.entity, name}, ok, err));
  ASSERT_TRUE(made.ok()) << made.error->Report();
  EntityKey group = made.value->group;
  EXPECT_EQ(group.type, kGroupEntity);
  EXPECT_EQ(made.value->adminRoleId, kAdminsRole);
  EXPECT_EQ(KX_AWAIT(CreateGroupResult, *joe.client, CreateGroup({admin.entity, "theirs"}, ok, err)).code(), Code(ErrorCode::AccessDenied))
      << "a group is made for one's own entity only";

  // Takes over only the group's id. Calls below use this key and the full `group` side by side,
  // and both must reach the same group.
  EntityKey idOnly{group.id, ""};
  ASSERT_TRUE(KX_AWAIT(ApplyToGroupResult, *joe.client, ApplyToGroup({idOnly, joe.entity, ""}, ok, err)).ok());
  ASSERT_TRUE(KX_AWAIT(ApplyToGroupResult, *kim.client, ApplyToGroup({idOnly, kim.entity, ""}, ok, err)).ok());
  // Kim names Joe as the applicant. An application can be made for one's own entity only, just as
  // with creating a group.
  EXPECT_EQ(KX_AWAIT(ApplyToGroupResult, *kim.client, ApplyToGroup({idOnly, joe.entity, ""}, ok, err)).code(),
            Code(ErrorCode::AccessDenied));
  EXPECT_EQ(KX_AWAIT(ApplyToGroupResult, *kim.client, ApplyToGroup({{"ffffffffffffffff", ""}, kim.entity, ""}, ok, err)).code(),
            Code(ErrorCode::GroupNotFound));
  // Joe's application is still open, and applying alone does not make him a member.
  EXPECT_EQ(KX_AWAIT(ListGroupApplicationsResult, *joe.client, ListGroupApplications({group}, ok, err)).code(),
            Code(ErrorCode::NotGroupMember));
  auto apps = KX_AWAIT(ListGroupApplicationsResult, *admin.client, ListGroupApplications({group}, ok, err));
  ASSERT_TRUE(apps.ok());
  ASSERT_EQ(apps.value->applications.size(), 2u);
  // Joe applied before Kim, so the applications come oldest first.
  EXPECT_EQ(apps.value->applications[0].entity.id, joe.entity.id);

  // Only an admin accepts; an applicant cannot accept himself.
  EXPECT_EQ(KX_AWAIT(Empty, *joe.client, AcceptGroupApplication({group, joe.entity, ""}, ok, err)).code(),
            Code(ErrorCode::NotGroupAdmin));
  ASSERT_TRUE(KX_AWAIT(Empty, *admin.client, AcceptGroupApplication({group, joe.entity, ""}, ok, err)).ok());
  // Accepting uses up the application. A repeat therefore fails, unlike removing a friend twice.
  EXPECT_EQ(KX_AWAIT(Empty, *admin.client, AcceptGroupApplication({group, joe.entity, ""}, ok, err)).code(),
            Code(ErrorCode::ApplicationNotFound));

  // An ordinary member may read the member list; listing needs no admin right.
  auto members = KX_AWAIT(ListGroupMembersResult, *joe.client, ListGroupMembers({idOnly}, ok, err));
  ASSERT_TRUE(members.ok());
  // The result is grouped by role, so it is flattened to the ids under each role. Comparing both
  // lists whole shows that the creator is the only admin and that Joe got the member role and
  // nothing more.
  std::map<std::string, std::vector<std::string>> roles;
  for (const auto& r : members.value->members)
    for (const auto& m : r.members) roles[r.roleId].push_back(m.id);
  EXPECT_EQ(roles[kAdminsRole], (std::vector<std::string>{admin.entity.id}));
  EXPECT_EQ(roles[kMembersRole], (std::vector<std::string>{joe.entity.id}));
  auto mine = KX_AWAIT(ListMembershipResult, *joe.client, ListMembership({joe.entity}, ok, err));
  ASSERT_TRUE(mine.ok());
  ASSERT_EQ(mine.value->groups.size(), 1u);
  EXPECT_EQ(mine.value->groups[0].groupName, name) << "stored verbatim";
  // Membership is shown to the player himself; Kim gets refused when she asks about Joe.
  EXPECT_EQ(KX_AWAIT(ListMembershipResult, *kim.client, ListMembership({joe.entity}, ok, err)).code(),
            Code(ErrorCode::AccessDenied));

  // A non-admin cannot kick, invite, add or delete; he may leave.
  EXPECT_EQ(KX_AWAIT(Empty, *joe.client, RemoveMembers({idOnly, {admin.entity}, ""}, ok, err)).code(),
            Code(ErrorCode::NotGroupAdmin));
  EXPECT_EQ(KX_AWAIT(InviteToGroupResult, *joe.client, InviteToGroup({idOnly, kim.entity, ""}, ok, err)).code(),
            Code(ErrorCode::NotGroupAdmin));
  EXPECT_EQ(KX_AWAIT(Empty, *joe.client, AddMembers({idOnly, {kim.entity}, kAdminsRole}, ok, err)).code(),
            Code(ErrorCode::NotGroupAdmin));
  EXPECT_EQ(KX_AWAIT(Empty, *joe.client, DeleteGroup({idOnly}, ok, err)).code(), Code(ErrorCode::NotGroupAdmin));
  // The same call was refused a moment ago with the admin as its target. For a non-admin the only
  // allowed target is himself.
  ASSERT_TRUE(KX_AWAIT(Empty, *joe.client, RemoveMembers({idOnly, {{joe.entity.id, ""}}, ""}, ok, err)).ok());
  // Joe has already left, so a second attempt finds no membership and is an error, not a silent
  // success.
  EXPECT_EQ(KX_AWAIT(Empty, *joe.client, RemoveMembers({idOnly, {joe.entity}, ""}, ok, err)).code(),
            Code(ErrorCode::NotGroupMember));

  // Invitations: the invited player (or an admin for him) accepts.
  ASSERT_TRUE(KX_AWAIT(InviteToGroupResult, *admin.client, InviteToGroup({idOnly, kim.entity, ""}, ok, err)).ok());
  // Joe is neither the invited player nor an admin, so the refusal must leave the invitation open
  // for the next call.
  EXPECT_EQ(KX_AWAIT(Empty, *joe.client, AcceptGroupInvitation({idOnly, kim.entity, ""}, ok, err)).code(),
            Code(ErrorCode::NotGroupAdmin));
  ASSERT_TRUE(KX_AWAIT(Empty, *admin.client, AcceptGroupInvitation({idOnly, kim.entity, ""}, ok, err)).ok());
  // The admin's acceptance used up the invitation, so Kim's own comes too late.
  EXPECT_EQ(KX_AWAIT(Empty, *kim.client, AcceptGroupInvitation({idOnly, kim.entity, ""}, ok, err)).code(),
            Code(ErrorCode::InvitationNotFound));
  // Joe has left already, so removing Kim makes the admin the last member, which the next step
  // depends on.
  ASSERT_TRUE(KX_AWAIT(Empty, *admin.client, RemoveMembers({idOnly, {kim.entity}, ""}, ok, err)).ok()) << "an admin kicks";

  // The last member leaving deletes the group.
  ASSERT_TRUE(KX_AWAIT(Empty, *admin.client, RemoveMembers({idOnly, {admin.entity}, ""}, ok, err)).ok());
  // GroupNotFound, and not NotGroupMember, proves that the group itself is gone and not just the
  // admin's place in it.
  EXPECT_EQ(KX_AWAIT(ListGroupMembersResult, *admin.client, ListGroupMembers({idOnly}, ok, err)).code(),
            Code(ErrorCode::GroupNotFound));
}

TEST_P(Social, AdminDeletesAGroup) {
  Player admin = NewPlayer(*h, "d-admin");
  Player other = NewPlayer(*h, "d-other");
  auto made = KX_AWAIT(CreateGroupResult, *admin.client, CreateGroup({admin.entity, "Doomed"}, ok, err));
  ASSERT_TRUE(made.ok());
  // Adds the other player directly; an admin needs neither an application nor an invitation for
  // that.
  ASSERT_TRUE(KX_AWAIT(Empty, *admin.client, AddMembers({made.value->group, {other.entity}, ""}, ok, err)).ok());
  ASSERT_TRUE(KX_AWAIT(Empty, *admin.client, DeleteGroup({made.value->group}, ok, err)).ok());
  // Asked by the other member and not by the admin who deleted it, so the deletion must have
  // cleared everyone's membership.
  auto left = KX_AWAIT(ListMembershipResult, *other.client, ListMembership({other.entity}, ok, err));
  ASSERT_TRUE(left.ok());
  EXPECT_TRUE(left.value->groups.empty());
  EXPECT_EQ(KX_AWAIT(CreateGroupResult, *admin.client, CreateGroup({admin.entity, ""}, ok, err)).code(),
            Code(ErrorCode::InvalidRequest));
}

// GoogleTest numbers the instances by their place in this list, from /0 for "in_process" to /3 for
// "two_servers". Reordering the names changes what a filter on such a number selects.
INSTANTIATE_TEST_SUITE_P(Fixtures, Social, ::testing::Values("in_process", "http", "postgres", "two_servers"));

}  // namespace
}  // namespace kx::backend::test
