// The local platform sign-in and the engine's backend host, end to end on the embedded service.
#include <gtest/gtest.h>

#include <future>

#include "engine/core/engine.h"
#include "game/backend/backend_host.h"
#include "game/backend/platform_sign_in.h"
#include "harness.h"

namespace kx::backend::test {
namespace {

// Two ways of waiting are used here: platform callbacks arrive on another thread and are awaited
// through a promise, while the client's answers are awaited by running engine frames on this
// thread.
TEST(PlatformSignIn, CodesFromTheLocalPlatformLogIntoTheEmbeddedService) {
  TempFolder folder;
  Engine engine;
  ConnectionSettings settings;
  settings.databaseFile = folder.path() / "backend.sqlite";
  settings.defaultTitleData = {{"version", "1.0"}};
  BackendHost& host = BackendHost::Of(engine);
  // The settings are given before the first Client() call, which hands out the client that later
  // calls return again.
  host.Configure(settings);
  BackendClient* client = host.Client();
  ASSERT_TRUE(client);
  EXPECT_EQ(host.Client(), client) << "one client per engine";

  LocalPlatformSettings ps{folder.path() / "platform_account.json", folder.path() / "platform_signin.key", 300};
  auto platform = MakeLocalPlatformSignIn(ps);
  EXPECT_TRUE(platform->ServerAuthCode().empty()) << "no code before signing in";
  std::promise<std::pair<PlatformSignInStatus, std::thread::id>> signedIn;
  platform->Authenticate(true, [&](PlatformSignInStatus s) { signedIn.set_value({s, std::this_thread::get_id()}); });
  auto [status, thread] = signedIn.get_future().get();
  EXPECT_EQ(status, PlatformSignInStatus::Success);
  EXPECT_NE(thread, std::this_thread::get_id()) << "platform callbacks come on another thread";
  ASSERT_TRUE(platform->IsAuthenticated());
  std::string code = platform->ServerAuthCode();
  // This asks for a second code, yet the login below uses the first one, so a newer code must not
  // invalidate an older unused one.
  EXPECT_NE(code, platform->ServerAuthCode()) << "every code is fresh";

  std::optional<LoginResult> login;
  std::optional<GetTitleDataResult> title;
  client->LoginWithPlatformAccount(
      {code, "T", true},
      [&](const LoginResult& r) {
        login = r;
        // Requested from inside the login callback because title data is asked for as a logged-in
        // player. Its error handler is empty: a failure leaves title unset, and the assertion
        // after the loop reports it.
        client->GetTitleData(
            {}, [&](const GetTitleDataResult& t) { title = t; }, [](const Error&) {});
      },
      [](const Error& e) { ADD_FAILURE() << e.Report(); });
  // Bounded wait: 4000 rounds of 250 microseconds make about one second of sleep, plus the time of
  // the frames themselves.
  for (int i = 0; i < 4000 && !title; ++i) {
    engine.RunFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  ASSERT_TRUE(login);
  // The database started out empty in a fresh folder, so the first login has to create the player.
  EXPECT_TRUE(login->newlyCreated);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->data.at("version"), "1.0");

  // The same machine's platform account signs in again as the same player.
  auto again = MakeLocalPlatformSignIn(ps);
  std::promise<PlatformSignInStatus> second;
  // A second sign-in object with the same settings shares only the files on disk with the first,
  // so the equal e-mail below shows that the account was kept there.
  again->Authenticate(false, [&](PlatformSignInStatus s) { second.set_value(s); });
  ASSERT_EQ(second.get_future().get(), PlatformSignInStatus::Success);
  EXPECT_EQ(again->AccountEmail(), platform->AccountEmail());
  std::optional<LoginResult> relogin;
  client->LoginWithPlatformAccount(
      {again->ServerAuthCode(), "T", true}, [&](const LoginResult& r) { relogin = r; },
      [](const Error& e) { ADD_FAILURE() << e.Report(); });
  for (int i = 0; i < 4000 && !relogin; ++i) {
    engine.RunFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  ASSERT_TRUE(relogin);
  EXPECT_FALSE(relogin->newlyCreated);
  // A new code for the same account must find the existing player instead of creating another.
  EXPECT_EQ(relogin->playerId, login->playerId);
}

// A folder stands where the key file should be, so it cannot be read or written as a file whatever
// rights the process has. The callback must still come, with the error as its status.
TEST(PlatformSignIn, UnusableKeyFileIsAnInternalError) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path() / "key-is-a-folder");
  auto platform = MakeLocalPlatformSignIn({folder.path() / "acct.json", folder.path() / "key-is-a-folder", 300});
  std::promise<PlatformSignInStatus> done;
  platform->Authenticate(true, [&](PlatformSignInStatus s) { done.set_value(s); });
  EXPECT_EQ(done.get_future().get(), PlatformSignInStatus::InternalError);
  EXPECT_FALSE(platform->IsAuthenticated());
}

}  // namespace
}  // namespace kx::backend::test
