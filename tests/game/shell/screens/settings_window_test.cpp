// The settings window: volumes, logout, the guest binding form and the contact e-mail.
#include "engine/audio/mixer.h"
#include "game/core/player_profile.h"
#include "game/shell/settings_manager.h"
#include "shell_world.h"

namespace kx {
namespace {

using testing::Menu;

struct Settings : Menu {
  SettingsManager* settings() { return menu->settingsManager; }
  // A failed ASSERT leaves only Open, not the test that called it; the test then goes on and fails
  // at its next click.
  void Open() {
    // Click puts "Main Menu Canvas/" before the path, while calls made directly on the driver need
    // the whole path.
    ASSERT_TRUE(Click("Main Panel/Window Buttons/Settings"));
    ASSERT_TRUE(driver->Visible("Main Menu Canvas/Windows/Settings"));
  }
};

TEST(SettingsWindow, VolumesDriveTheMixerAtOnceAndAreStoredWhenTheWindowCloses) {
  Settings m;
  auto mixer = AudioMixer::Create(
      {.groups = {{"Master", ""}},
       .parameters = {{"MasterVolume", "Master"}, {"MusicVolume", "Master"}, {"SFXVolume", "Master"}}});
  ASSERT_TRUE(mixer);
  m.settings()->audioMixer = mixer;
  m.Open();
  // The expected decibels are 20 * log10(value): 1 gives 0, 0.5 gives -6.0206 and 0.1 gives -20.
  struct Case {
    const char* slider;
    const char* key;
    float value, db;
  } cases[] = {{"Master Volume", "MasterVolume", 1.f, 0.f},
               {"Music Volume", "MusicVolume", 0.5f, -6.0206f},
               {"SFX Volume", "SFXVolume", 0.1f, -20.f}};
  for (const Case& c : cases) {
    ASSERT_TRUE(m.driver->SetSlider(std::string("Main Menu Canvas/Windows/Settings/Panel/") + c.slider, c.value))
        << m.driver->error();
    EXPECT_NEAR(*mixer->GetFloat(c.key), c.db, 1e-3) << c.slider;
    EXPECT_FALSE(m.storage->Prefs().HasKey(c.key)) << "not stored on every move";
  }
  ASSERT_TRUE(m.Click("Windows/Settings/Panel/Close"));
  // The fallback of -1 matches no case value, so a key that was never stored fails the comparison.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(m.storage->Prefs().GetFloat(c.key, -1), c.value) << c.key;
  // Stored for the next run: a new window starts from them.
  AppStorage reread(*AppStorage::Open({.data_folder = m.folder}));
  // The second storage reads the same folder, so the value must have reached the disk and not just
  // the memory of the first one.
  EXPECT_FLOAT_EQ(reread.Prefs().GetFloat("MusicVolume", -1), 0.5f);
}

TEST(SettingsWindow, LogoutErasesThePreferencesAndPasswordsAndRestartsAtTheLogin) {
  Settings m;
  m.storage->Prefs().SetString("EMAIL", "coach@example.com");
  m.storage->Prefs().SetFloat("MusicVolume", 0.3f);
  // Saved to disk first, so that the keys missing from the reread at the end were erased and not
  // simply never written.
  ASSERT_TRUE(m.storage->Prefs().Save());
  ASSERT_TRUE(m.storage->Credentials().Put("PASSWORD", "pass1234"));
  m.engine->scenes().SetBuildList({"intro", "Authentication", "Main Menu"});
  // The marker object is the login scene's whole content here; finding it later proves that this
  // scene was loaded.
  m.engine->scenes().Register("Authentication", [](Engine& e) { e.CreateObject("Login Marker"); });
  m.Open();
  // Leaves a moved volume that closing the window would store, which is the case where logout
  // could bring MusicVolume back.
  ASSERT_TRUE(m.driver->SetSlider("Main Menu Canvas/Windows/Settings/Panel/Music Volume", 0.8f));
  ASSERT_TRUE(m.Click("Windows/Settings/Panel/Logout"));
  ASSERT_TRUE(m.Click("Windows/Settings/Logout Warning/Panel/Confirm Logout"));
  // The recording service only notes the call, so the cleared sign-in flag and the toast come from
  // the game's own logout path.
  EXPECT_EQ(m.accounts.calls.back(), "logout");
  EXPECT_FALSE(m.hub->isPlayerAuthenticated);
  EXPECT_EQ(m.toasts.Last(), "Logged Out Successfully");
  m.Step();
  EXPECT_NE(m.engine->Find("Login Marker"), nullptr);
  // The menu scene went with the load: nothing wrote the volumes back into the erased store.
  AppStorage reread(*AppStorage::Open({.data_folder = m.folder}));
  EXPECT_FALSE(reread.Prefs().HasKey("EMAIL"));
  EXPECT_FALSE(reread.Prefs().HasKey("MusicVolume"));
  EXPECT_FALSE(reread.Credentials().Get("PASSWORD").has_value());
}

TEST(SettingsWindow, TheBindingFormIsCheckedBeforeItIsSent) {
  Settings m;
  m.accounts.anonymous = true;
  // Taken from the shipped word list, so the test follows the content; the list must not be empty.
  const std::string bad = m.hub->censor->words.front();
  m.Open();
  ASSERT_TRUE(m.Click("Windows/Settings/Panel/Bind Account"));
  // Each refused row breaks one rule: the passwords differ, "pass123" has 7 characters, the
  // address has no at sign, or the name is censored. The sent row must stay last, since it
  // disables Confirm and its success closes the form.
  struct Case {
    std::string email, user, password, confirm;
    const char* toast;  // null: sent
  } cases[] = {
      {"coach@example.com", "coach", "pass1234", "pass1235", "Passwords do not match! Try Again..."},
      {"coach@example.com", "coach", "pass123", "pass123", "Password must be atleast 8 characters long!"},
      {"coach.example.com", "coach", "pass1234", "pass1234", "Invalid Email! Try Again..."},
      {"coach@example.com", bad, "pass1234", "pass1234", "Inappropriate words used. Please choose a better display name."},
      {" coach@example.com", " coach", "pass1234", "pass1234", nullptr},
  };
  const std::string form = "Main Menu Canvas/Windows/Settings/Account Binding/Panel/";
  for (const Case& c : cases) {
    // With the list emptied, Last gives only a toast raised by this row, or an empty string if
    // there was none.
    m.toasts.shown.clear();
    const std::size_t calls = m.accounts.calls.size();
    ASSERT_TRUE(m.driver->Type(form + "Email", c.email));
    ASSERT_TRUE(m.driver->Type(form + "Username", c.user));
    ASSERT_TRUE(m.driver->Type(form + "Password", c.password));
    ASSERT_TRUE(m.driver->Type(form + "Confirm Password", c.confirm));
    ASSERT_TRUE(m.driver->Click(form + "Confirm")) << m.driver->error();
    if (c.toast) {
      EXPECT_EQ(m.toasts.Last(), c.toast);
      EXPECT_EQ(m.accounts.calls.size(), calls);
      EXPECT_TRUE(m.driver->Interactable(form + "Confirm")) << "enabled again after a refusal";
    } else {
      // The first space after "bind" belongs to the recorder's own text and the second is the one
      // typed before the address.
      EXPECT_EQ(m.accounts.calls.back(), "bind  coach@example.com| coach|pass1234") << "sent as typed";
      EXPECT_FALSE(m.driver->Interactable(form + "Confirm")) << "disabled until the backend answers";
      // The recorder never answers by itself, so the test fires the success callback in the
      // backend's place.
      m.accounts.screens.bindingSucceeded();
      EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Windows/Settings/Account Binding"));
    }
  }
}

TEST(SettingsWindow, TheContactEmailIsTrimmedAndNeedsAnAt) {
  Settings m;
  m.Open();
  ASSERT_TRUE(m.Click("Windows/Settings/Panel/Update Email"));
  const std::string field = "Main Menu Canvas/Windows/Settings/Panel/Contact Email";
  // Four spaces trim to an empty string, which has no at sign and is refused.
  ASSERT_TRUE(m.driver->Type(field, "    "));
  ASSERT_TRUE(m.Click("Windows/Settings/Panel/Save Email"));
  EXPECT_EQ(m.toasts.Last(), "Please enter a valid email address...");
  ASSERT_TRUE(m.driver->Type(field, "  coach@example.com "));
  ASSERT_TRUE(m.Click("Windows/Settings/Panel/Save Email"));
  // Both the leading and the trailing spaces are gone, unlike in the binding form, which sends its
  // text untouched.
  EXPECT_EQ(m.accounts.calls.back(), "contact coach@example.com");
  EXPECT_EQ(m.toasts.Last(), "Check your email for a verification link!");
}

// Records the display names sent to the backend.
class RecordingBackend : public BackendLink {
 public:
  std::vector<std::string> names;
  bool userIsVerified() const override { return false; }
  // Differs from the profile's "Coach", so the window's first text cannot have come from the
  // backend.
  std::string GetDisplayName() const override { return "Player"; }
  std::string player4digitID() const override { return "ab12"; }
  bool ServerClockKnown() const override { return false; }
  int32_t ServerMonth() const override { return 1; }
  DateTime savedUTCTime() const override { return DateTime::MinValue(); }
  void AddTimeFirstSavedListener(std::function<void()>) override {}
  std::string networkPlayerDisplayName() const override { return ""; }
  void StartMultiplayerSearch() override {}
  void UpdateUserDisplayName(const std::string& name) override { names.push_back(name); }
};

TEST(SettingsWindow, TheDisplayNameEditReachesTheProfileAndTheBackend) {
  Settings m;
  RecordingBackend backend;
  SessionLinks::Get().backend = &backend;
  // Set before Open, so the window already finds this name when it first shows.
  m.hub->currentPlayerProfile->userDisplayName = "Coach";
  m.Open();
  const std::string shown = "Main Menu Canvas/Windows/Settings/Panel/Display Name";
  EXPECT_EQ(m.driver->ReadText(shown), "Coach");
  const std::string dialog = "Main Menu Canvas/Dialogs/Text Input Window";
  // The saved row comes last: until then the profile must still hold "Coach" and the backend must
  // have received nothing.
  struct Case {
    std::string typed;
    const char* toast;  // null: saved
    const char* stored;
  } cases[] = {
      {m.hub->censor->words.front(), "Inappropriate words used. Please chose a better name.", "Coach"},
      {"", "Text entry cannot be blank!", "Coach"},
      {"Coach Kay", nullptr, "Coach Kay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m.toasts.shown.clear();
    ASSERT_TRUE(m.Click("Windows/Settings/Panel/Edit Display Name"));
    ASSERT_TRUE(m.driver->Visible(dialog));
    EXPECT_EQ(m.driver->ReadText(dialog + "/Panel/Caption"), "Enter Display Name");
    ASSERT_TRUE(m.driver->Type(dialog + "/Panel/Input", c.typed));
    ASSERT_TRUE(m.driver->Click(dialog + "/Panel/Save")) << m.driver->error();
    EXPECT_EQ(m.hub->currentPlayerProfile->userDisplayName, c.stored);
    if (c.toast) {
      EXPECT_EQ(m.toasts.Last(), c.toast);
      EXPECT_TRUE(m.driver->Visible(dialog)) << "a refusal keeps the dialog open";
      EXPECT_TRUE(backend.names.empty());
      // Closes the dialog that the refusal left open, so the next row starts again from the edit
      // button.
      ASSERT_TRUE(m.driver->Click(dialog + "/Panel/Cancel"));
    } else {
      EXPECT_FALSE(m.driver->Visible(dialog));
      // Comparing the whole list also proves that the name was sent exactly once.
      EXPECT_EQ(backend.names, std::vector<std::string>{"Coach Kay"});
      EXPECT_EQ(m.driver->ReadText(shown), "Coach Kay");
    }
  }
}

// The realtime session as the settings window sees it: the e-mail the server holds.
class FakeRealtime : public RealtimeLink {
 public:
  // Both the answer of email() and the target of SetEmail, so a test can preset the server's
  // address and see when the window replaces it.
  std::string held;
  void CheckMigrationStatus() override {}
  std::string email() const override { return held; }
  void SetEmail(const std::string& e) override { held = e; }
};

TEST(SettingsWindow, TheRealtimeEmailCodeRepliesAndTheSessionsEmail) {
  Settings m;
  FakeRealtime realtime;
  realtime.held = "server@example.org";
  SessionLinks::Get().realtime = &realtime;
  // Checked before Open: the link is registered once the menu is built, whether or not the window
  // has been shown.
  ASSERT_EQ(SessionLinks::Get().settings, m.settings()) << "the window hears the realtime replies";
  m.Open();
  const std::string panel = "Main Menu Canvas/Windows/Settings/Panel/";
  // Cancel puts back the e-mail the realtime server holds.
  ASSERT_TRUE(m.Click("Windows/Settings/Panel/Update Email"));
  ASSERT_TRUE(m.driver->Type(panel + "Contact Email", "typo@"));
  ASSERT_TRUE(m.Click("Windows/Settings/Panel/Cancel Email"));
  EXPECT_EQ(m.driver->ReadText(panel + "Contact Email"), "server@example.org");
  EXPECT_FALSE(m.driver->Interactable(panel + "Contact Email"));
  EXPECT_FALSE(m.driver->Visible(panel + "Save Email"));

  ASSERT_TRUE(m.Click("Windows/Settings/Panel/Update Email"));
  ASSERT_TRUE(m.driver->Type(panel + "Contact Email", " coach@example.org "));
  ASSERT_TRUE(m.Click("Windows/Settings/Panel/Save Email"));
  SettingsLink* link = SessionLinks::Get().settings;
  // The two callbacks number their results separately, so confirm picks which one is called.
  // Result 1 is success in both; for sending it means only that a code was mailed. The mailed code
  // comes before the refused confirmations, so those run with a code pending.
  struct Reply {
    bool confirm;
    int32_t result;
    const char* toast;
    float g;  // 1 green, 0 red
  } const replies[] = {
      {false, 3, "Email synced with another account...", 0},
      {false, 0, "Email is invalid...", 0},
      {false, 1, "Success! Check your email for an authentication code!", 1},
      {true, 3, "Email synced with another account...", 0},
      {true, 2, "The code you entered is invalid...", 0},
  };
  for (const Reply& r : replies) {
    SCOPED_TRACE(r.toast);
    // Disabled by hand before each reply, so an enabled button afterwards can only be the reply's
    // doing.
    m.settings()->_saveButton->interactable = false;  // as while a reply is awaited
    if (r.confirm) link->EmailConfirmResponse(r.result, "not-shown");
    else link->EmailSendResponse(r.result, 300);
    EXPECT_EQ(m.toasts.Last(), r.toast);
    EXPECT_EQ(m.toasts.shown.back().g, r.g);
    EXPECT_EQ(m.driver->Interactable(panel + "Save Email"), r.result != 1) << "a refusal enables save again";
    // No reply in the table may change the session's address, not even the mailed code; only a
    // confirmed code does.
    EXPECT_EQ(realtime.held, "server@example.org");
  }
  // Still visible after the two refused confirmations that followed, so a wrong code can be
  // entered again.
  EXPECT_TRUE(m.driver->Visible(panel + "Auth Code")) << "the code window after a mailed code";
  const std::size_t calls = m.accounts.calls.size();
  link->EmailConfirmResponse(1, "not-shown");
  EXPECT_EQ(realtime.held, "coach@example.org") << "the confirmed e-mail is the session's";
  EXPECT_EQ(m.toasts.Last(), "Success! Your email and account have been verified!");
  ASSERT_EQ(m.accounts.calls.size(), calls + 1);
  EXPECT_EQ(m.accounts.calls.back(), "contact coach@example.org");
  EXPECT_FALSE(m.driver->Visible(panel + "Auth Code")) << "opened again: the locked view";
  EXPECT_FALSE(m.driver->Visible(panel + "Save Email"));
  // The toasts are not cleared in this test, so this covers every one since the start: the message
  // text passed with a confirmation must not reach the player.
  for (const auto& t : m.toasts.shown) EXPECT_EQ(t.text.find("not-shown"), std::string::npos);

  Destroy(m.settings()->gameObject());
  // One frame lets the destruction take effect before the link is checked.
  m.Step();
  EXPECT_EQ(SessionLinks::Get().settings, nullptr) << "no replies reach a window that is gone";
}

}  // namespace
}  // namespace kx
