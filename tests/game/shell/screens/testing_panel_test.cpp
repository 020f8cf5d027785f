// The makers' test panel and screenshot key: built only into developer builds, opened from the
// main menu by testers only, each action checking the tester flag again when it runs; the
// screenshot written into the data folder as the drawn screen, never while typing.
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "game/core/player_profile.h"
#include "game/shell/dialogs.h"
#include "game/shell/testing_panel.h"
#include "shell_world.h"

namespace kx {
namespace {

using testing::Menu;

// The main menu of a signed-in tester.
struct TesterMenu : Menu {
  // The base constructor has already built a menu before the tester flag is set. That menu and its
  // canvas are destroyed and, after one step, built anew, so the menu under test is made for a
  // signed-in account that has the flag.
  TesterMenu() : Menu(false) {
    accounts.tester = true;
    SignIn();
    engine->Destroy(menu->gameObject());
    engine->Destroy(engine->Find("Main Menu Canvas"));
    Step();
    Build();
  }
};

#if KX_DEVELOPER_TOOLS

// The effects are checked first with the tester flag set, then with it taken away while the panel
// stays open. The counts build on each other, so a click added in the middle shifts the numbers
// expected further down.
TEST(TestingPanel, OnlyTestersSeeItsButtonAndEveryActionChecksTheFlagAgain) {
  TesterMenu m;
  PlayerProfile& p = *m.hub->currentPlayerProfile;
  ASSERT_TRUE(m.driver->Visible("Main Menu Canvas/Main Panel/Test Panel"));
  ASSERT_TRUE(m.Click("Main Panel/Test Panel"));
  ASSERT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Test Panel"));
  const int32_t diamonds = p.GetCurrentDiamonds(), credits = p.GetCurrentCredits(), trophies = p.GetCurrentTrophies();
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/100 Diamonds"));
  EXPECT_EQ(p.GetCurrentDiamonds(), diamonds + 1000) << "the button's name says 100, it gives 1,000";
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/1000 Credits"));
  EXPECT_EQ(p.GetCurrentCredits(), credits + 1000);
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/100 Trophies"));
  EXPECT_EQ(p.GetCurrentTrophies(), trophies + 100);
  EXPECT_EQ(m.Text("Main Panel/Top Bar/Diamonds"), std::to_string(diamonds + 1000));
  // Match events: queued for the bus's next pass, the profile's counters at once.
  int wins = 0, touchdowns = 0;
  EventManager* bus = EventManager::Instance();
  bus->AddListener<WinGameEvent>([&](const WinGameEvent&) { ++wins; });
  bus->AddListener<TouchdownScoredEvent>([&](const TouchdownScoredEvent&) { ++touchdowns; });
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/Win Game"));
  EXPECT_EQ(p.localGamesWon, 1);
  EXPECT_EQ(p.localGamesPlayed, 1);
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/Score TD"));
  EXPECT_EQ(p.touchdownsScored, 1);
  m.Step();
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(touchdowns, 1);
  // Delayed events wait in the hub's queue until fired.
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/Delayed Win"));
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/Delayed TD"));
  ASSERT_EQ(m.hub->inGameEventsQueue.size(), 2u);
  // Firing empties the queue and brings both totals to 2. The delayed win reaches the listener but
  // not the profile's counter: localGamesWon is still 1 at the end of the test.
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/Fire Delayed"));
  EXPECT_TRUE(m.hub->inGameEventsQueue.empty());
  EXPECT_EQ(wins, 2);
  EXPECT_EQ(touchdowns, 2);
  p.lastPlayedGame = "3/4/2026 1:00:00 PM";
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/Reset Recovery"));
  EXPECT_EQ(p.lastPlayedGame, "1/1/0001 12:00:00 AM");
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/Season Timer"));
  EXPECT_FLOAT_EQ(m.hub->seasonModeConfig->quarterLength, 0.25f);

  // The account loses its tester flag while the panel is open: every action refuses.
  m.accounts.tester = false;
  const int32_t slots = p.trainingSlots, diamondsNow = p.GetCurrentDiamonds();
  // The clicks themselves must still succeed, so the refusal has to come from the action behind
  // each button. The four names cover a currency, a slot, a direct event and a queued one.
  for (const char* button : {"100 Diamonds", "Training Slot", "Win Game", "Delayed Win"})
    ASSERT_TRUE(m.Click(std::string("Windows/Test Panel/Panel/") + button));
  // Gives the bus a pass. Without it a wrongly raised win could still be waiting there, and wins
  // would read 2 all the same.
  m.Step();
  EXPECT_EQ(p.GetCurrentDiamonds(), diamondsNow);
  EXPECT_EQ(p.trainingSlots, slots);
  EXPECT_EQ(p.localGamesWon, 1);
  EXPECT_TRUE(m.hub->inGameEventsQueue.empty());
  EXPECT_EQ(wins, 2);
}

// Remembers what the panel sends.
struct RecordingNotifications : NotificationLink {
  struct Sent {
    std::string title, text;
    DateTime time;
  };
  std::vector<Sent> sent;
  void SendNotificationNow(const std::string& t, const std::string& x) override {
    sent.push_back({t, x, DateTime::MinValue()});
  }
  void SendDelayedNotification(const std::string& t, const std::string& x, DateTime time) override {
    sent.push_back({t, x, time});
  }
  // Calls to these two are dropped, so a panel that scheduled through the explicit form would
  // leave the list one short and fail the size check.
  void SendExplicitDelayedNotification(const std::string&, const std::string&, DateTime, int32_t) override {}
  void CancelScheduledNotification(int32_t) override {}
};

TEST(TestingPanel, TestNotificationsGoNowAndInTwoMinutes) {
  TesterMenu m;
  RecordingNotifications rec;
  SessionLinks::Get().notifications = &rec;
  ASSERT_TRUE(m.Click("Main Panel/Test Panel"));
  const DateTime before = DateTime::NowLocal();
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/Notify Now"));
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/Notify Later"));
  const DateTime after = DateTime::NowLocal();
  ASSERT_EQ(rec.sent.size(), 2u);
  EXPECT_EQ(rec.sent[0].title, "Test Now Title");
  EXPECT_EQ(rec.sent[0].text, "Test Now Text");
  EXPECT_EQ(rec.sent[1].title, "Test Later Title");
  EXPECT_EQ(rec.sent[1].text, "Test Later Text");
  // The panel reads the clock somewhere between before and after. If the clicks took 3 s and it
  // read the clock after 2 s, the due time is 122 s past before and 119 s past after. One second
  // of slack is allowed on each side.
  EXPECT_GE(rec.sent[1].time.SecondsSince(before), 119.0);
  EXPECT_LE(rec.sent[1].time.SecondsSince(after), 121.0);
  m.accounts.tester = false;
  ASSERT_TRUE(m.Click("Windows/Test Panel/Panel/Notify Now"));
  EXPECT_EQ(rec.sent.size(), 2u);
  SessionLinks::Get().notifications = nullptr;
}

TEST(TestingPanel, ANonTesterNeverSeesTheButton) {
  Menu m;
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Main Panel/Test Panel"));
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Windows/Test Panel"));
}

// The shotter reads the same input object as the menu, and the renderer is attached so that there
// is a drawn frame to save. Folder and input are set before the two steps.
struct Shots : Menu {
  ScreenShotter* shotter = nullptr;
  Shots() {
    ui->AttachToRenderer(Renderer2D::Of(*engine));
    GameObject* root = engine->Find("Persistent Root");
    shotter = root->AddComponent<ScreenShotter>();
    shotter->dataFolder = folder;
    shotter->input = &input;
    Step(2);
  }
};

TEST(Screenshot, TheKeyWritesTheDrawnScreenIntoTheDataFolder) {
  Shots s;
  const std::filesystem::path file = s.folder / "KX_Screenshot.png";
  EXPECT_EQ(s.shotter->TargetPath(), file);
  ASSERT_FALSE(std::filesystem::exists(file));
  s.driver->PressKey(Key::T);
  ASSERT_TRUE(std::filesystem::exists(file));
  std::string error;
  TexturePtr shot = LoadImageFile(file, &error);
  ASSERT_TRUE(shot) << error;
  const FrameBuffer& frame = Renderer2D::Of(*s.engine).Frame();
  // The sizes must agree first, as the same coordinates are read from both pictures below. PNG is
  // lossless, so the colours have to be exactly equal.
  ASSERT_EQ(shot->Width(), frame.Width());
  ASSERT_EQ(shot->Height(), frame.Height());
  // The picture is what was drawn: a few points of the menu match the frame.
  for (const auto& [x, y] : {std::pair{40, 690}, std::pair{640, 400}, std::pair{1200, 60}}) {
    const Color32 a = shot->GetPixel32(x, y), b = frame.At(x, y);
    EXPECT_EQ(a.r, b.r) << x << "," << y;
    EXPECT_EQ(a.g, b.g) << x << "," << y;
    EXPECT_EQ(a.b, b.b) << x << "," << y;
  }
  // A second press replaces the file; a folder setting goes between the data folder and the name.
  const auto first = std::filesystem::last_write_time(file);
  s.driver->PressKey(Key::T);
  // Two writes can fall within one tick of the file clock, so an equal time is accepted.
  EXPECT_GE(std::filesystem::last_write_time(file), first);
  s.shotter->filepath = "shots";
  s.shotter->imageType = ImageType::JPG;
  // The image type changes just the extension. Nothing in the test creates the shots folder, so
  // the press has to.
  s.driver->PressKey(Key::T);
  EXPECT_TRUE(std::filesystem::exists(s.folder / "shots" / "KX_Screenshot.jpg"));
}

TEST(Screenshot, TypingATIntoATextInputTakesNone) {
  Shots s;
  s.menu->textInputWindow->InitForAddFriend();
  s.Step();
  ASSERT_TRUE(s.driver->Type("Main Menu Canvas/Dialogs/Text Input Window/Panel/Input", "Tt")) << s.driver->error();
  s.driver->PressKey(Key::T);
  EXPECT_FALSE(std::filesystem::exists(s.folder / "KX_Screenshot.png"));
  // Once the dialog is closed the key works again.
  s.menu->textInputWindow->CloseWindow();
  // This also proves that the shotter works in this scene, so the missing file above is due to the
  // open dialog.
  s.driver->PressKey(Key::T);
  EXPECT_TRUE(std::filesystem::exists(s.folder / "KX_Screenshot.png"));
}

#else

// The account has the flag, so the build setting alone keeps the panel away. A null result from
// Find means the window does not exist, which is more than being hidden.
TEST(TestingPanel, AReleaseBuildHasNoPanelEvenForATester) {
  TesterMenu m;
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Main Panel/Test Panel"));
  EXPECT_EQ(m.driver->Find("Main Menu Canvas/Windows/Test Panel"), nullptr);
}

#endif

}  // namespace
}  // namespace kx
