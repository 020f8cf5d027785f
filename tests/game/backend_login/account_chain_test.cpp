// The server clock and the account chain its first answer starts: account info, profile (the
// verified flag, the defaults), title data with the version check, user data.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/match/match_host.h"
#include "login_world.h"

namespace kx::test {
namespace {

constexpr const char* kPassword = "chain password 7";

TEST(AccountChain, VersionCheckDecidesWhetherTheFilesLoad) {
  struct Case {
    std::optional<std::string> version;  ///< title data "version"; none: the key is absent
    bool signsIn;
    const char* toast;
  };
  const Case cases[] = {
      {"2.0", false, "Update Available!"},
      {"1.10", false, "Update Available!"},       // a decimal number: 1.1 is above 1.0
      {"1.00", true, "Checking for updates..."},  // equal continues
      {"0.9", true, "Checking for updates..."},
      {"abc", true, "Checking for updates..."},  // does not parse: 0, logged, files load
      {std::nullopt, false, "No version number found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.value_or("(none)"));
    auto shared = std::make_shared<LoginWorld::Shared>(c.version.has_value());
    if (c.version) {
      ASSERT_TRUE(shared->service->SetTitleData("version", *c.version));
    }
    LoginWorld d(shared);
    d.login->AnonymousLogin();
    const bool signedIn = d.WaitSignedIn(400);
    EXPECT_EQ(signedIn, c.signsIn);
    EXPECT_GE(d.Toasts(c.toast), 1u);
    if (!c.signsIn) {
      EXPECT_EQ(d.transport->Count(backend::kOpGetFiles), 0);
    }
    const bool update = c.version && BackEndLogin::ParseVersion(*c.version) > 1.0;
    EXPECT_EQ(d.screens.updatePanels, update ? 1 : 0);
    EXPECT_EQ(d.login->newVersionAvailable, update);
  }
  EXPECT_GT(BackEndLogin::ParseVersion("1.10"), BackEndLogin::ParseVersion("1.0"));
  EXPECT_LT(BackEndLogin::ParseVersion("1.10"), BackEndLogin::ParseVersion("1.9"));
  EXPECT_EQ(BackEndLogin::ParseVersion("1.0.3"), 0);
  EXPECT_EQ(BackEndLogin::ParseVersion(""), 0);
}

TEST(AccountChain, FailuresLogOutAndTheProfileFailureRestartsAtLogin) {
  struct Case {
    const char* op;
    const char* toast;
    int restarts;
  };
  const Case cases[] = {
      {backend::kOpGetAccountInfo, "Signed in, but failed to get account info", 0},
      {backend::kOpGetPlayerProfile, "Signed in, but failed to retrieve profile ! Try again!", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    auto shared = std::make_shared<LoginWorld::Shared>();
    LoginWorld d(shared);
    d.Remember("chain@example.org", kPassword);
    d.transport->Fail(c.op, static_cast<int>(backend::ErrorCode::InternalError));
    d.login->NewAccountRegistration("chain@example.org", "Chain", kPassword);
    ASSERT_TRUE(d.RunUntil([&] { return d.Toasts(c.toast) > 0; }));
    d.Run(100);  // two seconds more: the poll has stopped with the logout
    const int timeCalls = d.transport->Count(backend::kOpGetTime);
    d.Run(100);
    EXPECT_EQ(d.transport->Count(backend::kOpGetTime), timeCalls);
    EXPECT_FALSE(d.SignedIn());
    EXPECT_EQ(d.transport->Count(backend::kOpGetFiles), 0);
    EXPECT_EQ(d.screens.restartsAtLogin, c.restarts);
    EXPECT_FALSE(d.login->accountInfo);
    EXPECT_FALSE(d.storage->Prefs().HasKey("EMAIL"));
  }
}

// The verified flag from the profile's contact e-mails: only a confirmed first entry counts.
TEST(AccountChain, VerifiedFlagFollowsTheFirstContactEmail) {
  struct Case {
    const char* label;
    bool guest;
    bool confirm;         ///< confirm the contact e-mail on the service before the next login
    bool verified;        ///< after the next login
    int contactRequests;  ///< add-or-update contact e-mail sent during the next login
  };
  const Case cases[] = {
      {"pending address", false, false, false, 0},
      {"confirmed address", false, true, true, 0},
      {"guest without any address", true, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto shared = std::make_shared<LoginWorld::Shared>();
    TempDir device;
    {
      LoginWorld d(shared, device.path());
      if (c.guest) {
        d.login->AnonymousLogin();
        ASSERT_TRUE(d.WaitSignedIn());
        // No e-mail and no contact e-mail: nothing is sent.
        EXPECT_EQ(d.transport->Count(backend::kOpAddOrUpdateContactEmail), 0);
      } else {
        ASSERT_TRUE(d.Register("verify.me@example.org", "Verify", kPassword));
        // A new account without a contact e-mail gets its login address as one (pending).
        EXPECT_TRUE(d.RunUntil([&] { return d.Toasts("Contact Email Successfully Updated!") > 0; }));
        EXPECT_EQ(d.login->recoveryEmailAddress, "verify.me@example.org");
      }
      EXPECT_FALSE(d.login->userIsVerified);
      ASSERT_TRUE(d.WaitUploadsIdle());  // the first record is in the store
    }
    if (c.confirm) {
      ASSERT_TRUE(shared->service->ConfirmContactEmail("verify.me@example.org"));
    }
    LoginWorld d(shared, device.path());
    if (c.guest) {
      d.login->AnonymousLogin();
    } else {
      d.Remember("verify.me@example.org", kPassword);
      d.login->LogInWithEmailAddress();
    }
    ASSERT_TRUE(d.WaitSignedIn());
    EXPECT_EQ(d.login->userIsVerified, c.verified);
    EXPECT_EQ(d.transport->Count(backend::kOpAddOrUpdateContactEmail), c.contactRequests);
    // A verified account uploads its saves and writes its statistics; an unverified one does not.
    const int uploadsBefore = d.transport->Count(backend::kOpFinalizeFileUploads);
    d.world->current->IncrementCredits(5);
    d.world->hub->SavePlayerProfile();
    d.Run(800);  // past the upload throttle
    ASSERT_TRUE(d.WaitUploadsIdle());
    EXPECT_EQ(d.transport->Count(backend::kOpFinalizeFileUploads) > uploadsBefore, c.verified);
    // The match's host reaches the client: the clock's text, and the statistics it sends.
    SessionMatchHost host;
    EXPECT_EQ(host.ServerTimeText(), d.login->savedUTCTime.ToString());
    host.SetAllStatistics(*d.world->current);
    d.Run(2);
    EXPECT_EQ(d.transport->Count(backend::kOpUpdatePlayerStatistics), c.verified ? 1 : 0);
  }
}

TEST(AccountChain, TesterFlagOnlyForExactlyOne) {
  for (const char* value : {"1", "true", "0"}) {
    SCOPED_TRACE(value);
    auto shared = std::make_shared<LoginWorld::Shared>();
    {
      LoginWorld d(shared);
      d.login->AnonymousLogin();
      ASSERT_TRUE(d.WaitSignedIn());
      ASSERT_TRUE(shared->service->SetUserData(d.world->hub->userID, "isTest", value));
    }
    LoginWorld d(shared);
    d.login->AnonymousLogin();
    ASSERT_TRUE(d.WaitSignedIn());
    d.WaitUploadsIdle();
    EXPECT_EQ(d.login->isTester, std::string(value) == "1");
  }
}

TEST(AccountChain, ClockFirstAnswerRaisesTheEventOnceAndDefaultsTheDisplayName) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  ASSERT_TRUE(shared->service->SetTitleData("version", "1.0"));
  LoginWorld d(shared);
  int raised = 0;
  d.login->onTimeFirstSaved.push_back([&] { ++raised; });
  d.login->AnonymousLogin();
  ASSERT_TRUE(d.WaitSignedIn());
  d.Run(150);  // three more polls
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(d.transport->Count(backend::kOpGetAccountInfo), 1);
  EXPECT_GE(d.transport->Count(backend::kOpGetTime), 4);
  // The poll moves the clock; the server's own time, within a poll of it.
  EXPECT_NEAR(d.login->savedUTCTime.SecondsSince(DateTime::FromSystemClock(shared->clock->UtcNow())), 0, 1.1);
  // The profile arrived without a display name: the default went out, the local one stays.
  EXPECT_EQ(d.login->GetDisplayName(), "");
  EXPECT_EQ(d.Toasts("Signed in as: "), 1u);
  std::string shown;
  for (const backend::AccountSummary& a : shared->service->ListAccounts()) shown = a.displayName;
  EXPECT_EQ(shown, "New Player " + d.login->player4digitID);
}

}  // namespace
}  // namespace kx::test
