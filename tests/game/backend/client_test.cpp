// The client library's delivery rules, over a scripted transport.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/core/engine.h"
#include "game/backend/backend_client.h"
#include "harness.h"

namespace kx::backend::test {
namespace {

/// Answers every call at once (or after `Release` while held), recording the tickets it saw.
class ScriptedTransport final : public BackendTransport {
 public:
  // The client owns the transport, so the test keeps its own hold on this state through the
  // shared_ptr. `mutex` guards the fields because Call reads and appends to them while the test
  // thread checks or sets them.
  struct Shared {
    std::mutex mutex;
    std::condition_variable cv;
    bool held = false;
    bool rejectTickets = false;
    std::vector<std::string> tickets;
    std::vector<std::string> operations;
    // Clears `held` under the lock, so a Call that has just tested its condition cannot miss the
    // wake-up.
    void Release() {
      std::lock_guard lock(mutex);
      held = false;
      cv.notify_all();
    }
  };
  explicit ScriptedTransport(std::shared_ptr<Shared> s) : s_(std::move(s)) {}

  Reply Call(std::string_view op, const nlohmann::json&, const std::string& ticket) override {
    std::unique_lock lock(s_->mutex);
    // Waits without a timeout: a test that sets `held` must call Release before it drains.
    s_->cv.wait(lock, [&] { return !s_->held; });
    // Recorded only after the wait, so a held call does not yet show in `operations`.
    s_->tickets.push_back(ticket);
    s_->operations.emplace_back(op);
    if (op == kOpLoginWithCustomId)
      return Success(LoginResult{"0123456789abcdef", "secret-ticket", true, {"e1", kTitlePlayerAccount}});
    if (op == kOpGetTime) {
      // GetTime is the one operation here that checks the ticket, and the text must match the one
      // the login reply hands out.
      if (ticket != "secret-ticket" || s_->rejectTickets) return Failure(MakeError(ErrorCode::NotLoggedIn, "no"));
      return Success(GetTimeResult{42});
    }
    // `accountInfo` is a number, so the reply counts as a success in transit but fails when the
    // client decodes it.
    return Success(nlohmann::json{{"accountInfo", 5}});  // wrong shape
  }
  // Web calls skip the mutex, `held` and both lists, so WaitAnswered must not count them.
  WebReply WebGet(const std::string& url) override { return WebReply{true, "bytes of " + url, {}}; }
  WebReply WebPut(const std::string&, const std::string&) override { return WebReply{true, {}, {}}; }

 private:
  std::shared_ptr<Shared> s_;
};

class ClientTest : public ::testing::Test {
 protected:
  std::shared_ptr<ScriptedTransport::Shared> shared = std::make_shared<ScriptedTransport::Shared>();
  // Declared after `shared` because members are initialised in order and this initialiser copies
  // it.
  BackendClient client{std::make_unique<ScriptedTransport>(shared)};

