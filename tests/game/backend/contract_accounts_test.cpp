// Contract of logins, registration, binding, account info, profile, display name, contact
// e-mail, title and user data and server time. Runs against every fixture.
#include <set>

#include "harness.h"

namespace kx::backend::test {
namespace {

using Accounts = ContractTest;

// Exactly 16 lowercase hex digits; an uppercase digit fails.
bool IsMasterId(const std::string& id) {
  return id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_P(Accounts, DeviceAndCustomIdLoginsCreateOnceAndSaySo) {
  // The three logins take different request types; `login` brings them to one signature so the
  // same steps can run over each.
  struct Case {
    const char* name;
    std::function<void(BackendClient&, bool, ResultCallback<LoginResult>, ErrorCallback)> login;
  };
  // All three use the id "dev-a" on purpose: only the kind of login tells the accounts apart.
  const std::vector<Case> cases = {
      {"custom",
       [](BackendClient& c, bool create, auto ok, auto err) {
         c.LoginWithCustomId({"dev-a", "T", create}, ok, err);
       }},
      {"android",
       [](BackendClient& c, bool create, auto ok, auto err) {
         c.LoginWithAndroidDeviceId({"dev-a", "Android 14", "Pixel", "T", create}, ok, err);
       }},
      {"ios",
       [](BackendClient& c, bool create, auto ok, auto err) {
         c.LoginWithIosDeviceId({"dev-a", "iOS 17", "iPhone", "T", create}, ok, err);
       }},
  };
  std::set<std::string> ids, prefixes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new client for each case, since the previous one is already logged in and the first check
    // expects the opposite.
    auto client = h->NewClient();
    EXPECT_FALSE(client->IsClientLoggedIn());
    // Without create, an unknown id is refused.
    auto none = Await<LoginResult>(*client, [&](auto ok, auto err) { c.login(*client, false, ok, err); });
    EXPECT_EQ(none.code(), Code(ErrorCode::AccountNotFound));
    auto first = Await<LoginResult>(*client, [&](auto ok, auto err) { c.login(*client, true, ok, err); });
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(first.value->newlyCreated);
    EXPECT_TRUE(client->IsClientLoggedIn());
    EXPECT_TRUE(first.value->sessionTicket.empty()) << "the library keeps the ticket to itself";
    EXPECT_TRUE(IsMasterId(first.value->playerId)) << first.value->playerId;
    EXPECT_EQ(first.value->entity.type, kTitlePlayerAccount);
    // `create` is still true, so this shows that it means "create if absent": the existing account
    // comes back with newlyCreated false.
    auto again = Await<LoginResult>(*client, [&](auto ok, auto err) { c.login(*client, true, ok, err); });
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value->newlyCreated);
    EXPECT_EQ(again.value->playerId, first.value->playerId);
    EXPECT_EQ(again.value->entity.id, first.value->entity.id);
    ids.insert(first.value->playerId);
    // Collected across the cases; three logins must give three different four-digit prefixes, not
    // just three different ids.
    prefixes.insert(first.value->playerId.substr(0, 4));
  }
  EXPECT_EQ(ids.size(), 3u) << "each kind of id is its own account";
  EXPECT_EQ(prefixes.size(), 3u) << "the first four digits are unique";
}

TEST_P(Accounts, PlatformAuthCodesAreSingleUseAndChecked) {
  auto client = h->NewClient();
  // Expiry is counted from the fixture's clock, which tests can advance, and lies 60 seconds
  // ahead.
  AuthCodeClaims claims{"plat-1", "someone@platform.local", NewAuthCodeNonce(), h->NowMs() + 60'000};
  std::string code = MintAuthCode(h->Key(), claims);
  auto first = KX_AWAIT(LoginResult, *client, LoginWithPlatformAccount({code, "T", true}, ok, err));
  ASSERT_TRUE(first.ok()) << first.error->Report();
  EXPECT_TRUE(first.value->newlyCreated);
  auto info = KX_AWAIT(GetAccountInfoResult, *client, GetAccountInfo(ok, err));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info.value->accountInfo.platformAccountEmail, "someone@platform.local");
  EXPECT_EQ(info.value->accountInfo.playerId, first.value->playerId);

  // The same code again, a forged one, an expired one: all refused.
  PlatformKey other{};
  other.fill(9);
  AuthCodeClaims expired = claims;
  // A nonce of its own, so that this code can be refused only for its expiry and not as a reuse of
  // the first one.
  expired.nonce = NewAuthCodeNonce();
  expired.expiresUnixMs = h->NowMs() - 1;
  AuthCodeClaims fresh = claims;
  fresh.nonce = NewAuthCodeNonce();
  std::string tampered = MintAuthCode(h->Key(), fresh);
  // Always changes the character: an 'a' becomes 'b', anything else becomes 'a'. The signature
  // then no longer fits the text.
  tampered[3] = tampered[3] == 'a' ? 'b' : 'a';
  for (const std::string& bad :
       {code, MintAuthCode(other, fresh), MintAuthCode(h->Key(), expired), tampered, std::string("not a code")}) {
    auto r = KX_AWAIT(LoginResult, *client, LoginWithPlatformAccount({bad, "T", true}, ok, err));
    EXPECT_EQ(r.code(), Code(ErrorCode::InvalidAuthCode)) << bad;
  }
  // A new code of the same platform account logs into the same account.
  auto second = KX_AWAIT(LoginResult, *client, LoginWithPlatformAccount({MintAuthCode(h->Key(), fresh), "T", true}, ok, err));
  // The forged and the tampered code were both made from `fresh`, so this login also shows that a
  // refused code does not use up its nonce.
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(second.value->newlyCreated);
  // The nonce differs but the platform account is still "plat-1", and that is what picks the
  // player.
  EXPECT_EQ(second.value->playerId, first.value->playerId);
}

TEST_P(Accounts, RegistrationThenEmailLogin) {
  auto client = h->NewClient();
  // Registered in mixed case and logged into in lower case below, so e-mail addresses must match
  // regardless of case.
  RegisterUserRequest req{"Ann@Example.com", "correct horse", "Ann Player", "ann", "T"};
  auto reg = KX_AWAIT(RegisterUserResult, *client, RegisterUser(req, ok, err));
  ASSERT_TRUE(reg.ok()) << reg.error->Report();
  EXPECT_TRUE(client->IsClientLoggedIn());
  EXPECT_EQ(reg.value->displayName, "Ann Player");

  // A second client, which holds no ticket from the registration and so depends on the password
  // alone.
  auto other = h->NewClient();
  auto login = KX_AWAIT(LoginResult, *other, LoginWithEmailAddress({"ann@example.com", "correct horse", "T"}, ok, err));
  ASSERT_TRUE(login.ok()) << login.error->Report();
  EXPECT_EQ(login.value->playerId, reg.value->playerId);
  EXPECT_FALSE(login.value->newlyCreated);

  auto wrong = KX_AWAIT(LoginResult, *other, LoginWithEmailAddress({"ann@example.com", "wrong horse", "T"}, ok, err));
  EXPECT_EQ(wrong.code(), Code(ErrorCode::InvalidEmailOrPassword));
  EXPECT_EQ(wrong.error->Report().find("wrong horse"), std::string::npos) << "no error echoes a password";
  auto unknown = KX_AWAIT(LoginResult, *other, LoginWithEmailAddress({"nobody@example.com", "correct horse", "T"}, ok, err));
  // A different code here would tell a caller which addresses have accounts.
  EXPECT_EQ(unknown.code(), Code(ErrorCode::InvalidEmailOrPassword)) << "unknown and wrong read the same";
}

TEST_P(Accounts, RegistrationRefusesTakenAndInvalidFields) {
  auto first = h->NewClient();
  ASSERT_TRUE(
      KX_AWAIT(RegisterUserResult, *first, RegisterUser({"bo@example.com", "secret-pw", "Bo Name", "bob", ""}, ok, err)).ok());
  struct Case {
    RegisterUserRequest req;
    ErrorCode code;
  };
  const std::vector<Case> cases = {
      {{"BO@example.com", "secret-pw", "Other Name", "other", ""}, ErrorCode::EmailAddressNotAvailable},
      {{"x@example.com", "secret-pw", "Other Name", "BOB", ""}, ErrorCode::UsernameNotAvailable},
      {{"x@example.com", "secret-pw", "Bo Name", "other", ""}, ErrorCode::NameNotAvailable},
      {{"no-at-sign", "secret-pw", "Other Name", "other", ""}, ErrorCode::InvalidEmailAddress},
      {{"x@example.com", "short", "Other Name", "other", ""}, ErrorCode::InvalidPassword},
      {{"x@example.com", "secret-pw", "Other Name", "ab", ""}, ErrorCode::InvalidUsername},
      {{"x@example.com", "secret-pw", "Other Name", "has space", ""}, ErrorCode::InvalidUsername},
      {{"x@example.com", "secret-pw", "N", "other", ""}, ErrorCode::InvalidDisplayName},
      {{"x@example.com", "secret-pw", "tab\tname", "other", ""}, ErrorCode::InvalidDisplayName},
  };
  for (const auto& c : cases) {
    auto client = h->NewClient();
    auto r = KX_AWAIT(RegisterUserResult, *client, RegisterUser(c.req, ok, err));
    EXPECT_EQ(r.code(), Code(c.code)) << c.req.email << " " << c.req.username << " " << c.req.displayName;
    // There is no error to read if the registration wrongly succeeds; the code check above has
    // then already failed, and this avoids a crash on top.
    if (r.error) {
      EXPECT_EQ(r.error->Report().find(c.req.password), std::string::npos);
    }
    EXPECT_FALSE(client->IsClientLoggedIn());
  }
  // The one account is Bo's, from the start of the test.
  EXPECT_EQ(h->Admin().ListAccounts().size(), 1u) << "refused registrations leave nothing behind";
}

TEST_P(Accounts, FailedLoginsAreLimitedPerAccount) {
  auto owner = h->NewClient();
  ASSERT_TRUE(
      KX_AWAIT(RegisterUserResult, *owner, RegisterUser({"cy@example.com", "secret-pw", "Cy Name", "cyd", ""}, ok, err)).ok());
  // The second account is the control: it must stay open while the first is locked.
  ASSERT_TRUE(
      KX_AWAIT(RegisterUserResult, *owner, RegisterUser({"di@example.com", "secret-pw", "Di Name", "dia", ""}, ok, err)).ok());
  auto attacker = h->NewClient();
  // Attempts 0 to 4 are the five failures allowed, each still answered as a plain wrong password.
  // The sixth attempt meets the lock, which is tested before the password counts, so even the
  // right one is turned away.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(KX_AWAIT(LoginResult, *attacker,
                       LoginWithEmailAddress({"cy@example.com", "guess" + std::to_string(i), ""}, ok, err))
                  .code(),
              Code(ErrorCode::InvalidEmailOrPassword));
  // Locked now, even with the right password; another account is untouched.
  EXPECT_EQ(KX_AWAIT(LoginResult, *attacker, LoginWithEmailAddress({"cy@example.com", "secret-pw", ""}, ok, err)).code(),
            Code(ErrorCode::TooManyLoginAttempts));
  // Made from the same client as the failures, so the limit follows the account and not the
  // caller.
  EXPECT_TRUE(KX_AWAIT(LoginResult, *attacker, LoginWithEmailAddress({"di@example.com", "secret-pw", ""}, ok, err)).ok());
}

