// The kxrealtime process on loopback, driven by the game's request builders and answer readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "apps/kxrealtime/database.h"
#include "game/realtime/password_digest.h"
#include "game/realtime/record_xml.h"
#include "tests/apps/kxrealtime/support/bare_client.h"
#include "tests/apps/kxrealtime/support/realtime_server_process.h"

namespace kx::rtserver::test {
namespace {

using realtime::ClanForm;
using realtime::Packet;
using realtime::RequestsID;
namespace Data = realtime::Data;
namespace Requests = realtime::Requests;

// Each test runs the real server process on a database in a folder of its own, so no accounts or
// clans carry over between tests. Within a test the folder stays, so a second Start opens the same
// data again.
class KxrealtimeProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and the test's name keeps the tests of one run
    // apart.
    folder = std::filesystem::temp_directory_path() / ("kxrealtime_test_" + std::to_string(::getpid()) + "_" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Start();
  }
  void TearDown() override {
    // The process is let go before its database folder is deleted.
    server.reset();
    std::filesystem::remove_all(folder);
  }
  // The new process is built before the pointer lets go of the old one, so a test that restarts
  // the server must stop or kill the old one first. A failed ASSERT here leaves this function
  // only, not the test that called it.
  void Start(const std::vector<std::string>& extra = {}) {
    server = std::make_unique<RealtimeServerProcess>(folder / "realtime.db", extra);
    ASSERT_NE(server->port(), 0) << "kxrealtime did not start";
  }
  std::unique_ptr<BareClient> Connect() {
    auto c = std::make_unique<BareClient>(server->port());
    EXPECT_TRUE(c->connected());
    return c;
  }
  // A connected player logged in on `device` with a fresh account.
  std::unique_ptr<BareClient> Player(const std::string& device, const std::string& name) {
    auto c = Connect();
    // An empty password asks for a new account, so each call makes one.
    EXPECT_GT(c->Login(device, "", name).accountID, 0);
    return c;
  }

