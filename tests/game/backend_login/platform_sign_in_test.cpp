// The platform sign-in's statuses, answered on a platform thread, and what follows each.
#include <thread>

#include <gtest/gtest.h>

#include "login_world.h"

namespace kx::test {
namespace {

using Status = backend::PlatformSignInStatus;

// A platform that answers with a fixed status from its own thread.
class FakePlatform : public backend::PlatformSignIn {
 public:
  Status status = Status::Success;
  std::string code = "code-from-the-platform";
  void Authenticate(bool, std::function<void(Status)> done) override {
    // The callback runs on another thread, as with a real platform, but the join means it has
    // finished before Authenticate returns, so the test needs no extra wait for the status.
    std::thread([done, s = status] { done(s); }).join();
  }
  bool IsAuthenticated() const override { return status == Status::Success; }
  std::string ServerAuthCode() override { return code; }
  std::string AccountEmail() const override { return "platform.user@example.org"; }
};

TEST(PlatformSignIn, EachStatusLeadsToTheBackendLoginOrTheFallback) {
  struct Case {
    const char* label;
    Status status;
    const char* code;
    int platformLogins;  ///< backend logins with the code
    int fallbacks;       ///< sign-in choices shown (no remembered login)
    const char* lastToast;
  };
  // A code should reach the backend only on success with a non-empty code. The first row therefore
  // expects one backend login and, after its refusal, one fallback; a null toast in that row means
  // the text is not checked.
  const Case cases[] = {
      {"success", Status::Success, "code-from-the-platform", 1, 1, nullptr},  // the forged code is refused
      {"no auth code", Status::Success, "", 0, 1, "Signed in to the games service, but no server auth code was obtained!"},
      {"sign-in required", Status::SignInRequired, "", 0, 1, "Games service sign-in failed!"},
      {"cancelled", Status::Canceled, "", 0, 1, "Games service sign-in failed!"},
      {"network error", Status::NetworkError, "", 0, 1, "Network Error Encountered!"},
      {"internal error", Status::InternalError, "", 0, 1, "Internal Error Encountered!"},
      {"already in progress", Status::AlreadyInProgress, "", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LoginWorld d;
    FakePlatform platform;
    platform.status = c.status;
    platform.code = c.code;
    // Replaces the local platform that the LoginWorld constructor configured, so it has to come
    // after it. Each case builds a new device, so the call and screen counts start from zero.
    PlatformSignInManager::Configure(&platform);
    d.psim->OnClickSignInWithPlatformBtn();
    // When no panel is expected, the condition stays false and all 50 frames run, which gives an
    // unwanted fallback time to appear before the counts are checked.
    d.RunUntil([&] { return d.screens.startPanels > 0; }, 50);
    EXPECT_EQ(d.transport->Count(backend::kOpLoginWithPlatformAccount), c.platformLogins);
    EXPECT_EQ(d.screens.startPanels, c.fallbacks);
    if (c.lastToast) {
      ASSERT_FALSE(d.world->toasts.shown.empty());
      EXPECT_EQ(d.world->toasts.shown.back().text, c.lastToast);
    }
    if (c.status == Status::AlreadyInProgress) {
      EXPECT_TRUE(d.world->toasts.shown.empty());
    }
  }
}

TEST(PlatformSignIn, TheLocalPlatformSignsInAndNamesTheUserFromItsEmail) {
  LoginWorld d;
  d.psim->OnClickSignInWithPlatformBtn();
  ASSERT_TRUE(d.WaitSignedIn());
  EXPECT_TRUE(d.login->isLoggedInWithPlatform);
  ASSERT_TRUE(d.login->accountInfo);
  const std::string email = d.login->accountInfo->platformAccountEmail;
  ASSERT_FALSE(email.empty());
  EXPECT_EQ(d.login->userEmail, email);
  std::string expected;
  for (char ch : email.substr(0, email.find('@')))
    if (ch != '.' && ch != '_') expected += ch;
  EXPECT_EQ(d.login->username, expected);
  // The auth code is single use: a second login with it is refused.
  d.login->Logout();
  d.login->LoginWithPlatformCredentials(d.psim->authCode);
  // Waiting for the start panel lets the refusal arrive first; checked at once, SignedIn could be
  // false merely because no answer had come yet.
  ASSERT_TRUE(d.RunUntil([&] { return d.screens.startPanels > 0; }));
  EXPECT_FALSE(d.SignedIn());
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

TEST(PlatformSignIn, TheInteractiveSignInSignsInToo) {
  LoginWorld d;
  d.psim->OnPlatformSignInClick();
  ASSERT_TRUE(d.WaitSignedIn());
  // Exact counts, so a sign-in that announced itself twice would fail here as well.
  EXPECT_EQ(d.Toasts("Signing in with the games service..."), 1u);
  EXPECT_EQ(d.Toasts("Games service sign-in succeeded!"), 1u);
}

}  // namespace
}  // namespace kx::test
