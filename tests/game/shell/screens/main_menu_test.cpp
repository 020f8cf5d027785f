// The main menu after a sign-in: its displays, the windows its buttons open, the match events
// it replays and the subscriptions that end with it.
#include "engine/ui/text_raster.h"
#include "game/core/player_profile.h"
#include "game/shell/main_menu.h"
#include "shell_world.h"

namespace kx {
namespace {

using testing::Menu;

TEST(MainMenu, ShowsTheProfileAndOpensTheWindowsOfItsButtons) {
  Menu m;
  PlayerProfile& p = *m.hub->currentPlayerProfile;
  EXPECT_TRUE(m.menu->isInit);
  EXPECT_EQ(m.Text("Main Panel/Top Bar/Credits"), std::to_string(p.GetCurrentCredits()));
  EXPECT_EQ(m.Text("Main Panel/Top Bar/Level"), std::to_string(p.GetCurrentLevel()));
  EXPECT_EQ(m.Text("Main Panel/Top Bar/League"), "Biddy");
  EXPECT_EQ(m.Text("Main Panel/Version"), "v 1.0");
  // Every window button's label fits inside its button, the longest too.
  for (const char* name : kMainMenuWindowButtons) {
    GameObject* button = m.driver->Find(std::string("Main Menu Canvas/Main Panel/Window Buttons/") + name);
    ASSERT_NE(button, nullptr) << name;
    auto* label = button->GetComponentInChildren<ui::Text>();
    const float width = button->GetComponent<ui::RectTransform>()->sizeDelta.x;
    EXPECT_LE(static_cast<float>(TextRasterizer::Main().Measure(label->text, label->fontSize).width), width - 16) << name;
  }
  // A registered window opens; one not built yet says so.
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Team"));
  EXPECT_EQ(m.teamOpened, 1);
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Windows/Not Available"));
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Shop"));
  EXPECT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Not Available"));
  EXPECT_EQ(m.Text("Windows/Not Available/Panel/Text"), "This window is not available yet.");
  ASSERT_TRUE(m.Click("Windows/Not Available/Panel/OK"));
  EXPECT_FALSE(m.driver->Visible("Main Menu Canvas/Windows/Not Available"));
  // Experience and credits paid elsewhere reach the displays through the menu's link.
  p.AddExperience(70);
  p.IncrementCredits(25);
  SessionLinks::Get().mainMenu->SetUpExperienceBar();
  SessionLinks::Get().mainMenu->UpdateMainMenuUIInfo();
  EXPECT_EQ(m.Text("Main Panel/Top Bar/Credits"), std::to_string(p.GetCurrentCredits()));
  EXPECT_EQ(m.Text("Main Panel/Top Bar/Experience"), std::to_string(p.GetCurrentExp()) + " XP");
}

TEST(MainMenu, TheSeasonLabelFollowsTheWeek) {
  struct Case {
    int week;
    const char* label;
  } cases[] = {{1, "Week 1"},
               {10, "Week 10"},
               {11, "Playoffs \nRound 1"},
               {12, "Playoffs \nRound 2"},
               {13, "Ember Cup Championship"},
               {14, ""}};
  for (const Case& c : cases) EXPECT_EQ(MainMenuUIManager::SeasonWeekLabel(c.week, 10, 3), c.label) << c.week;
}

TEST(MainMenu, QueuedMatchEventsReachTheirListenersWhenTheMenuOpens) {
  Menu m(true);
  int wins = 0;
  EventManager* bus = EventManager::Instance();
  ASSERT_NE(bus, nullptr);
  bus->AddListener<WinGameEvent>([&](const WinGameEvent&) { ++wins; });
  m.hub->inGameEventsQueue.push_back(std::make_shared<WinGameEvent>());
  m.hub->inGameEventsQueue.push_back(std::make_shared<WinGameEvent>());
  m.engine->Destroy(m.menu->gameObject());
  m.engine->Destroy(m.engine->Find("Main Menu Canvas"));
  m.Step();
  EXPECT_EQ(SessionLinks::Get().mainMenu, nullptr);
  m.Build();
  EXPECT_EQ(wins, 2);
  EXPECT_TRUE(m.hub->inGameEventsQueue.empty());
}

TEST(MainMenu, ItsSubscriptionsEndWithTheScene) {
  Menu m;
  int ended = 0;
  m.menu->onGameEnded = [&](const GameOverEvent&) { ++ended; };
  EventManager* bus = EventManager::Instance();
  bus->TriggerEvent(GameOverEvent());
  EXPECT_EQ(ended, 1);
  // The settings window answers the backend from its first opening on.
  ASSERT_TRUE(m.Click("Main Panel/Window Buttons/Settings"));
  ASSERT_TRUE(m.Click("Windows/Settings/Panel/Close"));
  ASSERT_TRUE(m.accounts.screens.bindingSucceeded);
  ASSERT_TRUE(m.accounts.screens.connectionFailed);
  // Leaving for a match takes the menu, its settings window and their subscriptions along.
  m.engine->scenes().Register("Elsewhere", [](Engine& e) { e.CreateObject("Elsewhere"); });
  m.engine->scenes().LoadScene("Elsewhere");
  m.Step();
  EXPECT_EQ(MainMenuUIManager::instance(), nullptr);
  bus->TriggerEvent(GameOverEvent());
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(m.accounts.screens.bindingSucceeded);
  EXPECT_FALSE(m.accounts.screens.settingsLogOut);
  m.accounts.screens.connectionFailed();  // a late backend answer reaches nothing and does no harm
}

}  // namespace
}  // namespace kx