TEST_P(Accounts, GuestBindsUsernameEmailAndPassword) {
  Player guest = NewPlayer(*h, "guest-device");
  auto bind = KX_AWAIT(AddUsernamePasswordResult, *guest.client,
                       AddUsernamePassword({"guesty", "guest@example.com", "secret-pw"}, ok, err));
  ASSERT_TRUE(bind.ok()) << bind.error->Report();
  // Only a username is offered, and a free one, so the refusal comes from the account already
  // having its link.
  auto again = KX_AWAIT(AddUsernamePasswordResult, *guest.client, AddUsernamePassword({"guesty2", "", ""}, ok, err));
  EXPECT_EQ(again.code(), Code(ErrorCode::AccountAlreadyLinked));
  auto fresh = h->NewClient();
  auto login = KX_AWAIT(LoginResult, *fresh, LoginWithEmailAddress({"guest@example.com", "secret-pw", ""}, ok, err));
  ASSERT_TRUE(login.ok());
  // Binding adds a way in to the guest's account; it must not make a new player.
  EXPECT_EQ(login.value->playerId, guest.playerId);

  // A username alone (the platform account's path), and a taken e-mail refused.
  Player other = NewPlayer(*h, "other-device");
  // Both the two-letter username and the e-mail are unacceptable here; the expected code fixes
  // that the username's form is reported first.
  EXPECT_EQ(KX_AWAIT(AddUsernamePasswordResult, *other.client,
                     AddUsernamePassword({"x2", "guest@example.com", "secret-pw"}, ok, err))
                .code(),
            Code(ErrorCode::InvalidUsername));
  EXPECT_EQ(KX_AWAIT(AddUsernamePasswordResult, *other.client,
                     AddUsernamePassword({"other", "GUEST@example.com", "secret-pw"}, ok, err))
                .code(),
            Code(ErrorCode::EmailAddressNotAvailable));
  // The same player was refused twice just above, the second time with this very username, so a
  // failed bind must leave neither a link nor a reserved name.
  ASSERT_TRUE(KX_AWAIT(AddUsernamePasswordResult, *other.client, AddUsernamePassword({"other", "", ""}, ok, err)).ok());
  auto info = KX_AWAIT(GetAccountInfoResult, *other.client, GetAccountInfo(ok, err));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info.value->accountInfo.username, "other");
  // No e-mail was given, so the field reads as empty text, with no trace of the refused address.
  EXPECT_EQ(info.value->accountInfo.privateEmail, "");
}

