#include "game/shell/main_menu.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_services.h"
#include "game/core/event_manager.h"
#include "game/core/player_profile.h"
#include "game/core/registries.h"
#include "game/core/session_manager.h"
#include "game/shell/account_service.h"
#include "game/backend/backend_login.h"
#include "game/career/team_manager.h"
#include "game/shell/dialogs.h"
#include "game/shell/roster_windows.h"
#include "game/shell/shell_ui.h"
#include "game/shell/team_info_window.h"

namespace kx {

namespace {
void Red(const std::string& m) {
  if (ToastLink* t = SessionLinks::Get().toasts) t->DisplayAnnouncement(m, 1, 0, 0, 1);
}
PlayerProfile* Profile() {
  SessionManager* hub = SessionManager::instance();
  return hub ? hub->currentPlayerProfile : nullptr;
}
void SetText(const Handle<ui::Text>& t, const std::string& s) {
  if (ui::Text* x = t.Get()) x->text = s;
}
void SetShown(const Handle<GameObject>& o, bool on) { ShellShow(o.Get(), on); }
}  // namespace

void MainMenuUIManager::Awake() {
  SetText(versionNumberTxt, "v " + appVersion);
  if (EventManager* bus = EventManager::Instance()) {
    bus->AddListener<SeasonEndedEvent>(this, &MainMenuUIManager::OnSeasonEnded);
    bus->AddListener<GameOverEvent>(this, &MainMenuUIManager::OnGameEnded);
  }
  SessionLinks::Get().mainMenu = this;
}

void MainMenuUIManager::OnDestroy() {
  if (EventManager* bus = EventManager::Instance()) {
    bus->RemoveListener<SeasonEndedEvent>(this, &MainMenuUIManager::OnSeasonEnded);
    bus->RemoveListener<GameOverEvent>(this, &MainMenuUIManager::OnGameEnded);
  }
  if (SessionLinks::Get().mainMenu == this) SessionLinks::Get().mainMenu = nullptr;
}

void MainMenuUIManager::Start() {
  SessionManager* hub = SessionManager::instance();
  if (hub && hub->isPlayerAuthenticated) Init();
}

void MainMenuUIManager::Init() {
  SessionManager* hub = SessionManager::instance();
  if (!hub || !hub->isPlayerAuthenticated)
    LogWarning("Player not authenticated when trying to initialize main menu...");
  if (hub && hub->isNewUser) SetNewUserPanelActive();
  // The test panel exists only in developer builds.
  EnableTestButton(KX_DEVELOPER_TOOLS && accounts && accounts->isTester());
  if (hub) hub->TriggerAllQueuedEvents();
  if (PlayerProfile* p = Profile()) {
    SetCreditsTxt(p->GetCurrentCredits());
    SetTrophiesTxt(p->GetCurrentTrophies());
    SetDiamondsText(p->GetCurrentDiamonds());
  }
  SetUpExperienceBar();
  UpdateMainMenuUIInfo();
  UpdatePlayerChallengeExperienceBar();
  isInit = true;
  if (ui::Toggle* t = shouldShowWSToggle.Get()) {
    const bool show = LocalSaveData::current && LocalSaveData::current->showWelcomeKX;
    t->SetIsOnWithoutNotify(show);
    if (show) SetShown(welcomeScreen, true);
  }
  if (ui::Button* b = playButton.Get()) b->onClick.AddListener(this, [this] { OnClickPlayButton(); });
  if (ui::Button* b = continueSeasonBtn.Get()) b->onClick.AddListener(this, [this] { OnClickContinueSeasonMode(); });
  if (ui::Button* b = newSeasonBtn.Get()) b->onClick.AddListener(this, [this] { OnClickNewSeason(); });
  if (ui::Button* b = quickPlayBtn.Get()) b->onClick.AddListener(this, [this] { OnClickQuickplayButton(); });
  if (ui::Button* b = multiplayerBtn.Get()) b->onClick.AddListener(this, [this] { OnClickMultiplayerBtn(); });
  UpdateSeasonModeInfoUI();
  UpdateRecoveryTimeUI();
  HandleDailyWinsStatus();
  for (auto& step : initSteps)
    if (step) step();
}

void MainMenuUIManager::SetCreditsTxt(int32_t v) { SetText(creditsTxt, std::to_string(v)); }
void MainMenuUIManager::SetTrophiesTxt(int32_t v) { SetText(trophiesTxt, std::to_string(v)); }
void MainMenuUIManager::SetDiamondsText(int32_t v) { SetText(diamondsTxt, std::to_string(v)); }

void MainMenuUIManager::SetUpExperienceBar() {
  PlayerProfile* p = Profile();
  LevelLink* levels = SessionLinks::Get().levels;
  if (!p) return;
  const int32_t level = p->GetCurrentLevel();
  SetText(playerLevelTxt, std::to_string(level));
  if (ui::Slider* s = playerExperienceSlider.Get(); s && levels) {
    s->SetRange(static_cast<float>(levels->GetXPforLevel(level)), static_cast<float>(levels->GetXPforLevel(level + 1)));
    s->SetValueWithoutNotify(static_cast<float>(p->GetCurrentExp()));
  }
  SetText(playerExperienceTxt, fmt::format("{} XP", p->GetCurrentExp()));
}

void MainMenuUIManager::UpdatePlayerChallengeExperienceBar() {
  PlayerProfile* p = Profile();
  if (ui::Slider* s = playerSeasonExperienceSlider.Get(); s && p)
    s->SetValueWithoutNotify(static_cast<float>(p->GetCurrentSeasonExp()));
}

void MainMenuUIManager::UpdateMainMenuUIInfo() {
  PlayerProfile* p = Profile();
  if (!p) return;
  SetCreditsTxt(p->GetCurrentCredits());
  SetTrophiesTxt(p->GetCurrentTrophies());
  SetDiamondsText(p->GetCurrentDiamonds());
  LeagueLink* leagues = SessionLinks::Get().leagues;
  const League league = leagues ? leagues->GetLeague(p->GetCurrentTrophies()) : p->GetCurrentLeague();
  SetText(currentLeagueTxt, std::string(EnumName(league)));
  if (lidb && art) {
    if (SpriteAsset* picture = lidb->GetLeagueImage(league))
      if (ui::Image* img = leagueImage.Get())
        if (SpritePtr sprite = (*art)(picture->name())) img->sprite = sprite;
  }
}

void MainMenuUIManager::CreateJerseySetBtn(JerseySet& set) {
  if (UI_TeamInfoManager* w = UI_TeamInfoManager::instance()) w->CreateJerseySetBtn(&set);
}
void MainMenuUIManager::CreateLogoSelectBtn(ImageAsset& logo) {
  if (UI_TeamInfoManager* w = UI_TeamInfoManager::instance()) w->CreateLogoSelectBtn(&logo);
}

void MainMenuUIManager::ShowNewMonthWindow() { SetShown(newMonthWindow, true); }

std::string MainMenuUIManager::SeasonWeekLabel(int w, int regular, int playoffs) {
  if (w <= regular) return fmt::format("Week {0}", w);
  if (w < regular + playoffs) return fmt::format("Playoffs \nRound {0}", w - regular);
  if (w == regular + playoffs) return "Ember Cup Championship";
  return "";
}

void MainMenuUIManager::UpdateSeasonModeInfoUI() {
  SeasonLink* season = SessionLinks::Get().season;
  if (!season) {
    // No season manager in this build: the season buttons stay off.
    SetText(seasonModeWeekTxt, "");
    SetText(seasonRecordTxt, "");
    if (ui::Button* b = continueSeasonBtn.Get()) b->interactable = false;
    if (ui::Button* b = newSeasonBtn.Get()) b->interactable = false;
    return;
  }
  const SeasonData::Stats& stats = season->CurrentSeasonStats();
  SetText(seasonModeWeekTxt, SeasonWeekLabel(stats.currentWeek, season->RegularSeasonLength(), season->PlayoffsLength()));
  if (ui::Button* b = continueSeasonBtn.Get()) b->interactable = !stats.isOver;
  SetText(seasonRecordTxt, fmt::format("{0} - {1}", stats.wins, std::max(0, stats.losses)));
}

void MainMenuUIManager::UpdateRecoveryTimeUI() {
  // Without a team manager online matches stay closed.
  TeamManager* team = TeamManager::instance();
  const bool canPlay = team && team->canPlay;
  if (ui::Button* b = multiplayerBtn.Get()) b->interactable = canPlay;
  if (ui::Text* t = recoveryTimeRemainingTxt.Get()) {
    if (team && !canPlay)
      t->text = "Recovery Time Remaining: " + BackEndLogin::FormatTimespan(WholeSeconds(team->GetRecoveryTimeRemaining()));
    t->gameObject()->SetActive(team && !canPlay);
  }
}

void MainMenuUIManager::EnableRecoveryWindow() {
  TeamManager* team = TeamManager::instance();
  RecoveryWindowManager* w = recoveryWindow.Get();
  if (!team || !w) return;
  w->Init(team->GetRecoveryTimeRemaining());
  SetShown(w->window, true);
}

void MainMenuUIManager::HandleDailyWinsStatus() {
  PlayerProfile* p = Profile();
  if (!p) return;
  SetText(dailyWinsRewardValTxt, std::to_string(p->GetDailyWinBonusVal()));
  for (std::size_t i = 0; i < dailyWinStars.size(); ++i)
    if (ui::Image* star = dailyWinStars[i].Get())
      star->color = static_cast<int32_t>(i) < p->dailyWins ? Color::White() : Color::Black();
}

void MainMenuUIManager::SetNewUserPanelActive() { SetShown(newUserPanel, true); }
void MainMenuUIManager::EnableTestButton(bool on) {
  if (GameObject* b = testButton.Get()) b->SetActive(on);
}
void MainMenuUIManager::OnConnectionFailed() { SetShown(connectionFailedPopup, true); }
void MainMenuUIManager::SavePlayerProfile() {
  if (SessionManager* hub = SessionManager::instance()) hub->SavePlayerProfile();
}
void MainMenuUIManager::CloseWindowSound() {}

void MainMenuUIManager::OnClickPlayButton() {
  TeamManager* team = TeamManager::instance();
  if (!team) {
    Red("Team Manager can't be found!");
    return;
  }
  if (!Profile()) {
    Red("Player Profile can't be found!");
    return;
  }
  team->HandleRecoveryTime();
  UpdateRecoveryTimeUI();
  UpdateSeasonModeInfoUI();
  HandleDailyWinsStatus();
  SetShown(playChoicesPanel, true);
}

void MainMenuUIManager::OnClickContinueSeasonMode() {
  if (SessionManager* hub = SessionManager::instance()) hub->StartSeasonModeGame();
}
void MainMenuUIManager::OnClickQuickplayButton() {
  if (SessionManager* hub = SessionManager::instance()) hub->StartExhibitionGame();
}
void MainMenuUIManager::OnClickMultiplayerBtn() {
  if (SessionManager* hub = SessionManager::instance()) hub->StartMultiplayerSearch();
}

void MainMenuUIManager::OnClickNewSeason() {
  if (!confirmationInputHandler) return;
  confirmationInputHandler->Ask("Are you sure you want to reset your season progress?", [] {
    if (SeasonLink* season = SessionLinks::Get().season) season->NewSeason();
  });
}

void MainMenuUIManager::ShowNotAvailable() { SetShown(notAvailablePanel, true); }

void MainMenuUIManager::OnSeasonEnded(const SeasonEndedEvent& e) {
  if (onSeasonEnded) onSeasonEnded(e);
}
void MainMenuUIManager::OnGameEnded(const GameOverEvent& e) {
  if (onGameEnded) onGameEnded(e);
}

}  // namespace kx
