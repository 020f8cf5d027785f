// Every sign-in path up to a started session, for a new and for an existing account, and the
// failed login.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/save_json.h"
#include "login_world.h"

namespace kx::test {
namespace {

constexpr const char* kPassword = "correct horse 42";

enum class Path { Platform, RememberedEmail, TypedEmail, Guest, Registration };

// Starts the path's sign-in; an e-mail path needs the account to exist.
void Start(LoginWorld& d, Path path, const std::string& email) {
  // Each case only begins the sign-in; the result arrives over later frames, so callers follow
  // with WaitSignedIn.
  switch (path) {
    case Path::Platform: d.psim->OnClickSignInWithPlatformBtn(); break;
    case Path::RememberedEmail:
      d.Remember(email, kPassword);
      d.psim->TrySilentSignIn();  // the platform is configured off below: the remembered login follows
      break;
    case Path::TypedEmail:
      // The spaces around the address are deliberate: the login must still find the account that
      // was registered without them.
      d.login->SetUserEmail("  " + email + " ");
      d.login->SetUserPassword(kPassword);
      d.login->OnClickLogin();
      break;
    case Path::Guest: d.login->AnonymousLogin(); break;
    case Path::Registration: d.login->NewAccountRegistration(email, "RegName", kPassword); break;
  }
}

// Runs each path twice over one Shared and one device directory. The first world makes the account
// and changes its credits, and the second has to come back to that same account. newlyCreated
// tells the two runs apart, and the 321 credits show that the saved profile was loaded and not a
// fresh one.
TEST(SignIn, EveryPathStartsTheSessionForNewAndExistingAccounts) {
  struct Case {
    const char* label;
    Path path;
    bool createsAccount;  ///< the path itself can make the account
  };
  const Case cases[] = {
      {"platform", Path::Platform, true},         {"remembered e-mail", Path::RememberedEmail, false},
      {"typed e-mail", Path::TypedEmail, false},  {"guest", Path::Guest, true},
      {"registration", Path::Registration, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Shared outlives both worlds below, so the account made in the first run is there for the
    // second. A new one per case lets every case use the same address again.
    auto shared = std::make_shared<LoginWorld::Shared>();
    TempDir device;
    const std::string email = "first.player@example.org";
    {
      // First run: a new account (e-mail paths register it first, as the login screen does).
      LoginWorld d(shared, device.path());
      if (c.path == Path::RememberedEmail || c.path == Path::TypedEmail) {
        PlatformSignInManager::Configure(nullptr);
        ASSERT_TRUE(d.Register(email, "RegName", kPassword));
      } else {
        Start(d, c.path, email);
        ASSERT_TRUE(d.WaitSignedIn());
        EXPECT_TRUE(d.login->newlyCreated);
      }
      EXPECT_EQ(d.login->player4digitID.size(), 4u);
      EXPECT_EQ(d.world->hub->userID.substr(0, 4), d.login->player4digitID);
      EXPECT_EQ(d.login->isLoggedInWithPlatform, c.path == Path::Platform);
      EXPECT_EQ(d.login->isAnonymous, c.path == Path::Guest);
      EXPECT_TRUE(d.login->ServerClockKnown());
      EXPECT_EQ(d.world->login.starts, 1);  // the start-up ran once
      // The first record went up (the throttle counts from the minimum date).
      ASSERT_TRUE(d.WaitUploadsIdle());
      GameSave first;
      ASSERT_TRUE(GameSaveFromJson(d.CloudText(), &first));
      EXPECT_EQ(first.pDS.size(), 24u);
      // A new profile holds 0 credits, so finding 321 in the second run proves that this save came
      // back.
      d.world->current->IncrementCredits(321);
      d.world->hub->SavePlayerProfile();
      d.world->localNow = d.world->localNow.AddSeconds(60);
    }
    {
      // Second run on the same device: the existing account and its record.
      LoginWorld d(shared, device.path());
      if (c.path == Path::RememberedEmail || c.path == Path::TypedEmail) PlatformSignInManager::Configure(nullptr);
      // Registering a taken address is refused, so the second run of this path signs in through
      // the login form instead.
      if (c.path == Path::Registration) {
        d.login->SetUserEmail(email);
        d.login->SetUserPassword(kPassword);
        d.login->OnClickLogin();
      } else {
        Start(d, c.path, email);
      }
      ASSERT_TRUE(d.WaitSignedIn());
      EXPECT_FALSE(d.login->newlyCreated);
      EXPECT_EQ(d.world->current->currentCredits, 321);
      EXPECT_EQ(d.Toasts("Player Data Loaded Successfully"), 1u);
    }
  }
}

// The account is registered in one world and reached from another through Shared, so only the
// password is wrong and not the address. The failure has to erase the stored login and bring up
// the start panels.
TEST(SignIn, WrongPasswordErasesTheStoredLoginAndShowsTheChoices) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  {
    LoginWorld d(shared);
    ASSERT_TRUE(d.Register("owner@example.org", "Owner", kPassword));
  }
  LoginWorld d(shared);
  PlatformSignInManager::Configure(nullptr);
  d.Remember("owner@example.org", "wrong password");
  // This setting has nothing to do with the login, so its absence afterwards shows that the
  // preferences are cleared as a whole and not key by key.
  d.storage->Prefs().SetFloat("MasterVolume", 0.5f);
  d.storage->Prefs().Save();
  LogCapture logs;
  d.login->TrySilentSignIn();
  ASSERT_TRUE(d.RunUntil([&] { return d.screens.startPanels > 0; }));
  EXPECT_FALSE(d.SignedIn());
  size_t failed = 0;
  // rfind with position 0 matches only at the start of the text, so the reason after the prefix
  // may vary. r at 1 and g at 0 pick the red toasts.
  for (const Toast& t : d.world->toasts.shown)
    if (t.text.rfind("Failed Login Attempt: ", 0) == 0 && t.r == 1 && t.g == 0) ++failed;
  EXPECT_EQ(failed, 1u);
  EXPECT_FALSE(d.storage->Prefs().HasKey("EMAIL"));
  EXPECT_FALSE(d.storage->Prefs().HasKey("MasterVolume"));  // the whole store goes
  EXPECT_FALSE(d.storage->Credentials().Get("PASSWORD"));
  EXPECT_FALSE(logs.Contains("wrong password"));
}

// With the platform off and nothing stored there is nothing to sign in with. The empty call list
// shows that this is decided on the device, before any request goes out.
TEST(SignIn, NoRememberedLoginShowsTheChoicesWithoutARequest) {
  LoginWorld d;
  PlatformSignInManager::Configure(nullptr);
  d.psim->OnClickSignInWithPlatformBtn();
  d.Run(5);
  EXPECT_EQ(d.screens.startPanels, 1);
  EXPECT_TRUE(d.transport->Calls().empty());
}

// The plus sign has to survive the trimming. In the second address the space sits in the middle,
// where trimming does not reach, so the check refuses it and no login request is sent.
TEST(SignIn, AddressesAreCheckedNeverRewritten) {
  LoginWorld d;
  d.login->SetUserEmail(" ana+test@example.org ");
  EXPECT_EQ(d.login->userEmail, "ana+test@example.org");  // kept as typed, only trimmed
  d.login->SetUserEmail("ana@exa mple.org");
  d.login->SetUserPassword(kPassword);
  d.login->OnClickLogin();
  d.Run(5);
  EXPECT_EQ(d.Toasts("The email you entered is not valid!"), 1u);
  EXPECT_EQ(d.transport->Count(backend::kOpLoginWithEmailAddress), 0);
}

// Each row breaks one rule and meets the other two, so its toast can come only from that rule. A
// refused form stops before the progress toast and before the register request.
TEST(SignIn, FormRegistrationChecksInOrder) {
  struct Case {
    const char* displayName;
    const char* password;
    const char* confirm;
    const char* email;
    const char* toast;
  };
  const Case cases[] = {
      {"", "abcdefgh", "abcdefgh", "a@example.org", "Display Name can't be empty!"},
      {"Name", "abcdefgh", "abcdefgX", "a@example.org", "Passwords Do Not Match"},
      {"Name", "abcdefgh", "abcdefgh", "not-an-address", "The email you entered is not valid!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    LoginWorld d;
    d.login->SetDisplayName(c.displayName);
    d.login->SetUserPassword(c.password);
    d.login->SetUserConfirmPassword(c.confirm);
    d.login->SetUserEmail(c.email);
    d.login->OnClickRegister();
    d.Run(3);
    EXPECT_EQ(d.Toasts(c.toast), 1u);
    EXPECT_EQ(d.Toasts("Creating new account..."), 0u);
    EXPECT_EQ(d.transport->Count(backend::kOpRegisterUser), 0);
  }
  // All checks pass: the username is made from the e-mail.
  LoginWorld d;
  d.login->SetDisplayName("Form Name");
  d.login->SetUserPassword("abcdefgh1");
  d.login->SetUserConfirmPassword("abcdefgh1");
  d.login->SetUserEmail("form.user_one@example.org");
  d.login->OnClickRegister();
  ASSERT_TRUE(d.WaitSignedIn());
  // The part before the @ loses its dot and underscore, so form.user_one becomes formuserone.
  EXPECT_EQ(d.login->username, "formuserone");
  EXPECT_EQ(d.Toasts("Account Registered Successfully!"), 1u);
}

// The second world asks for an address that the first has already registered. The refusal shows as
// a restart at the intro, so the wait is on that counter.
TEST(SignIn, FailedRegistrationRestartsAtTheIntro) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  {
    LoginWorld d(shared);
    ASSERT_TRUE(d.Register("taken@example.org", "Taken", kPassword));
  }
  LoginWorld d(shared);
  d.login->NewAccountRegistration("taken@example.org", "Other", kPassword);
  ASSERT_TRUE(d.RunUntil([&] { return d.screens.restartsAtIntro > 0; }));
  EXPECT_FALSE(d.SignedIn());
}

// A unit that is zero is left out, and each one written ends in a space. 86400 + 300 seconds is 1
// day, 0 hours and 5 minutes, giving "1 d 5 mins "; 3661 loses its odd second. Spans under a
// minute, zero and negative ones give an empty text.
TEST(FormatTimespan, DaysHoursMinutesAboveZero) {
  using std::chrono::seconds;
  struct Case {
    int64_t s;
    const char* text;
  };
  const Case cases[] = {
      {86400 + 300, "1 d 5 mins "}, {3 * 3600, "3 hrs "},    {59, ""}, {0, ""}, {-4000, ""}, {2 * 86400, "2 d "},
      {25 * 3600, "1 d 1 hrs "},    {3661, "1 hrs 1 mins "},
  };
  for (const Case& c : cases) EXPECT_EQ(BackEndLogin::FormatTimespan(seconds(c.s)), c.text) << c.s;
}

TEST(SignIn, DisplayNameBeforeTheProfileIsPlayer) {
  LoginWorld d;
  EXPECT_EQ(d.login->GetDisplayName(), "Player");
  EXPECT_TRUE(d.login->savedUTCTime.IsMin());  // from wake until the first answer
  EXPECT_FALSE(d.login->ServerClockKnown());
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

// One world tries a wrong password and then the right one. After the failure neither the address
// nor the password may be stored; after the success both are, with the address trimmed.
TEST(SignIn, TypedLoginIsRememberedOnlyOnceItSucceeded) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  {
    LoginWorld d(shared);
    ASSERT_TRUE(d.Register("typed@example.org", "Typed", kPassword));
  }
  LoginWorld d(shared);
  d.login->LogInWithTypedEmail("typed@example.org", "not the password");
  ASSERT_TRUE(d.RunUntil([&] { return d.screens.startPanels > 0; }));
  EXPECT_FALSE(d.storage->Prefs().HasKey("EMAIL"));
  EXPECT_FALSE(d.storage->Credentials().Get("PASSWORD"));
  d.login->LogInWithTypedEmail(" typed@example.org ", kPassword);
  ASSERT_TRUE(d.WaitSignedIn());
  EXPECT_EQ(d.storage->Prefs().GetString("EMAIL"), "typed@example.org");
  EXPECT_EQ(d.storage->Credentials().Get("PASSWORD").value_or(""), kPassword);
  EXPECT_FALSE(d.storage->Prefs().HasKey("PASSWORD"));  // never a plain preference
}

}  // namespace
}  // namespace kx::test