TEST_P(Accounts, ContactEmailIsPendingUntilConfirmedAndPrivate) {
  Player p = RegisteredPlayer(*h, "erin");
  Player q = NewPlayer(*h, "q-device");
  // An empty player id means the caller's own profile. The pending check below names the id
  // outright and must get the same view.
  GetPlayerProfileRequest own{"", {true, true, false}};
  auto before = KX_AWAIT(GetPlayerProfileResult, *p.client, GetPlayerProfile(own, ok, err));
  ASSERT_TRUE(before.ok());
  EXPECT_TRUE(before.value->playerProfile.contactEmails.empty());
  EXPECT_EQ(before.value->playerProfile.displayName, "erin DN");

  ASSERT_TRUE(KX_AWAIT(Empty, *p.client, AddOrUpdateContactEmail({"erin@example.com"}, ok, err)).ok());
  // The refused address must not replace the good one: the next read still expects one entry,
  // erin's.
  EXPECT_EQ(KX_AWAIT(Empty, *p.client, AddOrUpdateContactEmail({"not-an-address"}, ok, err)).code(),
            Code(ErrorCode::InvalidEmailAddress));
  auto pending = KX_AWAIT(GetPlayerProfileResult, *p.client, GetPlayerProfile({p.playerId, {true, true, false}}, ok, err));
  ASSERT_TRUE(pending.ok());
  ASSERT_EQ(pending.value->playerProfile.contactEmails.size(), 1u);
  EXPECT_EQ(pending.value->playerProfile.contactEmails[0].emailAddress, "erin@example.com");
  EXPECT_EQ(pending.value->playerProfile.contactEmails[0].verificationStatus, kEmailPending);

  // Kept as the baseline for the recovery check at the end, so nothing between here and there may
  // write mail.
  auto outbox = h->Admin().Outbox();
  ASSERT_FALSE(outbox.empty());
  EXPECT_EQ(outbox.back().kind, "verify-contact-email");
  EXPECT_EQ(outbox.back().address, "erin@example.com");
  ASSERT_TRUE(h->Admin().ConfirmContactEmail("erin@example.com"));
  EXPECT_FALSE(h->Admin().ConfirmContactEmail("erin@example.com")) << "nothing pending any more";
  auto confirmed = KX_AWAIT(GetPlayerProfileResult, *p.client, GetPlayerProfile(own, ok, err));
  ASSERT_TRUE(confirmed.ok());
  // `at` throws on an empty list, which fails the test cleanly where an index would be undefined.
  EXPECT_EQ(confirmed.value->playerProfile.contactEmails.at(0).verificationStatus, kEmailConfirmed);

  // Another player sees the display name, never the contact e-mail; an unknown id is an error.
  auto seen = KX_AWAIT(GetPlayerProfileResult, *q.client, GetPlayerProfile({p.playerId, {true, true, true}}, ok, err));
  // The other player asks for the same details as the owner did, and more. The request succeeds
  // with the private part left empty; it is not refused.
  ASSERT_TRUE(seen.ok());
  EXPECT_EQ(seen.value->playerProfile.displayName, "erin DN");
  EXPECT_TRUE(seen.value->playerProfile.contactEmails.empty());
  EXPECT_GT(seen.value->playerProfile.lastLoginUnixMs, 0);
  EXPECT_EQ(KX_AWAIT(GetPlayerProfileResult, *q.client, GetPlayerProfile({"0000000000000000", {}}, ok, err)).code(),
            Code(ErrorCode::AccountNotFound));

  // Recovery mail: success whether or not the address is known; only a known one is written.
  auto anon = h->NewClient();
  EXPECT_TRUE(KX_AWAIT(Empty, *anon, SendAccountRecoveryEmail({"erin@example.com", ""}, ok, err)).ok());
  EXPECT_TRUE(KX_AWAIT(Empty, *anon, SendAccountRecoveryEmail({"nobody@example.com", ""}, ok, err)).ok());
  auto after = h->Admin().Outbox();
  // Two recovery requests were answered alike, but only one mail was added.
  ASSERT_EQ(after.size(), outbox.size() + 1);
  EXPECT_EQ(after.back().kind, "account-recovery");
}

