// The server's clan and chat rules on a database of their own, with a clock the test moves.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/kxrealtime/realtime_state.h"
#include "game/core/censor.h"

namespace kx::rtserver {
namespace {

// One hour in milliseconds. It is both the gap given to the state and the unit the test clock
// moves by.
constexpr std::int64_t kHour = 3600 * 1000;

// Calls RealtimeState directly, with no process or socket between. The tests share its database,
// so they can set ranks and trophies with plain SQL, and they move time by changing the clock
// field.
class ServerRules : public ::testing::Test {
 protected:
  void SetUp() override {
    file = std::filesystem::temp_directory_path() / ("kxrealtime_rules_" + std::to_string(::getpid()) + ".db");
    Remove();
    db = std::make_unique<Database>(file);
    // The word list holds this one word, which the clan, chat and account name tests use as their
    // forbidden text.
    censor.InitFromText("darn\n");
    // The clock lambda reads the field on each call, so adding to it moves the server's time at
    // once.
    state = std::make_unique<RealtimeState>(*db, censor, kHour, [this] { return now; });
  }
  void TearDown() override {
    // The state works on the database, so it goes first; the database is closed before its files
    // are deleted.
    state.reset();
    db.reset();
    Remove();
  }
  // SQLite can keep a write-ahead log and a shared-memory file beside the database, and both must
  // go with it. Removing a file that does not exist is no error, so this also serves before the
  // first open.
  void Remove() {
    for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + end);
  }
  // The device is made from the name, so names must differ within a test: a second account on the
  // same device would take it from the first. Trophies are written straight to the table.
  std::int64_t Player(const std::string& name, std::int32_t trophies = 0) {
    const std::int64_t id = state->CreateAccount("dev-" + name, "hash", name);
    db->Exec("UPDATE accounts SET trophies = ? WHERE id = ?", {std::int64_t{trophies}, id});
    return id;
  }
  // A form that passes the checks as it stands, so a test needs to change only the field it is
  // about.
  ClanForm Form(const std::string& name, std::int32_t join = 0) {
    ClanForm f;
    f.name = name;
    f.patternColor = "00ff00";
    f.backgroundColor = "0";
    f.joinType = join;
    return f;
  }
  // The account is used without a check, so it must exist. A result of 0 means the player is in no
  // clan.
  std::int64_t ClanOf(std::int64_t account) { return state->AccountById(account)->clanID; }
  std::int32_t RankOf(std::int64_t account) { return state->AccountById(account)->clanRank; }
  // A clan led by a new player; its id.
  std::int64_t Clan(const std::string& name, std::int32_t join = 0, std::int64_t* leader = nullptr) {
    const std::int64_t lead = Player(name + "-leader");
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(state->CreateClan(lead, Form(name, join)), kDone);
    if (leader) *leader = lead;
    return ClanOf(lead);
  }

  std::filesystem::path file;
  std::unique_ptr<Database> db;
  Censor censor;
  std::unique_ptr<RealtimeState> state;
  std::int64_t now = 1'000 * kHour;
};

TEST_F(ServerRules, ClanFormsAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    ClanForm form;
    std::int32_t result;
  };
  auto form = [this](auto change) {
    ClanForm f = Form("Valid Name");
    change(f);
    return f;
  };
  // Each form starts out valid and gets one bad field, so the result comes from that field alone.
  // Name problems answer kTextRefused, the other fields kFailed.
  const Case cases[] = {
      {"two letters after trimming", form([](ClanForm& f) { f.name = "  ab  "; }), kTextRefused},
      {"a forbidden word", form([](ClanForm& f) { f.name = "Darn Crew"; }), kTextRefused},
      {"a name taken, ignoring case", form([](ClanForm& f) { f.name = "TAKEN"; }), kTextRefused},
      {"too long", form([](ClanForm& f) { f.name = std::string(25, 'x'); }), kTextRefused},
      {"a colour that is not hex", form([](ClanForm& f) { f.patternColor = "zz0000"; }), kFailed},
      {"a negative pattern", form([](ClanForm& f) { f.pattern = -1; }), kFailed},
      {"trophies past the top", form([](ClanForm& f) { f.minTrophies = 5600; }), kFailed},
      {"an unknown join rule", form([](ClanForm& f) { f.joinType = 2; }), kFailed},
  };
  // This clan must exist before the loop, or the case that asks for "TAKEN" would have nothing to
  // clash with.
  Clan("Taken");
  const std::int64_t maker = Player("maker");
  // One player tries every form. A form let through by mistake would put the maker in a clan,
  // which the check after the loop would show.
  for (const Case& c : cases) EXPECT_EQ(state->CreateClan(maker, c.form), c.result) << c.what;
  EXPECT_EQ(ClanOf(maker), 0);
  ASSERT_EQ(state->CreateClan(maker, Form("  Three  ")), kDone);
  // A clan id of 0 asks for the caller's own clan.
  auto made = state->OpenClan(maker, 0, nullptr);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, "Three");
  EXPECT_EQ(made->patternColor, "00FF00") << "colours are kept upper-case";
  EXPECT_EQ(made->backgroundColor, "0");
  EXPECT_EQ(state->CreateClan(maker, Form("Another")), kAlreadyInClan);
}