  /// Updates until nothing is pending (bounded).
  void Drain() {
    // At least two seconds of sleeping before giving up; on running out it returns quietly and the
    // expectations that follow fail instead.
    for (int i = 0; i < 10000 && client.PendingCount() > 0; ++i) {
      client.Update();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  /// Waits until the worker has answered everything, without delivering.
  void WaitAnswered(std::size_t calls) {
    for (int i = 0; i < 10000; ++i) {
      {
        // The inner scope frees the mutex before the sleep, otherwise Call could not get in to
        // record anything.
        std::lock_guard lock(shared->mutex);
        if (shared->operations.size() >= calls) break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Call records the operation before its reply has returned to the client, so this leaves time
    // for the last reply to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
};

TEST_F(ClientTest, AnswersComeOnALaterUpdateInCallOrderExactlyOnce) {
  std::vector<std::string> seen;
  client.LoginWithCustomId(
      {"dev", "", true},
      [&](const LoginResult& r) {
        seen.push_back("login");
        EXPECT_TRUE(r.sessionTicket.empty()) << "the ticket stays inside the library";
        // A call made inside a callback is answered on a later update, not this one.
        client.GetTime([&](const GetTimeResult&) { seen.push_back("nested"); },
                       [&](const Error&) { seen.push_back("nested-error"); });
      },
      [&](const Error&) { seen.push_back("login-error"); });
  client.WebGet(
      "kxlocal:/files/x", [&](const std::string& b) { seen.push_back(b); },
      [&](const Error&) { seen.push_back("get-error"); });
  client.GetAccountInfo([&](const GetAccountInfoResult&) { seen.push_back("info"); },
                        [&](const Error& e) { seen.push_back("info-error " + e.name); });
  // Two, not three: login and account info are recorded, the web call between them is not.
  WaitAnswered(2);
  EXPECT_TRUE(seen.empty()) << "nothing arrives inside the call";
  client.Update();
  // The malformed answer to the info call becomes its error; the nested call waits a frame.
  EXPECT_EQ(seen, (std::vector<std::string>{"login", "bytes of kxlocal:/files/x", "info-error InternalError"}));
  Drain();
  EXPECT_EQ(seen.back(), "nested");
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_TRUE(client.IsClientLoggedIn());
  std::lock_guard lock(shared->mutex);
  // The info call went out before the login answer was delivered, so it carried no ticket. The
  // nested GetTime carries it, which shows the client stores the ticket before it runs the login
  // callback.
  EXPECT_EQ(shared->tickets, (std::vector<std::string>{"", "", "secret-ticket"}));
}

TEST_F(ClientTest, ForgottenCredentialsStayForgotten) {
  // Forgotten while the login is in flight: its answer does not bring the ticket back.
  bool loggedIn = false;
  client.LoginWithCustomId(
      {"dev", "", true}, [&](const LoginResult&) { loggedIn = true; }, [](const Error&) {});
  // No Update has run yet, so the login counts as in flight even if the worker has already
  // answered it.
  client.ForgetAllCredentials();
  Drain();
  EXPECT_TRUE(loggedIn);
  EXPECT_FALSE(client.IsClientLoggedIn());
  int errors = 0;
  // Counts only NotLoggedIn; any other error leaves the count at 0 and fails the test.
  client.GetTime([](const GetTimeResult&) {}, [&](const Error& e) { errors += e.code == Code(ErrorCode::NotLoggedIn); });
  Drain();
  EXPECT_EQ(errors, 1);

  // Forgetting affects the earlier login only: a later one is kept as usual.
  client.LoginWithCustomId(
      {"dev", "", true}, [](const LoginResult&) {}, [](const Error&) {});
  Drain();
  EXPECT_TRUE(client.IsClientLoggedIn());
  client.ForgetAllCredentials();
  EXPECT_FALSE(client.IsClientLoggedIn());
}

TEST_F(ClientTest, RejectedTicketLogsTheClientOut) {
  client.LoginWithCustomId(
      {"dev", "", true}, [](const LoginResult&) {}, [](const Error&) {});
  Drain();
  ASSERT_TRUE(client.IsClientLoggedIn());
  // The scripted service stops knowing the ticket (it expired): the client reads as logged out.
  {
    std::lock_guard lock(shared->mutex);
    shared->rejectTickets = true;
  }
  int errors = 0;
  // The client still sends the right ticket; the NotLoggedIn reply alone must make it drop its
  // login state.
  client.GetTime([](const GetTimeResult&) {}, [&](const Error&) { ++errors; });
  Drain();
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(client.IsClientLoggedIn());
}

TEST_F(ClientTest, TheQueueIsBounded) {
  {
    std::lock_guard lock(shared->mutex);
    shared->held = true;
  }
  std::vector<int> codes;
  // `<=` makes kMaxPending + 1 calls, so exactly the last one is over the bound while the held
  // transport answers none.
  for (std::size_t i = 0; i <= BackendClient::kMaxPending; ++i)
    client.GetTime([&](const GetTimeResult&) { codes.push_back(0); }, [&](const Error& e) { codes.push_back(e.code); });
  EXPECT_EQ(client.PendingCount(), BackendClient::kMaxPending + 1);
  client.Update();
  EXPECT_TRUE(codes.empty()) << "the refused call still waits its turn";
  shared->Release();
  Drain();
  ASSERT_EQ(codes.size(), BackendClient::kMaxPending + 1);
  EXPECT_EQ(codes.back(), Code(ErrorCode::TooManyPendingRequests));
  // Nobody logged in, so the calls that were let through reach the transport with an empty ticket
  // and get its NotLoggedIn.
  EXPECT_EQ(codes.front(), Code(ErrorCode::NotLoggedIn));
}

TEST_F(ClientTest, AttachedClientDeliversDuringEngineFrames) {
  Engine engine;
  client.AttachTo(engine);
  int answers = 0;
  client.WebGet(
      "kxlocal:/files/y", [&](const std::string&) { ++answers; }, [](const Error&) {});
  // Update is never called here: RunFrame alone has to deliver the answer.
  for (int i = 0; i < 2000 && answers == 0; ++i) {
    engine.RunFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(answers, 1);
  // The engine is a local and dies before the fixture's client, so the two must be parted first.
  client.Detach();
}

}  // namespace
}  // namespace kx::backend::test