TEST_P(Accounts, TextIsStoredVerbatim) {
  // One text each for SQL quoting, multi-byte UTF-8, and the quotes and backslashes that JSON has
  // to escape.
  const std::vector<std::string> texts = {"x'); DROP TABLE t;--", "Zoë ⚽ 名前", "\"quoted\" \\ back"};
  Player p = NewPlayer(*h, "verbatim");
  int n = 0;
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    auto set = KX_AWAIT(UpdateUserTitleDisplayNameResult, *p.client, UpdateUserTitleDisplayName({text}, ok, err));
    ASSERT_TRUE(set.ok()) << set.error->Report();
    auto info = KX_AWAIT(GetAccountInfoResult, *p.client, GetAccountInfo(ok, err));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value->accountInfo.titleDisplayName, text);
    // The text goes into the key as well, so keys are checked for exact storage too. The counter
    // keeps them apart: "k0x'); DROP...", then "k1Zoë...".
    std::string key = "k" + std::to_string(n++) + text;
    ASSERT_TRUE(h->Admin().SetTitleData(key, text));
    ASSERT_TRUE(h->Admin().SetUserData(p.playerId, key, text));
    auto title = KX_AWAIT(GetTitleDataResult, *p.client, GetTitleData({{key}}, ok, err));
    ASSERT_TRUE(title.ok());
    EXPECT_EQ(title.value->data.at(key), text);
    auto user = KX_AWAIT(GetUserDataResult, *p.client, GetUserData({p.playerId, {key}}, ok, err));
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(user.value->data.at(key).value, text);
  }
  // Still one account after the SQL text has passed through names, keys and values, so none of it
  // was run.
  EXPECT_EQ(h->Admin().ListAccounts().size(), 1u);
}