TEST_F(ServerRules, JoiningFollowsTheClansRuleAndTheGapAfterLeaving) {
  const std::int64_t open = Clan("Open");
  const std::int64_t closed = Clan("Closed", -1);
  const std::int64_t picky = Clan("Picky");
  // The limit is raised after the clan was made. The joiner's 500 trophies fall short of 1000.
  db->Exec("UPDATE clans SET min_trophies = 1000 WHERE id = ?", {picky});
  const std::int64_t p = Player("joiner", 500);
  EXPECT_EQ(state->JoinClan(p, closed), kClanClosed);
  EXPECT_EQ(state->JoinClan(p, picky), kTooFewTrophies);
  EXPECT_EQ(state->JoinClan(p, 999), kFailed);
  ASSERT_EQ(state->JoinClan(p, open), kDone);
  EXPECT_EQ(state->JoinClan(p, open), kAlreadyInClan);
  ASSERT_EQ(state->LeaveClan(p), kDone);
  EXPECT_EQ(state->JoinClan(p, open), kJoinGap);
  EXPECT_EQ(state->CreateClan(p, Form("Mine")), kJoinGap);
  // The clock moves by exactly the gap, so this also fixes the boundary: a full hour after leaving
  // is already enough.
  now += kHour;
  EXPECT_EQ(state->JoinClan(p, open), kDone);
  EXPECT_EQ(state->LeaveClan(Player("loner")), kFailed);
}

TEST_F(ServerRules, AFullClanTakesNoOneMore) {
  const std::int64_t clan = Clan("Full");
  // The count starts at 1 because the leader already holds a place, so kClanMaxMembers - 1 joins
  // fill the clan.
  for (int i = 1; i < kClanMaxMembers; ++i) ASSERT_EQ(state->JoinClan(Player("m" + std::to_string(i)), clan), kDone);
  EXPECT_EQ(state->JoinClan(Player("late"), clan), kClanFull);
  EXPECT_EQ(state->OpenClan(0, clan, nullptr)->members.size(), static_cast<std::size_t>(kClanMaxMembers));
}

TEST_F(ServerRules, KicksAndAnswersNeedTheRank) {
  std::int64_t leader = 0;
  // Join type 1 takes requests: JoinClan only records one, and the player becomes a member when
  // RespondToJoin accepts it.
  const std::int64_t clan = Clan("Ranks", 1, &leader);
  const std::int64_t co = Player("co");
  const std::int64_t member = Player("member");
  const std::int64_t other = Player("other");
  for (std::int64_t p : {co, member}) ASSERT_EQ(state->JoinClan(p, clan), kRequestRecorded);
  auto requests = state->JoinRequests(leader);
  ASSERT_EQ(requests.size(), 2u);
  // A refused answer must leave the request open, because the leader accepts the same one on the
  // next line.
  EXPECT_EQ(state->RespondToJoin(other, requests[0].id, true), kNotPermitted) << "an outsider";
  for (const auto& r : requests) ASSERT_EQ(state->RespondToJoin(leader, r.id, true), kDone);
  // Rank 2 is the co-leader, set directly in the table.
  db->Exec("UPDATE accounts SET clan_rank = 2 WHERE id = ?", {co});

  EXPECT_EQ(state->Kick(member, co), kNotPermitted) << "a member kicks nobody";
  EXPECT_EQ(state->Kick(co, leader), kNotPermitted) << "a co-leader may not kick the leader";
  EXPECT_EQ(state->Kick(co, other), kFailed) << "not in the clan";
  EXPECT_EQ(state->Kick(leader, leader), kFailed);
  ASSERT_EQ(state->Kick(co, member), kDone);
  EXPECT_EQ(ClanOf(member), 0);
  EXPECT_EQ(state->JoinClan(member, clan), kRequestRecorded) << "a kicked player waits no gap";
  ASSERT_EQ(state->Kick(leader, co), kDone);
  // By now this player has been kicked and has only an open request, so the edit comes from
  // outside the clan.
  EXPECT_EQ(state->EditClan(member, Form("Renamed")), kNotPermitted);
  EXPECT_EQ(state->EditClan(leader, Form("Renamed", -1)), kDone);
  EXPECT_EQ(state->OpenClan(leader, 0, nullptr)->name, "Renamed");
}

