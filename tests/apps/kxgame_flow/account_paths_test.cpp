// Every account path of the login screen and the settings window, clicked through in the
// running game (headless) against its embedded backend service: registration, the typed
// e-mail login, the recovery mail, the guest login and its binding, the contact e-mail, the
// account deletion's message, logout, and the platform sign-in. What reached the service is
// read back from its database afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "apps/kxgame/game_app.h"
#include "engine/ui/driver.h"
#include "game/backend/backend_login.h"
#include "game/backend/service/backend_service.h"
#include "game/core/save_record.h"
#include "game/core/session_links.h"
#include "game/core/session_manager.h"
#include "game/shell/main_menu.h"
#include "tests/shipped_content.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "pass12345";
const std::string kLogin = "Login Canvas/Sign In Panel/";
const std::string kSettings = "Main Menu Canvas/Windows/Settings/";

// Remembers every toast and shows it as the game would.
class ToastTap : public ToastLink {
 public:
  ToastLink* shown = nullptr;
  std::vector<std::string> texts;
  void DisplayAnnouncement(const std::string& m, float r, float g, float b, float a) override {
    texts.push_back(m);
    if (shown) shown->DisplayAnnouncement(m, r, g, b, a);
  }
  bool Saw(const std::string& m) const { return std::find(texts.begin(), texts.end(), m) != texts.end(); }
};

struct Game {
  fs::path data;
  std::unique_ptr<test::CurrentShippedContent> content;
  std::unique_ptr<GameApp> app;
  std::unique_ptr<ui::UiDriver> driver;
  ToastTap toasts;

