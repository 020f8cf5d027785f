// Two kxbackend processes on one PostgreSQL database: a ticket or a file address one server made
// works on the other; requests racing on the two servers end as they would on one (one of two
// registrations of a name wins, one of two uploads of an entity, an admin's kick against the
// member's own leave); a server killed with SIGKILL loses nothing the other acknowledged.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

#include "game/backend/backend_transport.h"
#include "harness.h"
#include "postgres_server.h"
#include "server_process.h"

namespace kx::backend::test {
namespace {

// Runs two server processes against one new PostgreSQL database and checks that they behave as
// one. The fixture starts both; LoginOn creates an account through either, and the Login it
// returns holds what later calls need to act as that account. AtOnce releases two calls together,
// and ExpectOneWins judges pairs in which only one may succeed. The last test instead keeps
// clients uploading while one server is killed, then compares the stored files with what each
// client was told.
struct Login {
  std::string ticket;
  std::string playerId;
  EntityKey entity;
};

class TwoServers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the null server pointers are not
    // reached.
    if (!PostgresSkipMessage().empty()) GTEST_SKIP() << PostgresSkipMessage();
    url = SharedPostgres()->NewDatabase();
    ASSERT_FALSE(url.empty()) << SharedPostgres()->error();
    StartBoth();
  }
  std::vector<std::string> Args() const {
    // Port 0 lets the system pick a free port, so both servers can use the same arguments; the
    // real port is known only from url().
    return {"--db", url, "--listen", "127.0.0.1:0", "--password-cost", "minimum", "--threads", "16"};
  }
  void StartBoth() {
    // Starting side by side makes both processes open the new database at about the same time, and
    // both must come up. Each thread writes only its own pointer, and b is read after the join.
    std::thread other([&] { b = std::make_unique<ServerProcess>(Args()); });
    a = std::make_unique<ServerProcess>(Args());
    other.join();
    ASSERT_FALSE(a->url().empty());
    ASSERT_FALSE(b->url().empty());
  }
  std::unique_ptr<BackendTransport> On(const ServerProcess& s) const { return MakeHttpTransport(s.url(), 20); }
  Login LoginOn(const ServerProcess& s, const std::string& customId) {
    auto r = On(s)->Call(kOpLoginWithCustomId, LoginWithCustomIdRequest{customId, "", true}, "");
    EXPECT_TRUE(r.ok) << r.error.Report();
    // ASSERT macros need a void function, so a failed login is recorded above and an empty Login
    // returned.
    if (!r.ok) return {};
    return {r.data["sessionTicket"], r.data["playerId"], r.data["entity"].get<EntityKey>()};
  }

  std::string url;
  std::unique_ptr<ServerProcess> a, b;
};

/// Runs `first` on one thread and `second` on another, released together; both replies.
template <class F, class G>
std::pair<Reply, Reply> AtOnce(F first, G second) {
  // Both threads block until the second arrives, so the time needed to start the thread gives
  // neither call a head start.
  std::latch go(2);
  Reply r1, r2;
  std::thread t([&] {
    go.arrive_and_wait();
    r2 = second();
  });
  go.arrive_and_wait();
  r1 = first();
  // The join makes the other thread's write to r2 visible before it is read.
  t.join();
  return {r1, r2};
}

/// Exactly one of the two succeeded and the other failed with `code`.
void ExpectOneWins(const std::pair<Reply, Reply>& r, ErrorCode code, const std::string& round) {
  // Stops when both succeeded or both failed, since there is no single loser to look at then. It
  // leaves only this helper; the calling test goes on.
  ASSERT_NE(r.first.ok, r.second.ok) << round << ": " << r.first.error.Report() << " / " << r.second.error.Report();
  const Reply& loser = r.first.ok ? r.second : r.first;
  EXPECT_EQ(loser.error.code, Code(code)) << round << ": " << loser.error.Report();
}

