#pragma once
// The hub of the "Main Menu" scene: it replays the match events queued during the last match,
// fills the currency, level, league and season displays, binds the play buttons that start
// matches through the session hub, opens the windows of its buttons (a button whose window
// is not built yet opens the "not available yet" panel), and owns the shared dialogs. While
// its `instance()` is set the main menu is open.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/ui/controls.h"
#include "game/core/game_events.h"
#include "game/core/session_links.h"

namespace kx {

class AccountService;
class AssetDatabase;
class ConfirmationInputHandler;
class RecoveryWindowManager;
class LeagueImageDatabase;
class SettingsManager;
class ShellArt;
class ShellSettings;
class TextInputWindowManager;

class MainMenuUIManager : public Singleton<MainMenuUIManager, SingletonPolicy::KeepFirst>, public MainMenuLink {
 public:
  SettingsManager* settingsManager = nullptr;
  Handle<GameObject> mainMenuPanel, newUserPanel, welcomeScreen, warningPopup, newMonthWindow, connectionFailedPopup;
  Handle<ui::Toggle> shouldShowWSToggle;
  TextInputWindowManager* textInputWindow = nullptr;
  ConfirmationInputHandler* confirmationInputHandler = nullptr;
  Handle<ui::Button> playButton;
  Handle<GameObject> playChoicesPanel, quickPlayPanel, notAvailablePanel;
  Handle<ui::Text> playerLevelTxt;
  Handle<ui::Slider> playerExperienceSlider, playerSeasonExperienceSlider;
  Handle<ui::Text> playerExperienceTxt;  ///< experience shown as a number beside the bar
  Handle<ui::Text> creditsTxt, trophiesTxt, diamondsTxt;
  Handle<ui::Text> currentLeagueTxt;
  Handle<ui::Image> leagueImage;
  const LeagueImageDatabase* lidb = nullptr;
  Handle<ui::Text> seasonModeWeekTxt, seasonRecordTxt;
  Handle<ui::Button> continueSeasonBtn, newSeasonBtn, quickPlayBtn, multiplayerBtn;
  Handle<ui::Text> recoveryTimeRemainingTxt;
  Handle<RecoveryWindowManager> recoveryWindow;  ///< set by the roster windows' builder
  std::vector<Handle<ui::Image>> dailyWinStars;
  Handle<ui::Text> dailyWinsRewardValTxt;
  Handle<GameObject> testButton;
  Handle<ui::Text> versionNumberTxt;
  bool isInit = false;

  std::string appVersion = "1.0";
  AccountService* accounts = nullptr;
  const ShellArt* art = nullptr;

  /// Menu start-up: queued events, displays, bindings.
  void Init();
  void UpdateMainMenuUIInfo() override;
  void SetUpExperienceBar() override;
  void UpdatePlayerChallengeExperienceBar() override;
  void ShowNewMonthWindow() override;
  void SetCreditsTxt(int32_t value) override;
  void SetTrophiesTxt(int32_t value) override;
  void SetDiamondsText(int32_t value) override;
  /// A picker button for a newly owned set or logo in the team window, once it was opened.
  void CreateJerseySetBtn(JerseySet& set) override;
  void CreateLogoSelectBtn(ImageAsset& logo) override;
  void UpdateSeasonModeInfoUI() override;
  void UpdateRecoveryTimeUI();
  /// Opens the recovery window with the rest left (the recovery button).
  void EnableRecoveryWindow();
  void HandleDailyWinsStatus();
  void SetNewUserPanelActive();
  void EnableTestButton(bool on);
  void OnConnectionFailed();
  void SavePlayerProfile();
  void CloseWindowSound();

  void OnClickPlayButton();
  void OnClickContinueSeasonMode();
  void OnClickQuickplayButton();
  void OnClickMultiplayerBtn();
  void OnClickNewSeason();
  /// Shows the "not available yet" panel.
  void ShowNotAvailable();

  /// The week label of week `w` of a season of `regular` weeks and `playoffs` rounds.
  static std::string SeasonWeekLabel(int w, int regular, int playoffs);

  /// Runs when a season ends (season-results window) or a match is over (review prompt);
  /// set by those windows.
  std::function<void(const SeasonEndedEvent&)> onSeasonEnded;
  std::function<void(const GameOverEvent&)> onGameEnded;
  /// Runs at the end of Init (quest lists, daily gift, rewarded ads of later windows).
  std::vector<std::function<void()>> initSteps;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnSeasonEnded(const SeasonEndedEvent& e);
  void OnGameEnded(const GameOverEvent& e);
};

/// Names of the main menu's window buttons, in their row order.
inline constexpr const char* kMainMenuWindowButtons[] = {"Team",    "Roster",       "Quests",  "Shop",
                                                         "Gifts",   "Leaderboards", "Profile", "Inventory",
                                                         "Friends", "Clans",        "Chat",    "Settings"};

class Engine;

/// What a window's builder gets when the "Main Menu" scene is built.
struct MainMenuWindowContext {
  Engine& engine;
  const AssetDatabase& db;
  MainMenuUIManager& menu;
  GameObject& windowLayer;  ///< full-screen layer above the menu: build the window (hidden) here
  const ShellArt& art;
};

/// A window opened by the main-menu button `button`: `build` runs when the scene is built and
/// returns the action the button runs (usually showing the window).
struct MainMenuWindow {
  std::string button;
  std::function<std::function<void()>(MainMenuWindowContext&)> build;
};

}  // namespace kx
