// Logout, binding, the recovery mail, display names, account deletion, the error reports and
// what never reaches a log line.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/save_json.h"
#include "login_world.h"

namespace kx::test {
namespace {

constexpr const char* kPassword = "upkeep Pa55word";

// Reads the whole file byte for byte. A file that cannot be opened gives an empty string, so a
// search that expects to find nothing also passes when the file is gone.
std::string FileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Puts account data in each place that logout must clear: stored login, profile, session state and
// a waiting upload. Then a guest signs in on the same world, where anything left behind would show
// up as credits or a blocked upload.
TEST(Logout, LeavesNothingOfTheAccountBehind) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  LoginWorld d(shared);
  d.Remember("leaver@example.org", kPassword);
  d.storage->Prefs().SetString("username", "leaver");
  d.storage->Prefs().Save();
  ASSERT_TRUE(d.Register("leaver@example.org", "Leaver", kPassword));
  ASSERT_TRUE(d.WaitUploadsIdle());
  d.world->current->IncrementCredits(777);
  d.login->isInConf = true;
  // A deferred upload waits when the player logs out.
  d.login->UploadPlayerDataFile(kCloudSaveFileName, "{\"c\": 777}");
  // The checks on the deferred upload after logout mean something only if one is really waiting
  // here.
  ASSERT_TRUE(d.login->willSaveAgain);
  const size_t puts = d.transport->PutBodies().size();

  d.login->Logout();
  for (const char* key : {"EMAIL", "email", "username"}) EXPECT_FALSE(d.storage->Prefs().HasKey(key)) << key;
  for (const char* name : {"PASSWORD", "password"}) EXPECT_FALSE(d.storage->Credentials().Get(name)) << name;
  // The stores answered from their own interface above; this looks at the files on disk, where the
  // old values must be gone as well.
  EXPECT_EQ(FileText(d.storage->Credentials().File()).find(kPassword), std::string::npos);
  EXPECT_EQ(FileText(d.storage->Prefs().File()).find("leaver@example.org"), std::string::npos);
  EXPECT_EQ(GameSave::current, nullptr);
  EXPECT_EQ(GameSave::currentLocal, nullptr);
  EXPECT_FALSE(d.login->isInConf);
  EXPECT_FALSE(d.login->isAnonymous);
  EXPECT_TRUE(d.login->entityId.empty());
  EXPECT_FALSE(d.login->willSaveAgain);
  EXPECT_FALSE(d.login->accountInfo);
  EXPECT_TRUE(d.login->userPassword.empty());
  EXPECT_FALSE(d.client->IsClientLoggedIn());
  EXPECT_FALSE(d.SignedIn());
  // The count is taken after logout, so a time request made before it does not matter. It must
  // then stand still while the frames run.
  const int polls = d.transport->Count(backend::kOpGetTime);
  d.Run(1000);  // 20 s: neither the poll nor the deferred upload runs
  EXPECT_EQ(d.transport->Count(backend::kOpGetTime), polls);
  EXPECT_EQ(d.transport->PutBodies().size(), puts);

  // The next account on this device starts from the default profile, and its first upload
  // is not swallowed by the one that was waiting.
  d.login->AnonymousLogin();
  ASSERT_TRUE(d.WaitSignedIn());
  ASSERT_TRUE(d.WaitUploadsIdle());
  // The account that left had 777 credits, so 0 here and in the uploaded record shows that none of
  // its profile was carried over.
  EXPECT_EQ(d.world->current->currentCredits, 0);
  GameSave guest;
  ASSERT_TRUE(GameSaveFromJson(d.CloudText(), &guest));
  EXPECT_EQ(guest.c, 0);
  EXPECT_TRUE(d.login->isAnonymous);
}

TEST(Logout, TheLogoutButtonLogsOut) {
  LoginWorld d;
  d.login->AnonymousLogin();
  ASSERT_TRUE(d.WaitSignedIn());
  AuthenticationManager::instance()->OnClickLogout();
  EXPECT_FALSE(d.SignedIn());
  EXPECT_FALSE(d.client->IsClientLoggedIn());
}

// Binding turns a guest into an account with an e-mail login. The first case uses a free address
// and must store the login; the second uses one that another world registered and must store
// nothing.
TEST(Upkeep, GuestBindingRemembersTheLoginOrReportsTheRefusal) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  {
    LoginWorld other(shared);
    ASSERT_TRUE(other.Register("taken@example.org", "Taken", kPassword));
  }
  struct Case {
    const char* email;
    bool ok;
  };
  for (const Case& c : {Case{"bound@example.org", true}, Case{"taken@example.org", false}}) {
    SCOPED_TRACE(c.email);
    LoginWorld d(shared);
    // Each case gets its own device id, which keeps the second guest apart from the first one,
    // already bound by then.
    d.customDeviceId = std::string("device-") + c.email;
    d.login->AnonymousLogin();
    ASSERT_TRUE(d.WaitSignedIn());
    d.login->AddRecoveryInfo(c.email, c.ok ? "bounduser" : "otheruser", kPassword);
    // Waiting for either outcome lets a wrong result fail in the checks below instead of running
    // into the time limit.
    ASSERT_TRUE(d.RunUntil([&] { return d.screens.bindingOk + d.screens.bindingFailed > 0; }));
    EXPECT_EQ(d.screens.bindingOk, c.ok ? 1 : 0);
    EXPECT_EQ(d.Toasts("Account Successfully Created!"), c.ok ? 1u : 0u);
    EXPECT_EQ(d.storage->Prefs().GetString("EMAIL"), c.ok ? c.email : "");
    EXPECT_EQ(d.storage->Credentials().Get("PASSWORD").has_value(), c.ok);
    EXPECT_FALSE(d.storage->Credentials().Get("password").has_value());  // one name only
  }
}