  std::filesystem::path folder;
  std::unique_ptr<RealtimeServerProcess> server;
};

ClanForm Form(const std::string& name, Data::ClanJoinType join = Data::ClanJoinType::AnyoneCanJoin) {
  ClanForm f;
  f.name = name;
  f.patternColor = "000000";
  f.backgroundColor = "FFFFFF";
  f.joinType = join;
  return f;
}

// A missing answer also gives an empty list, so a test that needs messages has to check the size
// before it reads them.
std::vector<Data::CharMessage> Chats(BareClient& c, Data::ChatType type, std::int64_t after) {
  c.Send(Requests::GetChats(type, after));
  auto answer = c.Await(RequestsID::GETCHATS);
  if (!answer) return {};
  return Requests::ReadChatsAnswer(*answer);
}

// Silence throws, so an empty result means the server did answer and had no clan to show. An id of
// 0 asks for the player's own clan.
std::optional<Data::Clan> OpenClan(BareClient& c, std::int64_t id) {
  c.Send(Requests::OpenClan(id));
  auto answer = c.Await(RequestsID::OPENCLAN);
  if (!answer) throw std::runtime_error("no clan answer");
  return Requests::ReadOpenClanAnswer(*answer);
}

TEST_F(KxrealtimeProcess, HandshakeGivesIncreasingIdsAndAnElevenLetterToken) {
  auto a = Connect();
  auto b = Connect();
  // Connect returns only after the client has waited for the server's hello, so the first client
  // got its id before the second one connected.
  EXPECT_GT(b->clientID(), a->clientID());
  ASSERT_EQ(a->token().size(), 11u);
  for (char c : a->token()) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
  EXPECT_NE(a->token(), b->token());
}

TEST_F(KxrealtimeProcess, LoginIssuesACredentialThatLogsInAgainAndNothingElseDoes) {
  auto first = Connect();
  // The answer to an empty password carries the account id and the new credential, which the later
  // logins present again.
  const auto made = first->Login("device-1", "", "Alice");
  ASSERT_GT(made.accountID, 0);
  ASSERT_EQ(made.password.size(), 32u);
  const auto seen = first->Sync("device-1");
  EXPECT_EQ(seen.id, made.accountID);
  EXPECT_EQ(seen.name, "Alice");
  EXPECT_EQ(seen.clanID, 0);
  EXPECT_GT(seen.nowTime.ticks(), DateTime::NowUtc().AddSeconds(-60).ticks()) << "nowTime is the server's clock";

  auto again = Connect();
  EXPECT_EQ(again->Login("device-1", made.password), made) << "the stored credential is answered back";
  auto wrong = Connect();
  // A refused login is still answered, with a record equal to a default one, and the connection is
  // not what reports the refusal.
  EXPECT_EQ(wrong->Login("device-1", "not-the-password"), Data::InitializationData{});
  auto otherDevice = Connect();
  EXPECT_NE(otherDevice->Login("device-2", made.password).accountID, made.accountID)
      << "a credential opens only its device's account";
  auto empty = Connect();
  // The device is known, but the empty password still makes a new account, whose id is higher than
  // the first one's.
  const auto fresh = empty->Login("device-1", "");
  EXPECT_GT(fresh.accountID, made.accountID) << "an empty credential never opens an existing account";

  // The process is stopped before the test opens the database file itself.
  server->Stop();
  Database db(folder / "realtime.db");
  // The loop goes through the accounts of all the logins above, and looks for the first
  // credential's plain text in each.
  for (const SqlRow& row : db.Query("SELECT secret FROM accounts")) {
    EXPECT_TRUE(row.Text(0).starts_with("blake2b$")) << "an issued credential is kept as its digest";
    EXPECT_EQ(row.Text(0).find(made.password), std::string::npos);
  }
}

TEST_F(KxrealtimeProcess, ConnectionsThatBreakTheRulesAreClosed) {
  // Each case gets a fresh connection and breaks one rule on it. The text names the case when the
  // server fails to close.
  struct Case {
    const char* what;
    std::function<void(BareClient&)> act;
  };
  const Case cases[] = {
      {"a request before a login", [](BareClient& c) { c.Send(Requests::Sync("d")); }},
      {"a wrong handshake token",
       [](BareClient& c) {
         // A second handshake answer, built by hand. It goes out raw because Send would mark it as
         // a CUSTOM packet.
         Packet p(Packet::ID::INITIALIZATION);
         p.Write("wrong-token");
         p.WriteLength();
         c.SendRaw(p.ToArray());
       }},
      {"a frame past the bound",
       [](BareClient& c) {
         // The length comes first, low byte first: FF FF FF 7F is 2147483647. Only eight bytes are
         // sent, so the server has to act on the length and not wait for the body.
         c.SendRaw({0xFF, 0xFF, 0xFF, 0x7F, 3, 0, 0, 0});
       }},
      {"a frame length below the type word",
       [](BareClient& c) {
         // The length says 2, but the type word alone takes 4 bytes.
         c.SendRaw({2, 0, 0, 0, 3, 0});
       }},
      {"a 64 KiB frame before the login",
       [](BareClient& c) {
         // The bytes 0, 0, 1, 0 read low byte first give 65536. As above, the body is never sent.
         c.SendRaw({0, 0, 1, 0, 3, 0, 0, 0});
       }},
      {"a string count past its bound",
       [](BareClient& c) {
         Packet p(std::int32_t{1});  // AUTH with a device text claiming 1 MiB
         p.Write(std::int32_t{1 << 20});
         c.Send(std::move(p));
       }},
      {"a request cut short",
       [](BareClient& c) {
         Packet p(std::int32_t{1});
         // AUTH begins with a text whose count takes four bytes, and only two follow here.
         p.Write(std::int16_t{5});
         c.Send(std::move(p));
       }},
      {"a flood of requests",
       [](BareClient& c) {
         // The login comes first so that the number of requests closes the connection, and not the
         // rule against requests before a login. The 200 requests go out without waiting for
         // answers.
         c.Login("flood", "");
         for (int i = 0; i < 200; ++i) c.Send(Requests::GetClans());
       }},
      {"five wrong logins",
       [](BareClient& c) {
         // The guesses are sent without reading the refusals. They need a real account on this
         // device, which the block below makes before the cases run.
         for (int i = 0; i < 5; ++i) c.Send(Requests::Auth("victim", "guess" + std::to_string(i), ""));
       }},
  };
  {
    auto victim = Connect();
    victim->Login("victim", "");
  }
  for (const Case& c : cases) {
    auto client = Connect();
    // Answers may still arrive ahead of the close; they are queued and the wait goes on until the
    // stream ends.
    c.act(*client);
    EXPECT_TRUE(client->ClosedWithin()) << c.what;
  }
  auto fine = Connect();
  EXPECT_GT(fine->Login("after", "").accountID, 0) << "the server serves on";
}

TEST_F(KxrealtimeProcess, TwoPlayersInOneClanChatWithNoDuplicateAndNoLoss) {
  auto alice = Player("alice-dev", "Alice");
  auto bob = Player("bob-dev", "Bob");
  auto carol = Player("carol-dev", "Carol");
  ASSERT_EQ(alice->Result(Requests::CreateClan(Form("Gridiron")), RequestsID::CREATECLAN), 1);
  // The answer to CreateClan is read only as a result number, so the new clan's id is learned from
  // a sync.
  const auto aliceSeen = alice->Sync("alice-dev");
  ASSERT_GT(aliceSeen.clanID, 0);
  EXPECT_EQ(aliceSeen.clanRank, 1) << "the creator leads";
  ASSERT_EQ(bob->Result(Requests::JoinClan(aliceSeen.clanID), RequestsID::JOINCLAN), 1);
  const std::int64_t clan = aliceSeen.clanID;

  std::vector<std::string> sent;
  for (int i = 0; i < 5; ++i) {
    // Alice sends messages 0, 2 and 4, Bob 1 and 3. Each result is awaited before the next send,
    // so the order in the list is the order on the server.
    BareClient& who = i % 2 ? *bob : *alice;
    sent.push_back("message " + std::to_string(i));
    ASSERT_EQ(who.Result(Requests::SendChat(sent.back(), Data::ChatType::clan, clan), RequestsID::SENDCHAT), 1);
  }
  // Bob polls as the chat window does: from the newest id he holds.
  std::vector<std::string> got;
  std::int64_t newest = 0;
  // The first poll starts from 0 and should bring all five messages. The next two start from the
  // newest id and should bring none, so a repeated message would make the lists differ.
  for (int poll = 0; poll < 3; ++poll)
    for (const auto& m : Chats(*bob, Data::ChatType::clan, newest)) {
      // The newest id moves on inside the loop, so this also checks that ids rise within one
      // answer.
      EXPECT_GT(m.id, newest);
      EXPECT_EQ(m.type, Data::ChatType::clan);
      EXPECT_EQ(m.clanID, clan);
      newest = m.id;
      got.push_back(m.message);
    }
  EXPECT_EQ(got, sent);
  EXPECT_EQ(bob->Result(Requests::SendChat("late", Data::ChatType::clan, clan), RequestsID::SENDCHAT), 1);
  // The id still stands at the fifth message, so Alice gets only the one Bob sent after it.
  const auto late = Chats(*alice, Data::ChatType::clan, newest);
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].message, "late");
  EXPECT_EQ(late[0].name, "Bob");

  EXPECT_TRUE(Chats(*carol, Data::ChatType::clan, 0).empty()) << "only members read a clan's chat";
  // Result 10 is the refusal for lack of permission; 1 means done.
  EXPECT_EQ(carol->Result(Requests::SendChat("let me in", Data::ChatType::clan, clan), RequestsID::SENDCHAT), 10);
  EXPECT_EQ(carol->Result(Requests::SendChat("hello all", Data::ChatType::global, 0), RequestsID::SENDCHAT), 1);
  const auto global = Chats(*alice, Data::ChatType::global, 0);
  ASSERT_EQ(global.size(), 1u);
  EXPECT_EQ(global[0].message, "hello all");
  EXPECT_TRUE(Chats(*alice, Data::ChatType::clan, 0).size() == 6u) << "the global message is not in the clan chat";
}