TEST_P(Accounts, DisplayNamesAreUniqueAndUserDataIsPrivate) {
  Player a = NewPlayer(*h, "a-dev");
  Player b = NewPlayer(*h, "b-dev");
  ASSERT_TRUE(KX_AWAIT(UpdateUserTitleDisplayNameResult, *a.client, UpdateUserTitleDisplayName({"Same Name"}, ok, err)).ok());
  EXPECT_TRUE(KX_AWAIT(UpdateUserTitleDisplayNameResult, *a.client, UpdateUserTitleDisplayName({"Same Name"}, ok, err)).ok())
      << "keeping one's own name is no clash";
  EXPECT_EQ(KX_AWAIT(UpdateUserTitleDisplayNameResult, *b.client, UpdateUserTitleDisplayName({"Same Name"}, ok, err)).code(),
            Code(ErrorCode::NameNotAvailable));
  ASSERT_TRUE(h->Admin().SetUserData(a.playerId, "isTest", "1"));
  // Refused outright, unlike a profile, which another player may read in part.
  EXPECT_EQ(KX_AWAIT(GetUserDataResult, *b.client, GetUserData({a.playerId, {"isTest"}}, ok, err)).code(),
            Code(ErrorCode::AccessDenied));
  auto own = KX_AWAIT(GetUserDataResult, *a.client, GetUserData({a.playerId, {"isTest", "absent"}}, ok, err));
  ASSERT_TRUE(own.ok());
  // Two keys were asked for and one exists: a missing key is left out of the answer and is not an
  // error.
  EXPECT_EQ(own.value->data.size(), 1u);
  EXPECT_EQ(own.value->data.at("isTest").value, "1");
  ASSERT_TRUE(h->Admin().SetTitleData("version", "1.5"));
  // An empty key list asks for all title data. Only "version" is looked at, so further entries
  // would not disturb the test.
  auto all = KX_AWAIT(GetTitleDataResult, *b.client, GetTitleData({}, ok, err));
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value->data.at("version"), "1.5");
}