// Goes through three requests in one world: an empty argument that falls back to the known
// address, a request the server fails, and one with no address at all. Toast counts add up over
// the test, so the later checks expect totals.
TEST(Upkeep, RecoveryMailGoesToTheKnownAddressAndReportsFailures) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  LoginWorld d(shared);
  ASSERT_TRUE(d.Register("lost@example.org", "Lost", kPassword));
  d.login->OnForgotPasswordClicked("");  // the address known from the profile
  ASSERT_TRUE(d.RunUntil([&] { return d.Toasts("Account recovery instructions sent to the provided email.") > 0; }));
  bool mailed = false;
  for (const backend::OutboxMessage& m : shared->service->Outbox())
    mailed |= m.kind == "account-recovery" && m.address == "lost@example.org";
  EXPECT_TRUE(mailed);

  d.transport->Fail(backend::kOpSendAccountRecoveryEmail, static_cast<int>(backend::ErrorCode::InternalError));
  d.login->OnForgotPasswordClicked("lost@example.org");
  ASSERT_TRUE(d.RunUntil([&] { return d.Toasts("Couldn't send recovery email!") > 0; }));
  EXPECT_EQ(d.Toasts("Account recovery instructions sent to the provided email."), 1u);  // not shown again

  d.login->recoveryEmailAddress.clear();
  d.login->OnForgotPasswordClicked("");
  // One of the two comes from the failed request above. No frames run before this check, so the
  // second must appear within the call itself.
  EXPECT_EQ(d.Toasts("Couldn't send recovery email!"), 2u);  // nothing to send to
}

// The empty name is refused within the call, while a real one needs frames until the server's
// answer sets displayName. Asking for deletion only shows a toast and leaves the session running.
TEST(Upkeep, DisplayNameAndDeletion) {
  LoginWorld d;
  d.login->AnonymousLogin();
  ASSERT_TRUE(d.WaitSignedIn());
  d.login->UpdateUserDisplayName("");
  EXPECT_EQ(d.Toasts("Can't set an empty display name!"), 1u);
  d.login->UpdateUserDisplayName("Renamed One");
  ASSERT_TRUE(d.RunUntil([&] { return d.login->displayName == "Renamed One"; }));
  d.login->DeleteAccount();
  EXPECT_EQ(d.Toasts("Account deletion is not available."), 1u);
  EXPECT_TRUE(d.SignedIn());
}

// The first two time requests fail and a later one succeeds, which lets the sign-in finish. Each
// failure must raise one red toast and one settingsLogOut call, hence 2 for both.
TEST(Reports, TimeFailuresWhileTheMenuIsOpenToastAndWarnUntilTheFirstAnswer) {
  LoginWorld d;
  d.world->SetMainMenuOpen(true);
  d.transport->Fail(backend::kOpGetTime, static_cast<int>(backend::ErrorCode::InternalError), 2);
  LogCapture logs;
  d.login->AnonymousLogin();
  ASSERT_TRUE(d.WaitSignedIn());
  EXPECT_EQ(d.screens.settingsLogOut, 2);
  EXPECT_TRUE(logs.Contains("KX Backend Error: InternalError"));
  size_t red = 0;
  for (const Toast& t : d.world->toasts.shown) red += t.text.rfind("InternalError", 0) == 0 && t.r == 1 && t.g == 0;
  EXPECT_EQ(red, 2u);
}

// Goes through a platform sign-in, a registration and a failed remembered login, then searches
// every captured line for each ticket, password, auth code and uploaded body that was used.
TEST(Reports, NoSecretOrFileBodyReachesALogLine) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  // Capturing starts before the world exists, so lines logged while it is being set up are
  // searched too.
  LogCapture logs;
  LoginWorld d(shared);
  d.psim->OnClickSignInWithPlatformBtn();
  ASSERT_TRUE(d.WaitSignedIn());
  ASSERT_TRUE(d.WaitUploadsIdle());
  const std::string authCode = d.psim->authCode;
  d.login->Logout();
  ASSERT_TRUE(d.Register("quiet@example.org", "Quiet", kPassword));
  ASSERT_TRUE(d.WaitUploadsIdle());
  d.login->Logout();
  d.Remember("quiet@example.org", "a wrong secret");
  d.login->LogInWithEmailAddress();
  d.RunUntil([&] { return d.screens.startPanels > 0; });
  std::vector<std::string> secrets = d.transport->Tickets();
  secrets.push_back(kPassword);
  secrets.push_back("a wrong secret");
  // An empty string is found at position 0 of any text, so an empty code would make every line
  // below fail.
  ASSERT_FALSE(authCode.empty());
  secrets.push_back(authCode);
  for (const std::string& body : d.transport->PutBodies()) secrets.push_back(body);
  for (const LogLine& line : logs.Lines())
    for (const std::string& s : secrets) EXPECT_EQ(line.text.find(s), std::string::npos) << line.text;
}

}  // namespace
}  // namespace kx::test