TEST_F(KxrealtimeProcess, AJoinRequestAcceptedByTheLeaderMakesAMember) {
  auto leader = Player("leader-dev", "Lea");
  auto asker = Player("asker-dev", "Ask");
  auto member = Player("member-dev", "Mem");
  ASSERT_EQ(leader->Result(Requests::CreateClan(Form("Requesters", Data::ClanJoinType::TakingJoinRequests)), RequestsID::CREATECLAN),
            1);
  const std::int64_t clan = leader->Sync("leader-dev").clanID;
  // The member asks before the other player, and the oldest-first check on the request list
  // depends on that order.
  ASSERT_EQ(member->Result(Requests::JoinClan(clan), RequestsID::JOINCLAN), 7) << "the request is recorded";
  ASSERT_EQ(asker->Result(Requests::JoinClan(clan), RequestsID::JOINCLAN), 7);

  leader->Send(Requests::JoinRequests());
  auto answer = leader->Await(RequestsID::JOINREQUESTS);
  ASSERT_TRUE(answer);
  auto requests = Requests::ReadJoinRequestsAnswer(*answer);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].name, "Mem") << "oldest first";
  EXPECT_EQ(requests[1].name, "Ask");
  ASSERT_EQ(leader->Result(Requests::JoinResponse(requests[0].id, true), RequestsID::JOINRESPONSE), 1);
  EXPECT_EQ(member->Sync("member-dev").clanID, clan);
  // This player was accepted a moment ago, so the refusal is about rank and not about being
  // outside the clan. The request stays open for the leader to decline below.
  EXPECT_EQ(member->Result(Requests::JoinResponse(requests[1].id, true), RequestsID::JOINRESPONSE), 10)
      << "a plain member may not answer requests";
  ASSERT_EQ(leader->Result(Requests::JoinResponse(requests[1].id, false), RequestsID::JOINRESPONSE), 1);
  EXPECT_EQ(asker->Sync("asker-dev").clanID, 0);

  // The declined player can still read the clan's page by its id.
  auto profile = OpenClan(*asker, clan);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->name, "Requesters");
  EXPECT_EQ(profile->joinType, Data::ClanJoinType::TakingJoinRequests);
  ASSERT_EQ(profile->members.size(), 2u);
  EXPECT_EQ(profile->members[0].name, "Lea");
  EXPECT_EQ(profile->members[0].rank, 1);
  // The leader's connection is still open here, which is what makes the member show as online.
  EXPECT_TRUE(profile->members[0].online);
  EXPECT_LT(profile->members[0].warID, 0);
  EXPECT_EQ(profile->members[1].townHallLevel, 2);
  EXPECT_FALSE(OpenClan(*asker, 0)) << "no clan of one's own";
}