TEST_F(TwoServers, TicketsAndFileAddressesWorkOnEitherServer) {
  Login p = LoginOn(*a, "roamer");
  auto onA = On(*a), onB = On(*b);
  auto info = onB->Call(kOpGetAccountInfo, nlohmann::json::object(), p.ticket);
  ASSERT_TRUE(info.ok) << info.error.Report();
  EXPECT_EQ(info.data["accountInfo"]["playerId"], p.playerId);

  auto init = onA->Call(kOpInitiateFileUploads, InitiateFileUploadsRequest{p.entity, {"playerdata.json"}}, p.ticket);
  ASSERT_TRUE(init.ok) << init.error.Report();
  std::string address = init.data["uploadDetails"][0]["uploadUrl"];
  ASSERT_EQ(address.rfind(a->url() + "/files/", 0), 0u) << address;
  // Swaps the server and keeps the path: with a 22-character url for a, substr(22) starts at
  // "/files/".
  std::string onOther = b->url() + address.substr(a->url().size());
  ASSERT_TRUE(onB->WebPut(onOther, R"({"saved":1})").ok);
  auto fin = onB->Call(kOpFinalizeFileUploads, FinalizeFileUploadsRequest{p.entity, {"playerdata.json"}}, p.ticket);
  ASSERT_TRUE(fin.ok) << fin.error.Report();

  auto list = onB->Call(kOpGetFiles, GetFilesRequest{p.entity}, p.ticket);
  ASSERT_TRUE(list.ok) << list.error.Report();
  std::string download = list.data["metadata"]["playerdata.json"]["downloadUrl"];
  // The reverse swap: b issued this address, so b's length is cut off. The two lengths can differ
  // with the digits of the port.
  auto got = onA->WebGet(a->url() + download.substr(b->url().size()));
  ASSERT_TRUE(got.ok) << got.error.Report();
  EXPECT_EQ(got.body, R"({"saved":1})");
}

TEST_F(TwoServers, RacesEndAsOnOneServer) {
  constexpr int kRounds = 12;
  auto onA = On(*a), onB = On(*b);
  // Two registrations of one username, one on each server.
  for (int i = 0; i < kRounds; ++i) {
    std::string name = "racer" + std::to_string(i);
    // E-mail and display name differ by side, so the username is the only value the two
    // registrations can collide on.
    auto reg = [&](BackendTransport& t, const char* side) {
      return t.Call(kOpRegisterUser,
                    RegisterUserRequest{name + side + "@example.com", "secret-pw", name + " " + side, name, ""}, "");
    };
    ExpectOneWins(AtOnce([&] { return reg(*onA, "a"); }, [&] { return reg(*onB, "b"); }),
                  ErrorCode::UsernameNotAvailable, "registration " + name);
  }
  // Two display-name changes to one name.
  Login x = LoginOn(*a, "namer-x"), y = LoginOn(*b, "namer-y");
  for (int i = 0; i < kRounds; ++i) {
    // A new name each round, because the last winner still holds the previous one.
    std::string name = "Taken " + std::to_string(i);
    auto rename = [&](BackendTransport& t, const Login& who) {
      return t.Call(kOpUpdateUserTitleDisplayName, UpdateUserTitleDisplayNameRequest{name}, who.ticket);
    };
    ExpectOneWins(AtOnce([&] { return rename(*onA, x); }, [&] { return rename(*onB, y); }), ErrorCode::NameNotAvailable,
                  "display name " + name);
  }
  // Two uploads of one entity: one pending operation at a time.
  Login u = LoginOn(*a, "uploader");
  for (int i = 0; i < kRounds; ++i) {
    auto initiate = [&](BackendTransport& t) {
      return t.Call(kOpInitiateFileUploads, InitiateFileUploadsRequest{u.entity, {"save" + std::to_string(i)}}, u.ticket);
    };
    auto r = AtOnce([&] { return initiate(*onA); }, [&] { return initiate(*onB); });
    ExpectOneWins(r, ErrorCode::FileOperationPending, "upload " + std::to_string(i));
    // The winner's upload is still pending. Without this abort both calls of the next round would
    // be refused. It goes through a, whichever server won.
    ASSERT_TRUE(
        onA->Call(kOpAbortFileUploads, AbortFileUploadsRequest{u.entity, {"save" + std::to_string(i)}}, u.ticket).ok);
  }
}