  void Start(bool gamesAccount) {
    content = std::make_unique<test::CurrentShippedContent>();
    ASSERT_TRUE(content->report.ok()) << content->report.ToString();
    GameAppConfig c;
    c.skipAuthoredWaits = true;
    c.storage.data_folder = data;
    c.gamesAccount = gamesAccount;
    std::string error;
    app = GameApp::Create(content->db, c, &error);
    ASSERT_TRUE(app) << error;
    driver = std::make_unique<ui::UiDriver>(app->ui());
    Tap();
  }
  // Puts the recorder in front of the game's toasts (which register when they wake).
  void Tap() {
    if (SessionLinks::Get().toasts == &toasts) return;
    toasts.shown = SessionLinks::Get().toasts;
    SessionLinks::Get().toasts = &toasts;
  }
  void Stop() {
    SessionLinks::Get().toasts = toasts.shown;
    driver.reset();
    app.reset();
    content.reset();
    GameSave::current.reset();
    GameSave::currentLocal.reset();
    LocalSaveData::current.reset();
  }
  // Frames until `done`, for at most `seconds` of wall time (the service answers on its own
  // thread; password hashing takes real time).
  bool RunUntil(const std::function<bool()>& done, double seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      app->engine().RunFrame();
      Tap();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool Click(const std::string& path) {
    if (!RunUntil([&] { return driver->Visible(path); }, 10)) {
      ADD_FAILURE() << "not shown: " << path;
      return false;
    }
    const bool ok = driver->Click(path);
    EXPECT_TRUE(ok) << driver->error();
    return ok;
  }
  bool Type(const std::string& path, const std::string& text) {
    const bool ok = driver->Type(path, text);
    EXPECT_TRUE(ok) << driver->error();
    return ok;
  }
  bool Choices() {
    return RunUntil([&] { return driver->Visible(kLogin + "Create Account"); });
  }
  bool MainMenu() {
    const bool open = RunUntil([] { return MainMenuUIManager::instance() && MainMenuUIManager::instance()->isInit; });
    app->engine().RunFrame();
    // A new player meets the welcome screen, a registered one the new-user panel.
    for (const char* panel : {"Welcome", "New User"})
      if (open && driver->Visible(std::string("Main Menu Canvas/Windows/") + panel))
        Click(std::string("Main Menu Canvas/Windows/") + panel + "/Panel/OK");
    return open;
  }
  bool Toast(const std::string& m) {
    const bool seen = RunUntil([&] { return toasts.Saw(m); }, 30);
    EXPECT_TRUE(seen) << "no toast \"" << m << "\"";
    return seen;
  }
  void EmailForm(const std::string& email) {
    ASSERT_TRUE(Click(kLogin + "Email Login"));
    ASSERT_TRUE(Type(kLogin + "Email", email));
    ASSERT_TRUE(Type(kLogin + "Password", kPassword));
  }
  void Logout() {
    ASSERT_TRUE(Click("Main Menu Canvas/Main Panel/Window Buttons/Settings"));
    ASSERT_TRUE(Click(kSettings + "Panel/Logout"));
    ASSERT_TRUE(Click(kSettings + "Logout Warning/Panel/Confirm Logout"));
    ASSERT_TRUE(Choices());
  }
  BackEndLogin& Login() { return *BackEndLogin::instance(); }
};

TEST(AccountPaths, TheLoginScreenAndTheSettingsReachTheService) {
  Game g;
  g.data = fs::temp_directory_path() / ("kx_account_paths_" + std::to_string(getpid()));
  fs::remove_all(g.data);
  g.Start(false);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(g.Choices()) << "no sign-in choices without a remembered login";

  // Registration from the create form: signed in, remembered only now.
  ASSERT_TRUE(g.Click(kLogin + "Create Account"));
  ASSERT_TRUE(g.Type(kLogin + "Name", "CoachReg"));
  ASSERT_TRUE(g.Type(kLogin + "Email", " coach@example.org "));
  ASSERT_TRUE(g.Type(kLogin + "Password", kPassword));
  ASSERT_TRUE(g.Type(kLogin + "Confirm Password", kPassword));
  ASSERT_TRUE(g.Click(kLogin + "Confirm"));
  ASSERT_TRUE(g.MainMenu()) << "the registration did not sign in";
  EXPECT_TRUE(g.Login().newlyCreated);
  EXPECT_FALSE(g.Login().isAnonymous);
  const std::string coachId = g.Login().player4digitID;
  EXPECT_EQ(g.app->storage().Prefs().GetString("EMAIL", ""), "coach@example.org");
  EXPECT_EQ(g.app->storage().Credentials().Get("PASSWORD").value_or(""), kPassword);
  EXPECT_FALSE(g.app->storage().Credentials().Get("password").has_value());

  // The contact e-mail and the deletion's message.
  ASSERT_TRUE(g.Click("Main Menu Canvas/Main Panel/Window Buttons/Settings"));
  ASSERT_TRUE(g.Click(kSettings + "Panel/Update Email"));
  ASSERT_TRUE(g.Type(kSettings + "Panel/Contact Email", "coach.contact@example.org"));
  ASSERT_TRUE(g.Click(kSettings + "Panel/Save Email"));
  g.Toast("Contact Email Successfully Updated!");
  ASSERT_TRUE(g.Click(kSettings + "Panel/Delete Account"));
  ASSERT_TRUE(g.Click("Main Menu Canvas/Dialogs/Confirmation Window/Panel/Confirm"));
  g.Toast("Account deletion is not available.");
  ASSERT_TRUE(g.Click(kSettings + "Panel/Close"));

  // Logout, then the typed e-mail login finds the same account.
  g.Logout();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  EXPECT_FALSE(g.app->storage().Prefs().HasKey("EMAIL"));
  EXPECT_FALSE(g.app->storage().Credentials().Get("PASSWORD").has_value());
  g.EmailForm("coach@example.org");
  ASSERT_TRUE(g.Click(kLogin + "Confirm"));
  ASSERT_TRUE(g.MainMenu()) << "the e-mail login did not sign in";
  EXPECT_FALSE(g.Login().newlyCreated);
  EXPECT_EQ(g.Login().player4digitID, coachId);

  // A wrong password is refused and shows the choices again.
  g.Logout();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(g.Click(kLogin + "Email Login"));
  ASSERT_TRUE(g.Type(kLogin + "Email", "coach@example.org"));
  ASSERT_TRUE(g.Type(kLogin + "Password", "wrongpass1"));
  ASSERT_TRUE(g.Click(kLogin + "Confirm"));
  ASSERT_TRUE(g.RunUntil([&] {
    for (const std::string& t : g.toasts.texts)
      if (t.rfind("Failed Login Attempt: ", 0) == 0) return true;
    return false;
  }));
  ASSERT_TRUE(g.Choices());
  EXPECT_FALSE(SessionManager::instance()->isPlayerAuthenticated);

  // The recovery mail from the e-mail form.
  g.EmailForm("coach@example.org");
  ASSERT_TRUE(g.Click(kLogin + "Forgot Password"));
  g.Toast("Account recovery instructions sent to the provided email.");
  ASSERT_TRUE(g.Click(kLogin + "Cancel"));

  // The device guest, then binding it from the settings.
  ASSERT_TRUE(g.Click(kLogin + "Play As Guest"));
  ASSERT_TRUE(g.Click("Login Canvas/Guest Warning/Confirm Guest"));
  ASSERT_TRUE(g.MainMenu()) << "the guest login did not sign in";
  EXPECT_TRUE(g.Login().isAnonymous);
  const std::string guestId = g.Login().player4digitID;
  EXPECT_NE(guestId, coachId);
  ASSERT_TRUE(g.Click("Main Menu Canvas/Main Panel/Window Buttons/Settings"));
  ASSERT_TRUE(g.Click(kSettings + "Panel/Bind Account"));
  const std::string form = kSettings + "Account Binding/Panel/";
  ASSERT_TRUE(g.Type(form + "Email", "guest@example.org"));
  ASSERT_TRUE(g.Type(form + "Username", "guestcoach"));
  ASSERT_TRUE(g.Type(form + "Password", kPassword));
  ASSERT_TRUE(g.Type(form + "Confirm Password", kPassword));
  ASSERT_TRUE(g.Click(form + "Confirm"));
  g.Toast("Account Successfully Created!");
  EXPECT_EQ(g.app->storage().Prefs().GetString("EMAIL", ""), "guest@example.org");
  EXPECT_FALSE(g.driver->Visible(kSettings + "Account Binding"));
  ASSERT_TRUE(g.Click(kSettings + "Panel/Close"));
  // The bound guest signs in by e-mail into the same account.
  g.Logout();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  g.EmailForm("guest@example.org");
  ASSERT_TRUE(g.Click(kLogin + "Confirm"));
  ASSERT_TRUE(g.MainMenu()) << "the bound guest's e-mail login did not sign in";
  EXPECT_EQ(g.Login().player4digitID, guestId);
  EXPECT_FALSE(g.Login().isAnonymous);
  g.Stop();

  // What the service holds.
  {
    std::string error;
    auto service = backend::BackendService::Open({.databaseFile = g.data / "backend.sqlite"}, &error);
    ASSERT_TRUE(service) << error;
    bool coach = false, guest = false;
    for (const backend::AccountSummary& a : service->ListAccounts()) {
      if (a.email == "coach@example.org") {
        coach = true;
        EXPECT_EQ(a.displayName, "CoachReg");
        EXPECT_EQ(a.contactEmail, "coach.contact@example.org");
      }
      if (a.email == "guest@example.org") {
        guest = true;
        EXPECT_EQ(a.username, "guestcoach");
        EXPECT_EQ(a.playerId.substr(0, 4), guestId);
      }
    }
    EXPECT_TRUE(coach && guest);
    bool recovery = false;
    for (const backend::OutboxMessage& m : service->Outbox())
      recovery |= m.kind == "account-recovery" && m.address == "coach@example.org";
    EXPECT_TRUE(recovery) << "no recovery mail in the outbox";
  }

  // The machine's games-services account signs in by itself when the login screen starts.
  g.Start(true);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(g.MainMenu()) << "the platform sign-in did not sign in";
  EXPECT_TRUE(g.Login().isLoggedInWithPlatform);
  EXPECT_NE(g.Login().player4digitID, coachId);
  g.Stop();
  fs::remove_all(g.data);
}

}  // namespace
}  // namespace kx