TEST_F(KxrealtimeProcess, AKickRemovesTheMemberAndTellsThemWhenOnline) {
  auto leader = Player("k-leader", "Lead");
  auto member = Player("k-member", "Memb");
  ASSERT_EQ(leader->Result(Requests::CreateClan(Form("Kickers")), RequestsID::CREATECLAN), 1);
  const std::int64_t clan = leader->Sync("k-leader").clanID;
  ASSERT_EQ(member->Result(Requests::JoinClan(clan), RequestsID::JOINCLAN), 1);
  // Kicks name the account id, which differs from the connection's client id, so both ids are
  // taken from syncs.
  const std::int64_t leaderID = leader->Sync("k-leader").id;
  const std::int64_t memberID = member->Sync("k-member").id;

  member->Send(Requests::KickMember(leaderID));
  auto refused = member->Await(RequestsID::KICKMEMBER);
  ASSERT_TRUE(refused);
  EXPECT_EQ(Requests::ReadKickAnswer(*refused).result, 10) << "a member kicks nobody";

  leader->Send(Requests::KickMember(memberID));
  auto done = leader->Await(RequestsID::KICKMEMBER);
  ASSERT_TRUE(done);
  const auto kick = Requests::ReadKickAnswer(*done);
  EXPECT_EQ(kick.memberID, memberID);
  EXPECT_EQ(kick.result, 1);
  // The notice comes unasked on the kicked player's connection, under the same request id as an
  // answer. The refusal of the player's own kick was taken from the queue above, so this cannot be
  // that one. Result -1 tells the notice from an answer.
  auto pushed = member->Await(RequestsID::KICKMEMBER);
  ASSERT_TRUE(pushed) << "the kicked player hears of it";
  const auto told = Requests::ReadKickAnswer(*pushed);
  EXPECT_EQ(told.result, -1);
  EXPECT_FALSE(told.message.empty());
  EXPECT_EQ(member->Sync("k-member").clanID, 0);
  EXPECT_TRUE(Chats(*member, Data::ChatType::clan, 0).empty());
}

