// The service apart from its client: what it keeps at rest, ticket expiry, schema migration.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/time.h"
#include "game/backend/service/backend_service.h"
#include "game/backend/service/store.h"
#include "harness.h"

namespace kx::backend::test {
namespace {

// Drives the service in-process over an SQLite file in a temporary folder, with no transport in
// between. SetUp opens it on a clock the test moves by hand. Tests then send operations through
// Run as JSON values, or through HandleText when the body has to be malformed or spelled out.
// Tests that check what is on disk open the same file again through the store.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceSettings s = TestSettings(db);
    s.clock = clock;
    // The expiry test steps to either side of this lifetime, so its Advance values have to change
    // along with it.
    s.ticketLifetimeSeconds = 3600;
    service = BackendService::Open(std::move(s), &error);
    ASSERT_TRUE(service) << error;
  }
  Reply Run(const char* op, nlohmann::json body, const std::string& ticket = "") {
    return service->Handle(op, body, ticket);
  }
  /// Every text and blob stored anywhere in the database.
  std::string Everything() {
    auto store = OpenSqliteStore(db);
    auto s = store->Connect();
    std::string all;
    // Table names come from the schema itself, so a new table is searched without touching this
    // helper. The line break after each value keeps a match from forming across two columns.
    for (const auto& t : s->Query("SELECT name FROM sqlite_master WHERE type = 'table'"))
      for (const auto& row : s->Query("SELECT * FROM \"" + t.Text(0) + "\""))
        for (std::size_t i = 0; i < row.columns.size(); ++i) all += row.Text(i) + "\n";
    return all;
  }

  // Order matters: db is built from folder, and members are destroyed in reverse, so the service
  // closes the database before the folder goes.
  TempFolder folder;
  std::filesystem::path db = folder.path() / "backend.sqlite";
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::string error;
  std::unique_ptr<BackendService> service;
};

TEST_F(ServiceTest, SecretsAreKeptOnlyAsHashesOrDigests) {
  auto reg = Run(kOpRegisterUser, RegisterUserRequest{"fay@example.com", "hunter2-secret", "Fay Name", "fay", ""});
  ASSERT_TRUE(reg.ok) << reg.error.Report();
  std::string ticket = reg.data["sessionTicket"];
  EXPECT_EQ(ticket.size(), 64u);
  std::string stored = Everything();
  EXPECT_EQ(stored.find("hunter2-secret"), std::string::npos);
  EXPECT_EQ(stored.find(ticket), std::string::npos);
  // Guards the two searches above, which would also pass on an empty dump: finding the hash prefix
  // proves the account's row was read.
  EXPECT_NE(stored.find("$argon2id$"), std::string::npos);
}

TEST_F(ServiceTest, TicketsExpireAndAreBoundToTheirAccount) {
  auto a = Run(kOpLoginWithCustomId, LoginWithCustomIdRequest{"a", "", true});
  auto b = Run(kOpLoginWithCustomId, LoginWithCustomIdRequest{"b", "", true});
  ASSERT_TRUE(a.ok && b.ok);
  auto infoA = Run(kOpGetAccountInfo, nlohmann::json::object(), a.data["sessionTicket"]);
  ASSERT_TRUE(infoA.ok);
  EXPECT_EQ(infoA.data["accountInfo"]["playerId"], a.data["playerId"]);
  // One extra character in front of a valid ticket must make it unknown; a lookup by partial match
  // would fail here.
  EXPECT_EQ(Run(kOpGetAccountInfo, nlohmann::json::object(), "0" + a.data["sessionTicket"].get<std::string>()).error.code,
            Code(ErrorCode::NotLoggedIn));
  clock->Advance(3599);
  EXPECT_TRUE(Run(kOpGetTime, nlohmann::json::object(), a.data["sessionTicket"]).ok);
  // 3599 + 2 = 3601 seconds after login, one past the lifetime. The successful call at 3599 must
  // not have renewed the ticket.
  clock->Advance(2);
  auto late = Run(kOpGetTime, nlohmann::json::object(), a.data["sessionTicket"]);
  EXPECT_EQ(late.error.code, Code(ErrorCode::NotLoggedIn));
}