TEST_F(TwoServers, GroupAndFriendRacesKeepTheirRules) {
  constexpr int kRounds = 10;
  auto onA = On(*a), onB = On(*b);
  Login admin = LoginOn(*a, "admin"), member = LoginOn(*b, "member");
  auto group = [&](const std::string& name) {
    auto g = onA->Call(kOpCreateGroup, CreateGroupRequest{admin.entity, name}, admin.ticket);
    EXPECT_TRUE(g.ok) << g.error.Report();
    EntityKey key = g.data["group"].get<EntityKey>();
    EXPECT_TRUE(onA->Call(kOpAddMembers, GroupMembersRequest{key, {member.entity}, ""}, admin.ticket).ok);
    return key;
  };
  // Flattens the per-role lists into one set of ids. A failed call gives an empty set, which
  // cannot equal the expected one holding the admin.
  auto members = [&](const EntityKey& g) {
    auto r = onA->Call(kOpListGroupMembers, GroupRequest{g}, admin.ticket);
    std::set<std::string> ids;
    if (r.ok)
      for (const auto& role : r.data["members"])
        for (const auto& m : role["members"]) ids.insert(m["id"].get<std::string>());
    return ids;
  };
  for (int i = 0; i < kRounds; ++i) {
    // The admin kicks the member on one server while the member leaves on the other.
    EntityKey g = group("kick " + std::to_string(i));
    auto remove = [&](BackendTransport& t, const Login& who) {
      // Both sides send the same request to remove the member; only the ticket makes it a kick or
      // a leave. The later one finds the member already gone.
      return t.Call(kOpRemoveMembers, GroupMembersRequest{g, {member.entity}, ""}, who.ticket);
    };
    ExpectOneWins(AtOnce([&] { return remove(*onA, admin); }, [&] { return remove(*onB, member); }),
                  ErrorCode::NotGroupMember, "kick " + std::to_string(i));
    EXPECT_EQ(members(g), std::set<std::string>{admin.entity.id});
  }
  for (int i = 0; i < kRounds; ++i) {
    // The last two members leave at once: the group left empty is gone.
    EntityKey g = group("leave " + std::to_string(i));
    auto leave = [&](BackendTransport& t, const Login& who) {
      // Here each caller removes itself, so both calls can succeed.
      return t.Call(kOpRemoveMembers, GroupMembersRequest{g, {who.entity}, ""}, who.ticket);
    };
    auto r = AtOnce([&] { return leave(*onA, admin); }, [&] { return leave(*onB, member); });
    EXPECT_TRUE(r.first.ok && r.second.ok) << r.first.error.Report() << " / " << r.second.error.Report();
    // If each server had judged the group by a membership the other was just removing, an empty
    // group would remain and be found here.
    auto after = onA->Call(kOpListGroupMembers, GroupRequest{g}, admin.ticket);
    EXPECT_EQ(after.error.code, Code(ErrorCode::GroupNotFound)) << "round " << i;
  }
  // Removing one friend twice at once succeeds twice; adding one twice at once adds it once.
  for (int i = 0; i < kRounds; ++i) {
    auto add = [&](BackendTransport& t) {
      return t.Call(kOpAddFriend, AddFriendRequest{member.playerId, "", "", ""}, admin.ticket);
    };
    ExpectOneWins(AtOnce([&] { return add(*onA); }, [&] { return add(*onB); }), ErrorCode::UsersAlreadyFriends,
                  "add friend " + std::to_string(i));
    auto drop = [&](BackendTransport& t) {
      return t.Call(kOpRemoveFriend, RemoveFriendRequest{member.playerId}, admin.ticket);
    };
    // Also resets the state: the next round's add can have a winner only if the friendship is
    // gone.
    auto r = AtOnce([&] { return drop(*onA); }, [&] { return drop(*onB); });
    EXPECT_TRUE(r.first.ok && r.second.ok) << r.first.error.Report() << " / " << r.second.error.Report();
  }
  auto friends = onB->Call(kOpGetFriendsList, GetFriendsListRequest{}, admin.ticket);
  ASSERT_TRUE(friends.ok);
  EXPECT_TRUE(friends.data["friends"].empty());
}