TEST_P(Accounts, ServerTimeFollowsTheServiceClock) {
  Player p = NewPlayer(*h, "clock");
  auto t0 = KX_AWAIT(GetTimeResult, *p.client, GetTime(ok, err));
  ASSERT_TRUE(t0.ok());
  // Five seconds of slack for the time the call takes and for clocks that do not agree exactly.
  EXPECT_NEAR(static_cast<double>(t0.value->unixMs), static_cast<double>(h->NowMs()), 5000);
  // Advance takes seconds and the answer is in milliseconds, so 1.5 must show up as 1500 or more.
  // Only the lower bound is tested, as time may also pass between the two calls.
  h->Advance(1.5);
  auto t1 = KX_AWAIT(GetTimeResult, *p.client, GetTime(ok, err));
  ASSERT_TRUE(t1.ok());
  EXPECT_GE(t1.value->unixMs - t0.value->unixMs, 1500);
}

TEST_P(Accounts, EveryAccountOperationNeedsAValidTicket) {
  // This client never logs in, so it has no ticket to send.
  auto c = h->NewClient();
  std::vector<int> codes;
  // Generic because each call below returns a different result type; only the code is kept.
  auto note = [&](const auto& r) { codes.push_back(r.code()); };
  note(KX_AWAIT(GetAccountInfoResult, *c, GetAccountInfo(ok, err)));
  note(KX_AWAIT(GetPlayerProfileResult, *c, GetPlayerProfile({}, ok, err)));
  note(KX_AWAIT(UpdateUserTitleDisplayNameResult, *c, UpdateUserTitleDisplayName({"Some Name"}, ok, err)));
  note(KX_AWAIT(Empty, *c, AddOrUpdateContactEmail({"a@b.cd"}, ok, err)));
  note(KX_AWAIT(GetTitleDataResult, *c, GetTitleData({}, ok, err)));
  // The request is empty, yet NotLoggedIn is expected, so the ticket has to be checked before the
  // arguments are.
  note(KX_AWAIT(GetUserDataResult, *c, GetUserData({}, ok, err)));
  note(KX_AWAIT(GetTimeResult, *c, GetTime(ok, err)));
  note(KX_AWAIT(AddUsernamePasswordResult, *c, AddUsernamePassword({"user", "", "secret-pw"}, ok, err)));
  note(KX_AWAIT(GetFilesResult, *c, GetFiles({}, ok, err)));
  // The code does not say which call it came from; the order is that of the nine notes above.
  for (int code : codes) EXPECT_EQ(code, Code(ErrorCode::NotLoggedIn));
}

// Runs each test above once per name, 11 tests by 4 fixtures; gtest runs no TEST_P body without
// this. A new fixture joins the contract by adding its name here, and the tests may then rely only
// on what all of them provide.
INSTANTIATE_TEST_SUITE_P(Fixtures, Accounts, ::testing::Values("in_process", "http", "postgres", "two_servers"));

}  // namespace
}  // namespace kx::backend::test
