// kxbackend's admin commands on a database a player has written through the server.
#include <gtest/gtest.h>

#include "harness.h"
#include "server_process.h"

namespace kx::backend::test {
namespace {

// The player and the pending e-mail are made through a running server, the admin commands then
// work on the same database file, and a service opened in this process reads back what they
// stored.
TEST(KxbackendAdmin, CommandsDoWhatTheDashboardDoes) {
  TempFolder folder;
  const std::string db = (folder.path() / "backend.sqlite").string();
  std::string playerId;
  {
    ServerProcess server({"--db", db, "--listen", "127.0.0.1:0", "--password-cost", "minimum"});
    ASSERT_FALSE(server.url().empty());
    auto t = MakeHttpTransport(server.url());
    auto login = t->Call(kOpLoginWithCustomId, LoginWithCustomIdRequest{"admin-test", "", true}, "");
    ASSERT_TRUE(login.ok);
    playerId = login.data["playerId"];
    std::string ticket = login.data["sessionTicket"];
    ASSERT_TRUE(t->Call(kOpAddOrUpdateContactEmail, AddOrUpdateContactEmailRequest{"pat@example.com"}, ticket).ok);
  }
  std::string out;
  ASSERT_EQ(RunKxbackend({"admin", "--db", db, "outbox"}, &out), 0);
  // An outbox line is tab-separated: kind of message, address, player id, state. The message is
  // still open because nobody has confirmed it yet.
  EXPECT_NE(out.find("verify-contact-email\tpat@example.com\t" + playerId + "\topen"), std::string::npos) << out;
  out.clear();
  ASSERT_EQ(RunKxbackend({"admin", "--db", db, "confirm-email", "pat@example.com"}, &out), 0);
  // The first confirmation used up the pending request, so repeating the command has to fail.
  EXPECT_NE(RunKxbackend({"admin", "--db", db, "confirm-email", "pat@example.com"}, &out), 0) << "nothing pending now";
  ASSERT_EQ(RunKxbackend({"admin", "--db", db, "set-title-data", "version", "2.5"}, &out), 0);
  ASSERT_EQ(RunKxbackend({"admin", "--db", db, "set-user-data", playerId, "isTest", "1"}, &out), 0);
  EXPECT_NE(RunKxbackend({"admin", "--db", db, "set-user-data", "ffffffffffffffff", "isTest", "1"}, &out), 0);
  // Emptied so that the searches below cannot match the player id or address in earlier output.
  out.clear();
  ASSERT_EQ(RunKxbackend({"admin", "--db", db, "list-accounts"}, &out), 0);
  EXPECT_NE(out.find(playerId), std::string::npos);
  EXPECT_NE(out.find("pat@example.com\tConfirmed"), std::string::npos) << out;
  // Wrong usage has its own exit code, 2, while the refusals above only need to be nonzero.
  EXPECT_EQ(RunKxbackend({"admin", "--db", db, "drop-everything"}, &out), 2);
  EXPECT_EQ(RunKxbackend({"--db", db}, &out), 2) << "serving needs --listen";

  auto service = BackendService::Open(TestSettings(db));
  ASSERT_TRUE(service);
  // The same custom id leads back to the player made through the server, so the user data read
  // below is the entry set by player id.
  auto login = service->Handle(kOpLoginWithCustomId, LoginWithCustomIdRequest{"admin-test", "", true}, "");
  ASSERT_TRUE(login.ok);
  auto title = service->Handle(kOpGetTitleData, GetTitleDataRequest{}, login.data["sessionTicket"]);
  // Title data maps a key straight to its text; user data wraps each entry in an object with the
  // text under "value".
  EXPECT_EQ(title.data["data"]["version"], "2.5");
  auto user = service->Handle(kOpGetUserData, GetUserDataRequest{}, login.data["sessionTicket"]);
  EXPECT_EQ(user.data["data"]["isTest"]["value"], "1");
}

}  // namespace
}  // namespace kx::backend::test
