// The login screen as a player uses it: the sign-in choices, the create-account and e-mail
// forms with their checks in order, the guest warning, and the loading bar.
#include "game/shell/login_checks.h"
#include "game/shell/login_screen.h"
#include "game/shell/start_loading.h"
#include "shell_world.h"

namespace kx {
namespace {

using testing::ShellWorld;

// The check function is called directly, without a screen. The first row breaks several rules at
// once and must still report the e-mail. The password rows sit on the limit: "pass123" has 7
// characters and is refused, "pass1234" has 8 and passes. The last row passes because blanks
// around the e-mail and name do not count.
TEST(LoginChecks, TheCreateFormRefusesTheFirstFailingCheckInOrder) {
  ShellWorld w;
  const Censor* filter = w.hub->censor;
  ASSERT_NE(filter, nullptr);
  // front() on an empty vector is undefined, so the test stops here if the word list did not load.
  ASSERT_FALSE(filter->words.empty());
  const std::string bad = filter->words.front();
  struct Case {
    std::string email, name, password, confirm;
    const char* refusal;  // null: accepted
  } cases[] = {
      {"not an address", "", "short", "other", "The email you entered is not valid!"},  // e-mail first
      {"coach@example.com", "   ", "password1", "password1", "Username cannot be empty!."},
      {"coach@example.com", "Coach " + bad, "password1", "password1",
       "Inappropriate words used. Please choose a better display name."},
      {"coach@example.com", "Coach", "password1", "password2", "The passwords you entered do not match!"},
      {"coach@example.com", "Coach", "pass123", "pass123", "Password must be atleast 8 characters long!"},
      {"coach@example.com", "Coach", "pass1234", "pass1234", nullptr},
      {" coach@example.com ", "  Coach  ", "pass1234", "pass1234", nullptr},
  };
  for (const Case& c : cases) {
    const auto refusal = CreateAccountRefusal(c.email, c.name, c.password, c.confirm, filter);
    if (c.refusal) {
      // A missing refusal ends the test before the optional is dereferenced below.
      ASSERT_TRUE(refusal.has_value()) << c.email << " / " << c.name;
      EXPECT_EQ(*refusal, c.refusal);
    } else {
      // The streamed *refusal is evaluated only when the expectation fails, and then the optional
      // holds a value.
      EXPECT_FALSE(refusal.has_value()) << *refusal;
    }
  }
}

// Adds a built login screen to the shell world. The constructor runs one frame, so a test starts
// after the screen has begun its automatic sign-in. Click takes a path below the canvas, while
// Type takes one below the sign-in panel.
struct LoginScreen : ShellWorld {
  StartLoading* screen = nullptr;
  LoginScreen() {
    {
      // The inner scope ends the batch before the first Step runs.
      Engine::AwakeBatch batch(*engine);
      screen = BuildLoginScreen(*engine, db, 0.f);
    }
    Step();
  }
  // A failed click is recorded here with the driver's reason. The result is also returned, so a
  // caller can stop the test with ASSERT_TRUE.
  bool Click(const char* path) {
    const bool ok = driver->Click(std::string("Login Canvas/") + path);
    EXPECT_TRUE(ok) << driver->error();
    return ok;
  }
  bool Type(const char* path, const std::string& text) {
    const bool ok = driver->Type(std::string("Login Canvas/Sign In Panel/") + path, text);
    EXPECT_TRUE(ok) << driver->error();
    return ok;
  }
};

TEST(LoginScreen, StartsThePlatformSignInAndShowsTheChoicesWhenTheClientAsks) {
  LoginScreen s;
  // The exact list shows that one platform sign-in was requested and nothing else, before any
  // button was pressed.
  EXPECT_EQ(s.accounts.calls, (std::vector<std::string>{"platform"}));
  EXPECT_FALSE(s.driver->Visible("Login Canvas/Sign In Panel"));
  // The screen registers this callback for the client. Calling it below plays the client's part
  // when it needs the player to choose.
  ASSERT_TRUE(s.accounts.screens.authenticationStartPanel);
  s.accounts.screens.authenticationStartPanel();
  s.Step();
  for (const char* b : {"Create Account", "Email Login", "Play As Guest", "Platform Sign In"})
    EXPECT_TRUE(s.driver->Visible(std::string("Login Canvas/Sign In Panel/") + b)) << b;
  // The input fields belong to the forms behind the choices, so they stay hidden until one is
  // picked.
  EXPECT_FALSE(s.driver->Visible("Login Canvas/Sign In Panel/Email"));
  EXPECT_FALSE(s.driver->Visible("Login Canvas/Loading Bar"));
}

TEST(LoginScreen, ARegistrationIsSentTrimmedAndNothingIsRememberedBeforeItSucceeds) {
  LoginScreen s;
  s.accounts.screens.authenticationStartPanel();
  s.Step();
  ASSERT_TRUE(s.Click("Sign In Panel/Create Account"));
  EXPECT_EQ(s.driver->ReadText("Login Canvas/Sign In Panel/Instruction"), "Enter your new account info.");
  s.Type("Email", "  coach@example.com ");
  s.Type("Name", "  Coach Kay ");
  // Both fields get the same 7 characters, so the match check passes and only the length check can
  // refuse.
  s.Type("Password", "pass123");
  s.Type("Confirm Password", "pass123");
  ASSERT_TRUE(s.Click("Sign In Panel/Confirm"));
  EXPECT_EQ(s.toasts.Last(), "Password must be atleast 8 characters long!");
  EXPECT_EQ(s.toasts.shown.back().r, 1.f);
  EXPECT_TRUE(s.driver->Visible("Login Canvas/Sign In Panel")) << "the form stays for correction";
  // The field keeps its blanks. Trimming applies to the values that are checked and sent, not to
  // what the player sees.
  EXPECT_EQ(s.driver->ReadText("Login Canvas/Sign In Panel/Name"), "  Coach Kay ");
  // Only the passwords are typed again, so the registration below also proves that the e-mail and
  // name survived the refusal.
  s.Type("Password", "pass1234");
  s.Type("Confirm Password", "pass1234");
  ASSERT_TRUE(s.Click("Sign In Panel/Confirm"));
  // Blanks around the name are cut, but the one inside "Coach Kay" stays.
  EXPECT_EQ(s.accounts.calls.back(), "register coach@example.com|Coach Kay|pass1234");
  // The flag is set when the request goes out; no answer from the client has arrived at this
  // point.
  EXPECT_TRUE(s.hub->isNewUser);
  EXPECT_FALSE(s.driver->Visible("Login Canvas/Sign In Panel"));
  // The screen itself keeps no e-mail or password: the client remembers them on success.
  EXPECT_FALSE(s.storage->Prefs().HasKey("EMAIL"));
  // Keys are looked up by exact name, so both spellings are tested.
  EXPECT_FALSE(s.storage->Prefs().HasKey("email"));
  EXPECT_FALSE(s.storage->Credentials().Get("password").has_value());
  EXPECT_FALSE(s.storage->Credentials().Get("PASSWORD").has_value());
}

TEST(LoginScreen, TheEmailFormChecksTheAddressAndSendsTheLoginTrimmed) {
  LoginScreen s;
  s.accounts.screens.authenticationStartPanel();
  s.Step();
  ASSERT_TRUE(s.Click("Sign In Panel/Email Login"));
  EXPECT_FALSE(s.driver->Visible("Login Canvas/Sign In Panel/Name"));
  s.Type("Email", "coach@example.");
  s.Type("Password", " secret ");
  ASSERT_TRUE(s.Click("Sign In Panel/Confirm"));
  EXPECT_EQ(s.toasts.Last(), "The email you entered is not valid!");
  ASSERT_TRUE(s.Click("Sign In Panel/Forgot Password"));
  // The single call is the platform sign-in from the start. Neither Confirm nor Forgot Password
  // added one.
  EXPECT_EQ(s.accounts.calls.size(), 1u) << "no recovery mail for an invalid address";
  s.Type("Email", " coach@example.com ");
  ASSERT_TRUE(s.Click("Sign In Panel/Forgot Password"));
  EXPECT_EQ(s.accounts.calls.back(), "recover coach@example.com");
  // Asking for a recovery mail leaves the form open with its fields filled, so Confirm can send
  // the login from the same input.
  ASSERT_TRUE(s.Click("Sign In Panel/Confirm"));
  // The two spaces after the address are the recorder's separator and the first blank of the
  // password " secret ".
  EXPECT_EQ(s.accounts.calls.back(), "login coach@example.com  secret ") << "the password is sent as typed";
  EXPECT_FALSE(s.storage->Prefs().HasKey("EMAIL"));
  // A failed login brings the choices back with the forms' state cleared.
  s.accounts.screens.authenticationStartPanel();
  s.Step();
  EXPECT_TRUE(s.driver->Visible("Login Canvas/Sign In Panel/Create Account"));
  // If this flag stayed set, a later confirm of the e-mail form could be taken for a registration.
  EXPECT_FALSE(s.screen->creatingNew);
}

TEST(LoginScreen, TheGuestWarningComesBeforeTheGuestLogin) {
  LoginScreen s;
  s.accounts.screens.authenticationStartPanel();
  s.Step();
  ASSERT_TRUE(s.Click("Sign In Panel/Play As Guest"));
  EXPECT_TRUE(s.driver->Visible("Login Canvas/Guest Warning"));
  // Still only the platform call: pressing the guest button opens the warning and sends nothing.
  EXPECT_EQ(s.accounts.calls.size(), 1u);
  ASSERT_TRUE(s.Click("Guest Warning/Back"));
  EXPECT_FALSE(s.driver->Visible("Login Canvas/Guest Warning"));
  // The second press shows that Back returns to working choices. The login goes out only with the
  // warning's own button.
  ASSERT_TRUE(s.Click("Sign In Panel/Play As Guest"));
  ASSERT_TRUE(s.Click("Guest Warning/Confirm Guest"));
  EXPECT_EQ(s.accounts.calls.back(), "guest");
  EXPECT_FALSE(s.driver->Visible("Login Canvas/Sign In Panel"));
}

// Uses the plain world because the LoginScreen fixture builds the screen in its constructor, which
// would be too early: the player has to be signed in before the screen starts.
TEST(LoginScreen, AnAuthenticatedPlayerStartsNoSignIn) {
  ShellWorld w;
  w.SignIn();
  {
    Engine::AwakeBatch batch(*w.engine);
    BuildLoginScreen(*w.engine, w.db, 0.f);
  }
  w.Step();
  EXPECT_TRUE(w.accounts.calls.empty());
}

TEST(LoginScreen, TheLoadingBarNeverGoesBackAndLastsItsShortestTime) {
  LoginScreen s;
  s.screen->minLoadTime = 1.f;  // 50 frames of 0.02 s
  s.engine->scenes().SetBuildList({"intro", "Authentication", "Main Menu"});
  // The marker object is how the loop sees that the main menu scene has been activated.
  s.engine->scenes().Register("Main Menu", [](Engine& e) { e.CreateObject("Menu Marker"); });
  s.screen->StartGame();
  float last = 0;
  int frames = 0;
  // Leaves the loop with the number of frames stepped. The cap of 200 frames, 4 seconds at 0.02 s
  // each, ends the test if the scene never activates.
  for (; frames < 200 && !s.engine->Find("Menu Marker"); ++frames) {
    s.Step();
    // The screen can be gone once the next scene is active, so the instance is read anew each
    // frame instead of going through s.screen.
    if (!s.engine->Find("Menu Marker") && StartLoading::instance()) {
      const float fill = StartLoading::instance()->fill();
      EXPECT_GE(fill, last) << "frame " << frames;
      last = fill;
      // During the first three frames the bar may not pass 0.8, with a small tolerance for float
      // rounding. A bar that jumped to full at once would fail here.
      if (frames < 3) {
        EXPECT_LE(fill, 0.8f + 1e-5f);
      }
    }
  }
  ASSERT_NE(s.engine->Find("Menu Marker"), nullptr) << "the main menu never activated";
  EXPECT_GE(frames, 45) << "the bar lasted less than its shortest time";
  // One second is 50 frames. The bounds of 45 and 60 leave room for rounding and for the frames
  // the scene change takes.
  EXPECT_LE(frames, 60);
  // The last reading before the menu appeared, so the bar was nearly full when the scene changed.
  EXPECT_GT(last, 0.9f);
}

}  // namespace
}  // namespace kx