TEST_F(ServerRules, ALeaderLeavingHandsOverAndTheLastOneOutClosesTheClan) {
  std::int64_t leader = 0;
  const std::int64_t clan = Clan("Passing", 0, &leader);
  const std::int64_t first = Player("first");
  now += 1;
  const std::int64_t second = Player("second");
  ASSERT_EQ(state->JoinClan(first, clan), kDone);
  // The first player joined at start + 1 ms and the second joins at start + 2 ms, so their
  // standing differs and the choice of the new leader is certain.
  now += 1;
  ASSERT_EQ(state->JoinClan(second, clan), kDone);
  // This puts a row in the chat table, so the count of 0 at the end shows a deletion and not a
  // table that was empty all along.
  ASSERT_EQ(state->SendChat(first, "bye", 2, clan), kDone);
  ASSERT_EQ(state->LeaveClan(leader), kDone);
  EXPECT_EQ(RankOf(first), kLeader) << "the longest-standing member leads";
  EXPECT_EQ(RankOf(second), kMember);
  ASSERT_EQ(state->LeaveClan(first), kDone);
  ASSERT_EQ(state->LeaveClan(second), kDone);
  EXPECT_FALSE(state->OpenClan(0, clan, nullptr));
  EXPECT_EQ(state->Clans(1).clans.size(), 0u);
  EXPECT_EQ(db->Query("SELECT COUNT(*) FROM chat").at(0).Int(0), 0) << "its chat goes with it";
}

TEST_F(ServerRules, ChatKeepsOrderAndAnswersTheNewestThirty) {
  const std::int64_t p = Player("talker");
  for (int i = 1; i <= 35; ++i) ASSERT_EQ(state->SendChat(p, "  line " + std::to_string(i) + " ", 1, 0), kDone);
  const auto all = state->Chats(p, 1, 0);
  ASSERT_EQ(all.size(), 30u);
  EXPECT_EQ(all.front().message, "line 6");
  EXPECT_EQ(all.back().message, "line 35");
  const auto after = state->Chats(p, 1, all[27].id);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].message, "line 34");
  // Text that is empty after trimming, or longer than 200 characters, answers kFailed; a forbidden
  // word answers kTextRefused.
  EXPECT_EQ(state->SendChat(p, "   ", 1, 0), kFailed);
  EXPECT_EQ(state->SendChat(p, std::string(201, 'a'), 1, 0), kFailed);
  EXPECT_EQ(state->SendChat(p, "well darn it", 1, 0), kTextRefused);
  EXPECT_EQ(state->SendChat(p, "no clan", 2, 0), kNotPermitted);
  EXPECT_EQ(state->SendChat(p, "bad type", 3, 0), kFailed);
  // Reading clan chat without a clan gives an empty list, while sending to it is refused.
  EXPECT_TRUE(state->Chats(p, 2, 0).empty());
}

TEST_F(ServerRules, ClanListPagesByTrophies) {
  for (int i = 0; i < 25; ++i) {
    std::int64_t leader = 0;
    Clan("Clan " + std::to_string(i), 0, &leader);
    // Clan 24 ends with the most trophies, 240, and Clan 0 with none, so the list runs in reverse
    // order of creation.
    db->Exec("UPDATE accounts SET trophies = ? WHERE id = ?", {std::int64_t{i * 10}, leader});
  }
  // A page number out of range is brought to the nearest page: 0 gives page 1 and 9 gives page 2.
  // With 20 clans to a page, 25 clans make pages of 20 and 5.
  const auto first = state->Clans(0);
  EXPECT_EQ(first.page, 1);
  EXPECT_EQ(first.pagesCount, 2);
  ASSERT_EQ(first.clans.size(), 20u);
  EXPECT_EQ(first.clans[0].name, "Clan 24");
  EXPECT_EQ(first.clans[0].rank, 1);
  const auto second = state->Clans(9);
  EXPECT_EQ(second.page, 2);
  ASSERT_EQ(second.clans.size(), 5u);
  // Ranks count on across pages, so the fifth clan of page 2 is 20 + 5 = 25. Opening that clan
  // must give the same rank.
  EXPECT_EQ(second.clans[4].rank, 25);
  EXPECT_EQ(state->OpenClan(0, second.clans[4].id, nullptr)->rank, 25);
}

TEST_F(ServerRules, ANewAccountTakesTheDeviceAndMigrationKeepsEmailsApart) {
  const std::int64_t a = state->CreateAccount("shared", "h1", "  ");
  EXPECT_EQ(state->AccountById(a)->name, "User");
  // The second account is made on the same device and takes it over, which leaves the first with
  // an empty device.
  const std::int64_t b = state->CreateAccount("shared", "h2", "Darn");
  EXPECT_EQ(state->AccountById(b)->name, "User") << "a refused name is not taken";
  EXPECT_EQ(state->AccountByDevice("shared")->id, b);
  EXPECT_EQ(state->AccountById(a)->device, "");
  Migration m;
  m.email = "same@example.com";
  m.name = "Named";
  state->Migrate(a, m);
  // The second migration carries an email the first account already holds. Only the email is
  // dropped; the name is still taken.
  state->Migrate(b, m);
  EXPECT_EQ(state->AccountById(a)->email, "same@example.com");
  EXPECT_EQ(state->AccountById(b)->email, "") << "an address already held stays with its account";
  EXPECT_EQ(state->AccountById(b)->name, "Named");
}

}  // namespace
}  // namespace kx::rtserver
