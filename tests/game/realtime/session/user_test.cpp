/*
 * Drives the User component through its requests and checks what it sends, stores and ignores. The
 * tests script the server step by step: read a request, answer it, then expect the next request or
 * silence. All requests share one stream, so each has to be read before the one after it can be
 * checked. Id 1 is the login, 2 the sync, 19 the migration, 23 the save copy upload, and 15 and 16
 * carry e-mail code replies. MigrationTest adds a signed-in player whose session starts the login
 * by itself.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/realtime/password_digest.h"
#include "game/realtime/record_xml.h"
#include "session_fixture.h"

namespace kx::realtime::test {
namespace {

TEST_F(SessionTest, LoginSendsTheDeviceAndTheStoredCredentialsOrEmptyTexts) {
  struct Case {
    const char* name;
    std::optional<std::string> password, username;
  } const cases[] = {{"nothing stored", std::nullopt, std::nullopt}, {"both stored", "typed-pw", "Rookie"}};
  // Both cases run in one session and the stores keep what is put in them, so the empty case has
  // to come first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.password) secrets->Put(User::password_key, *c.password);
    if (c.username) prefs->SetString(User::username_key, *c.username);
    user->InitializeServerLogin();
    auto auth = NextRequest();
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->id, 1);
    BodyReader r{auth->body};
    EXPECT_EQ(r.Str(), "device-0123");
    EXPECT_EQ(r.Str(), c.password.value_or(""));
    EXPECT_EQ(r.Str(), c.username.value_or(""));
    EXPECT_TRUE(r.AtEnd());
  }
}

TEST_F(SessionTest, SubscribesOnceHoweverOftenTheLoginIsStarted) {
  user->InitializeServerLogin();
  user->InitializeServerLogin();
  // Each start sends its own AUTH. Both are read here, so that the silence at the end speaks only
  // of SYNC requests.
  ASSERT_TRUE(NextRequest());
  ASSERT_TRUE(NextRequest());
  Data::InitializationData init;
  init.accountID = 3;
  init.password = "issued";
  Answer(1, WireText(Data::Serialize(init)));
  auto sync = NextRequest();
  ASSERT_TRUE(sync);
  EXPECT_EQ(sync->id, 2);
  // One answer handled once: a second subscription would send a second SYNC for it.
  EXPECT_TRUE(Quiet(5));
}

TEST_F(SessionTest, ARefusedLoginIsNoSession) {
  secrets->Put(User::password_key, "stale");
  user->InitializeServerLogin();
  ASSERT_TRUE(NextRequest());
  // Account id 0 is the refusal; an accepted login carries a positive id.
  Answer(1, WireText(Data::Serialize(Data::InitializationData{0, ""})));
  EXPECT_TRUE(Quiet(20)) << "no sync for a refused login (the server would close the connection)";
  EXPECT_FALSE(user->connected);
  // The fallback "?" tells a missing entry from an empty one: the key must still be there, holding
  // an empty text.
  EXPECT_EQ(secrets->Get(User::password_key).value_or("?"), "") << "the known-bad credential is replaced";
}

TEST_F(SessionTest, LoginStoresTheIssuedPasswordThenSyncsTwiceBackToBackThenEveryTenSeconds) {
  LogIn("srv-issued", 0, 0);
  EXPECT_EQ(secrets->Get(User::password_key).value_or(""), "srv-issued");
  EXPECT_EQ(user->initializationData.accountID, 77);
  EXPECT_EQ(user->data.name, "Tester");
  auto second = NextRequest();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->id, 2);
  // Game time, not real time: frames advance it by 0.02 s each, however fast they run.
  const double sentAt = engine->time().time;
  Answer(2, WireText(UserXml(0, 0)));
  // No third sync before 10 s of game time.
  EXPECT_TRUE(Quiet(400));
  ASSERT_TRUE(NextRequest(Ms(8000)));
  const double gap = engine->time().time - sentAt;
  EXPECT_NEAR(gap, 10.0, 0.1);
}

TEST_F(SessionTest, ASyncWhoseAnswerNeverComesTimesOutAndTheNextGoesOut) {
  LogIn("pw", 0, 0, /*answerSync=*/false);
  EXPECT_TRUE(user->updating);
  // Never two waiting at once: nothing more for a while...
  EXPECT_TRUE(Quiet(1000));
  // ...then, about three periods after it went out, the next one.
  ASSERT_TRUE(NextRequest(Ms(8000)));
  // Compared with the engine's absolute time, so the frames spent on connecting and logging in
  // count too; 0.5 s leaves room for 25 of them.
  EXPECT_NEAR(engine->time().time, User::kAnswerTimeoutPeriods * user->syncTime, 0.5);
}