TEST_F(KxrealtimeProcess, MigrationCarriesProgressAndTheDigestBecomesTheCredential) {
  auto player = Connect();
  const auto made = player->Login("mig-dev", "", "");
  realtime::MigrationForm form;
  form.deviceID = "mig-dev";
  form.currentLevel = 7;
  form.experiencePoints = 1234;
  form.currentDiamonds = 55;
  form.currentTrophies = 900;
  form.userDisplayName = "Migrated";
  form.email = "m@example.com";
  // The form carries the MD5 text and not the password. That same text is what the later login
  // sends as its credential.
  form.passwordMd5 = realtime::Data::EncrypteToMD5("backend password");
  // The last field is empty for the first player and a date for the second, and the sync is
  // expected to show the second as training.
  form.roster = {PlayerData{Position::QB, 3, "Sam Arm", SkinColor::Dark, ""},
                 PlayerData{Position::K, 1, "Lee Foot", SkinColor::Light, "2026-01-01"}};
  player->Send(Requests::BackendMigrate(form));
  // A save copy far above the bound before the login.
  const std::string saveCopy = R"({"ts": 1, "pad": ")" + std::string(300 << 10, 'x') + "\"}";
  // The padding alone is 300 << 10 = 307200 bytes, while a frame of 65536 closes a connection that
  // has not logged in. This one has, so the frame must pass.
  player->Send(Requests::SavePlayerDataFile(saveCopy));
  // Neither send above is awaited. The sync goes out last on the same connection, and its answer
  // must already show the migrated values.
  const auto seen = player->Sync("mig-dev");
  EXPECT_EQ(seen.level, 7);
  EXPECT_EQ(seen.xp, 1234);
  EXPECT_EQ(seen.diamonds, 55);
  EXPECT_EQ(seen.trophies, 900);
  EXPECT_EQ(seen.name, "Migrated");
  EXPECT_EQ(seen.email, "m@example.com");
  ASSERT_EQ(seen.players.size(), 2u);
  EXPECT_EQ(seen.players[0].id, Position::QB);
  EXPECT_EQ(seen.players[0].name, "Sam Arm");
  EXPECT_EQ(seen.players[0].skinColor, SkinColor::Dark);
  EXPECT_TRUE(seen.players[1].isTraining);

  auto later = Connect();
  EXPECT_EQ(later->Login("mig-dev", form.passwordMd5).accountID, made.accountID);
  auto stale = Connect();
  // The refusal shows as account id 0.
  EXPECT_EQ(stale->Login("mig-dev", made.password).accountID, 0) << "the issued credential was replaced";

  server->Stop();
  Database db(folder / "realtime.db");
  const auto kept = db.Query("SELECT save_copy, secret FROM accounts WHERE id = ?", {made.accountID});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Text(0), saveCopy) << "the save copy is kept whole";
  // A credential brought by a migration is kept as an Argon2id hash, unlike an issued one, which
  // is kept as a BLAKE2b digest.
  EXPECT_TRUE(kept[0].Text(1).starts_with("$argon2id$")) << "the credential only as its hash";
  EXPECT_EQ(kept[0].Text(1).find(form.passwordMd5), std::string::npos);
}

TEST_F(KxrealtimeProcess, StateSurvivesAKill) {
  // Both values are declared outside the block because they are compared with the restarted
  // server's answers after the first connection is gone.
  Data::InitializationData alice;
  std::int64_t clan = 0;
  {
    auto a = Connect();
    alice = a->Login("survivor", "", "Sur");
    ASSERT_EQ(a->Result(Requests::CreateClan(Form("Survivors")), RequestsID::CREATECLAN), 1);
    clan = a->Sync("survivor").clanID;
    ASSERT_EQ(a->Result(Requests::SendChat("before the crash", Data::ChatType::clan, clan), RequestsID::SENDCHAT), 1);
    // The kill follows right after the chat's result, so whatever the server has answered as done
    // must already be stored by then.
    server->Kill();
    EXPECT_TRUE(a->ClosedWithin());
  }
  // This starts a new process on the same folder; Connect then takes the port from it.
  Start();
  auto a = Connect();
  EXPECT_EQ(a->Login("survivor", alice.password), alice);
  EXPECT_EQ(a->Sync("survivor").clanID, clan);
  const auto chat = Chats(*a, Data::ChatType::clan, 0);
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0].message, "before the crash");
  auto page = OpenClan(*a, 0);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->name, "Survivors");
}

}  // namespace
}  // namespace kx::rtserver::test