TEST_F(ServiceTest, MalformedRequestsAreClearErrors) {
  struct Case {
    const char* op;
    std::string body;
    ErrorCode code;
  };
  // The first body is well formed, so only the operation name can be at fault. The last holds
  // bytes that never occur in UTF-8.
  const std::vector<Case> cases = {
      {"NoSuchOperation", "{}", ErrorCode::UnknownOperation},
      {kOpLoginWithCustomId, "{not json", ErrorCode::InvalidRequest},
      {kOpLoginWithCustomId, "[1,2]", ErrorCode::InvalidRequest},
      {kOpLoginWithCustomId, R"({"customId": 5, "createAccount": true})", ErrorCode::InvalidRequest},
      {kOpLoginWithCustomId, R"({"customId": "", "createAccount": true})", ErrorCode::InvalidRequest},
      {kOpLoginWithEmailAddress, "{\"email\":\"a@b.cd\",\"password\":\"\xff\xfe\"}", ErrorCode::InvalidRequest},
  };
  for (const auto& c : cases) {
    auto r = service->HandleText(c.op, c.body, "");
    EXPECT_EQ(r.error.code, Code(c.code)) << c.op << " " << c.body;
    EXPECT_EQ(r.error.Report().find(c.body), std::string::npos) << "the body is never echoed";
  }
}

TEST_F(ServiceTest, SchemaIsVersionedAndReopens) {
  ASSERT_TRUE(Run(kOpLoginWithCustomId, LoginWithCustomIdRequest{"keep", "", true}).ok);
  service.reset();
  auto store = OpenSqliteStore(db);
  EXPECT_GE(store->SchemaVersion(), 1);
  auto s = store->Connect();
  EXPECT_EQ(s->Query("PRAGMA journal_mode")[0].Text(0), "wal");
  // A database from a newer program is refused, not damaged.
  s->Exec("PRAGMA user_version = 999");
  // The connection is released before its store, and both before the service tries the file again.
  s.reset();
  store.reset();
  EXPECT_FALSE(BackendService::Open(TestSettings(db), &error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST_F(ServiceTest, AccountIdPrefixesStayUniqueAtScale) {
  std::set<std::string> prefixes;
  for (int i = 0; i < 300; ++i) {
    auto r = Run(kOpLoginWithCustomId, LoginWithCustomIdRequest{"p" + std::to_string(i), "", true});
    ASSERT_TRUE(r.ok);
    prefixes.insert(r.data["playerId"].get<std::string>().substr(0, 4));
  }
  // Holds only if no two accounts share their first four characters. Independent random picks from
  // 65536 values would collide in about half of all runs, as 300 accounts form 44850 pairs.
  EXPECT_EQ(prefixes.size(), 300u);
}

TEST_F(ServiceTest, StatisticValuesBeyond32BitsAreRefusedNotCut) {
  auto login = Run(kOpLoginWithCustomId, LoginWithCustomIdRequest{"wide", "", true});
  ASSERT_TRUE(login.ok);
  std::string ticket = login.data["sessionTicket"];
  // 4294967297 is 2^32 + 1 and would turn into 1 if cut to 32 bits; the next two lie one past
  // either end of the signed range.
  for (const char* value : {"4294967297", "2147483648", "-2147483649", "1.5", "\"7\""}) {
    auto r = service->HandleText(kOpUpdatePlayerStatistics,
                                 std::string(R"({"statistics":[{"statisticName":"Level","value":)") + value + "}]}", ticket);
    EXPECT_EQ(r.error.code, Code(ErrorCode::InvalidRequest)) << value;
  }
  auto read = Run(kOpGetPlayerStatistics, nlohmann::json::object(), ticket);
  ASSERT_TRUE(read.ok);
  // A refused update must leave nothing behind, not even the statistic's name with a default
  // value.
  EXPECT_TRUE(read.data["statistics"].empty());
}

}  // namespace
}  // namespace kx::backend::test