TEST_F(SessionTest, AMalformedAnswerIsDroppedAndTheSessionGoesOn) {
  LogIn();
  ASSERT_TRUE(NextRequest());  // the second sync
  Answer(2, WireText("<UserData><clanID>oops</clanID></UserData>"));
  // Read as a text, this announces five bytes and then ends.
  Answer(2, Le32(5));  // not even a string
  RunFrames(3);
  EXPECT_TRUE(user->connected);
  EXPECT_TRUE(user->updating) << "a sync answer that did not read leaves the sync awaited";
  // Answers to other ids are read and dropped; an unknown id is ignored.
  for (std::int32_t id : {5, 6, 7, 13, 17, 99}) Answer(id, Le32(1));
  RunFrames(3);
  Answer(2, WireText(UserXml(9, 1)));
  // The same sync is still open after the bad answers, and the first one that can be read
  // completes it.
  ASSERT_TRUE(Pump([&] { return !user->updating; }));
  EXPECT_EQ(user->data.clanID, 9);
}

// `hub` keeps a plain pointer to `profile`. Members of this class are destroyed before those of
// SessionTest, so it matters that TearDown has already ended the engine, and the hub with it.
class MigrationTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    hub = engine->CreateObject("Session")->AddComponent<SessionManager>();
    profile = std::make_unique<PlayerProfile>();
    profile->userDisplayName = "Coach";
    hub->currentPlayerProfile = profile.get();
    hub->isPlayerAuthenticated = true;
    // No frame has run since the hub was made, so a test can still change the account or the
    // sign-in before the login starts.
    autoLogin = true;
  }
  SessionManager* hub = nullptr;
  std::unique_ptr<PlayerProfile> profile;
};

TEST_F(MigrationTest, AnAccountWithABackendPasswordIsMigratedAndItsSaveCopyUploaded) {
  account = BackendAccount{"coach@example.com", std::string("backend-pw")};
  // The sync stays unanswered, which shows that the migration does not wait for it and keeps the
  // back-to-back second sync from getting in between.
  LogIn("issued", 0, 0, false);
  auto migrate = NextRequest();
  ASSERT_TRUE(migrate);
  ASSERT_EQ(migrate->id, 19);
  BodyReader r{migrate->body};
  EXPECT_EQ(r.Str(), "device-0123");
  // Six 32-bit values stand between the device and the display name; only their presence is
  // checked.
  for (int i = 0; i < 6; ++i) r.I32();
  EXPECT_EQ(r.Str(), "Coach");
  EXPECT_EQ(r.Str(), "coach@example.com");
  const std::string md5 = Data::EncrypteToMD5("backend-pw");
  EXPECT_EQ(r.Str(), md5);
  EXPECT_NE(r.Str().find("ArrayOfPlayerData"), std::string::npos);
  EXPECT_EQ(secrets->Get(User::password_key).value_or(""), md5) << "the digest, never the password";
  auto upload = NextRequest();
  ASSERT_TRUE(upload);
  ASSERT_EQ(upload->id, 23);
  BodyReader u{upload->body};
  // rfind from position 0 means "starts with": the upload is the save copy's JSON, whose first key
  // is cJS.
  EXPECT_EQ(u.Str().rfind("{\"cJS\":", 0), 0u);
}