TEST_F(TwoServers, SigkillOfOneServerLosesNothingAcknowledged) {
  constexpr int kClients = 8;
  struct Client {
    Login login;
    bool onA = false;
    std::mutex mutex;
    // The body of the last confirmed finalize, and the body of a finalize sent but not confirmed.
    // Both are written under the mutex.
    std::string acknowledged, finalizing;
    int done = 0, failedAfterKill = 0;
  };
  // Sized once, because a mutex can be neither copied nor moved and the vector could not grow. The
  // threads also keep references into it.
  std::vector<Client> clients(kClients);
  for (int i = 0; i < kClients; ++i) {
    clients[i].onA = i % 2 == 0;
    clients[i].login = LoginOn(clients[i].onA ? *a : *b, "killed-" + std::to_string(i));
  }
  std::atomic<bool> killed{false}, stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] {
      Client& c = clients[i];
      auto t = MakeHttpTransport(c.onA ? a->url() : b->url(), 5);
      for (int n = 0; !stop; ++n) {
        // Client and n make each body unique, so a file read back identifies one upload. The
        // padding runs from 500 to 9499 characters; n = 1 gives 831 times 'b'.
        std::string bytes = "{\"client\":" + std::to_string(i) + ",\"n\":" + std::to_string(n) + ",\"pad\":\"" +
                            std::string(500 + (n * 331) % 9000, static_cast<char>('a' + n % 26)) + "\"}";
        // Sampled before the first call, so a round already under way when the flag is set does
        // not count as a failure after the kill.
        bool afterKill = killed;
        auto fail = [&] {
          if (afterKill) ++c.failedAfterKill;
        };
        auto init = t->Call(kOpInitiateFileUploads, InitiateFileUploadsRequest{c.login.entity, {"playerdata.json"}},
                            c.login.ticket);
        if (!init.ok) {
          fail();
          // Clients of the killed server stop here; before the flag is set, a failure only starts
          // another round.
          if (c.onA && killed) break;
          continue;
        }
        if (!t->WebPut(init.data["uploadDetails"][0]["uploadUrl"].get<std::string>(), bytes).ok) {
          fail();
          if (c.onA && killed) break;
          continue;
        }
        {
          std::lock_guard lock(c.mutex);
          // Noted before the call, because the server may store the file and die before answering.
          // The note survives a failed finalize until the next attempt overwrites it.
          c.finalizing = bytes;
        }
        auto fin = t->Call(kOpFinalizeFileUploads, FinalizeFileUploadsRequest{c.login.entity, {"playerdata.json"}},
                           c.login.ticket);
        if (!fin.ok) {
          fail();
          if (c.onA && killed) break;
          continue;
        }
        std::lock_guard lock(c.mutex);
        c.acknowledged = bytes;
        c.finalizing.clear();
        ++c.done;
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  a->Kill();
  // Set only after Kill returns, so a client that sees the flag knows its server is gone. Failures
  // in between just loop.
  killed = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  stop = true;
  for (auto& t : threads) t.join();

  for (const auto& c : clients)
    if (!c.onA) {
      EXPECT_EQ(c.failedAfterKill, 0) << "the surviving server kept serving";
    }
  // The new process listens on a newly picked port, so transports for a must be made after this
  // line.
  a = std::make_unique<ServerProcess>(Args());
  ASSERT_FALSE(a->url().empty()) << "restarts on the shared database";
  int uploads = 0;
  for (int i = 0; i < kClients; ++i) {
    Client& c = clients[i];
    uploads += c.done;
    auto t = On(*a);
    // Tickets made before the kill still hold on the restarted server.
    auto list = t->Call(kOpGetFiles, GetFilesRequest{c.login.entity}, c.login.ticket);
    ASSERT_TRUE(list.ok) << list.error.Report();
    auto files = list.data["metadata"].get<std::map<std::string, FileMetadata>>();
    // No file is acceptable only for a client that never had a finalize confirmed.
    if (c.acknowledged.empty() && !files.count("playerdata.json")) continue;
    ASSERT_TRUE(files.count("playerdata.json")) << "client " << i;
    auto got = t->WebGet(files["playerdata.json"].downloadUrl);
    ASSERT_TRUE(got.ok);
    // With n = 6 confirmed and n = 7 unanswered at the kill, either body is correct, while n = 5
    // would mean a confirmed save was lost.
    EXPECT_TRUE(got.body == c.acknowledged || (!c.finalizing.empty() && got.body == c.finalizing))
        << "client " << i << " read back " << got.body.size() << " bytes";
  }
  // Requires at least nine confirmed uploads over the eight clients, so the checks above cannot
  // pass on a run that saved next to nothing.
  EXPECT_GT(uploads, kClients) << "the kill came during uploads";
}

}  // namespace
}  // namespace kx::backend::test