TEST_F(MigrationTest, IsSkippedWithoutABackendPasswordOrBeforeTheRecordIsLoaded) {
  struct Case {
    const char* name;
    std::optional<BackendAccount> account;
    bool authenticated;
  } const cases[] = {{"guest", BackendAccount{"", std::nullopt}, true},
                     {"no account", std::nullopt, true},
                     {"empty password", BackendAccount{"a@b.co", std::string()}, true},
                     {"record not loaded", BackendAccount{"a@b.co", std::string("pw")}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    account = c.account;
    hub->isPlayerAuthenticated = false;  // a sign-out: the next sign-in logs in again
    // One frame with the player signed out lets the session see the change; without it the next
    // sign-in would not count as a new one.
    RunFrames(1);
    user->connected = false;
    hub->isPlayerAuthenticated = c.authenticated;
    // In the last case the player is not signed in, so nothing starts the login and LogIn has to
    // do it.
    autoLogin = c.authenticated;
    LogIn("issued", 0, 0, false);
    // Only the sync: no migration, no upload.
    EXPECT_TRUE(Quiet(5));
    // The password from the server stays in place; a migration would have replaced it with a
    // digest.
    EXPECT_EQ(secrets->Get(User::password_key).value_or(""), "issued");
    // Both syncs are answered so that the wire is empty for the next case. Its first request is
    // then the AUTH, as the next sync is 10 s of game time away.
    Answer(2, WireText(UserXml(0, 0)));
    ASSERT_TRUE(Pump([&] { return !user->updating; }));
    ASSERT_TRUE(NextRequest());  // the back-to-back sync
    Answer(2, WireText(UserXml(0, 0)));
    ASSERT_TRUE(Pump([&] { return !user->updating; }));
  }
}

TEST_F(MigrationTest, CheckMigrationStatusMigratesOnlyWhileLoggedIn) {
  account = BackendAccount{"coach@example.com", std::string("backend-pw")};
  autoLogin = false;
  hub->isPlayerAuthenticated = false;
  user->CheckMigrationStatus();
  EXPECT_TRUE(Quiet(3)) << "not logged in: nothing is sent";
  hub->isPlayerAuthenticated = true;
  autoLogin = true;
  LogIn("issued", 0, 0, false);
  ASSERT_EQ(NextRequest()->id, 19);
  ASSERT_EQ(NextRequest()->id, 23);
  // A second call sends both requests again; having migrated once does not hold it back.
  user->CheckMigrationStatus();
  ASSERT_EQ(NextRequest()->id, 19);
  ASSERT_EQ(NextRequest()->id, 23);
}

TEST_F(MigrationTest, TheSessionLogsInByItselfOnceThePlayerIsSignedInAndConnected) {
  hub->isPlayerAuthenticated = false;
  RunFrames(1);
  EXPECT_TRUE(Quiet(5)) << "not signed in yet";
  hub->isPlayerAuthenticated = true;
  auto auth = NextRequest();
  ASSERT_TRUE(auth);
  EXPECT_EQ(auth->id, 1);
  // The AUTH is still unanswered here, so this also shows that the session does not repeat it from
  // frame to frame.
  EXPECT_TRUE(Quiet(5)) << "one login per sign-in";
}

TEST_F(SessionTest, ADisconnectNoticedOnTheSocketThreadEndsTheSessionOnTheMainThread) {
  LogIn();
  ASSERT_TRUE(NextRequest());
  peer->CloseClient();
  ASSERT_TRUE(Pump([&] { return !user->connected; }));
  // Unsubscribed: nothing is routed any more and no sync goes out.
  EXPECT_FALSE(client->isConnected());
  // 600 frames are 12 s of game time, longer than the sync period, so a sync timer still running
  // would have come due.
  RunFrames(600);
  EXPECT_FALSE(user->connected);
}

// The settings window as the session's router reaches it.
struct RecordingSettings : SettingsLink {
  // Each reply is flattened to a text, so one comparison covers the kind, the values and the
  // order.
  std::vector<std::string> replies;
  void EmailSendResponse(int32_t r, int32_t e) override {
    replies.push_back("sent " + std::to_string(r) + " " + std::to_string(e));
  }
  void EmailConfirmResponse(int32_t r, const std::string& p) override {
    replies.push_back("confirmed " + std::to_string(r) + " " + p);
  }
};

TEST_F(SessionTest, EmailCodeRepliesGoToTheSettingsWindowWhenOneExists) {
  LogIn();
  // Reading it leaves a sync open, which the answer with the e-mail then completes.
  ASSERT_TRUE(NextRequest());  // the second sync
  Data::UserData held;
  held.email = "coach@example.org";
  Answer(2, WireText(Data::Serialize(held)));
  ASSERT_TRUE(Pump([&] { return !user->updating; }));
  ASSERT_EQ(SessionLinks::Get().realtime, user);
  EXPECT_EQ(SessionLinks::Get().realtime->email(), "coach@example.org") << "the settings read the synced e-mail";
  SessionLinks::Get().realtime->SetEmail("new@example.org");
  EXPECT_EQ(user->data.email, "new@example.org");

  // No settings window: read and dropped (the sync answered after them shows they were handled).
  Answer(15, Cat({Le32(1), Le32(300)}));
  Answer(16, Cat({Le32(1), WireText("pw")}));
  held.email = "after@example.org";
  Answer(2, WireText(Data::Serialize(held)));
  // Answers are handled in the order of the stream, so seeing this e-mail proves that the two
  // replies before it are through.
  ASSERT_TRUE(Pump([&] { return user->data.email == "after@example.org"; }));
  RecordingSettings settings;
  SessionLinks::Get().settings = &settings;
  LogCapture log;
  Answer(15, Cat({Le32(1), Le32(300)}));
  Answer(16, Cat({Le32(3), WireText("pw")}));
  Answer(15, Le32(1));                     // short: dropped
  Answer(16, Cat({Le32(1), Le32(1000)}));  // the text runs past the body: dropped
  Answer(15, Cat({Le32(0), Le32(0)}));
  // The third good reply was sent after both bad ones, so its arrival shows that they were dealt
  // with. The extra frames below would bring up any further reply.
  ASSERT_TRUE(Pump([&] { return settings.replies.size() == 3; }));
  RunFrames(3);
  // The link is static and `settings` is a local, so it is cleared before the pointer would
  // dangle.
  SessionLinks::Get().settings = nullptr;
  EXPECT_EQ(settings.replies, (std::vector<std::string>{"sent 1 300", "confirmed 3 pw", "sent 0 0"}));
  EXPECT_TRUE(user->connected) << "a bad answer drops that answer only";
  // The confirm reply carries the text "pw", and neither the good nor the dropped answers may put
  // it in the log.
  for (const LogLine& line : log.Lines()) EXPECT_EQ(line.text.find("pw"), std::string::npos) << line.text;
}

}  // namespace
}  // namespace kx::realtime::test
