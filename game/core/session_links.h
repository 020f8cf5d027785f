#pragma once
// The members of later subsystems that the profile and the session hub call. Each
// subsystem's real component implements its link and registers it in SessionLinks while it
// lives; tests register recording fakes. A null link means that part is absent (for the
// main menu: the main menu is not open).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/core/date_time.h"
#include "game/core/enums.h"
#include "game/core/season_data.h"

namespace kx {

class Team;
class GameStatsContainer;
class JerseySet;
class PlayerProfile;
class ImageAsset;
struct QuestData;

/// The backend client (`BackEndLogin`).
class BackendLink {
 public:
  virtual ~BackendLink() = default;
  /// The account's first contact e-mail is confirmed.
  virtual bool userIsVerified() const = 0;
  /// Display name of the backend profile; "Player" before it arrives.
  virtual std::string GetDisplayName() const = 0;
  /// First four characters of the backend player id (names the device save file).
  virtual std::string player4digitID() const = 0;
  /// Server clock known: `savedUTCTime` is neither the minimum nor the maximum date.
  virtual bool ServerClockKnown() const = 0;
  /// Month (1 to 12) of `savedUTCTime`; meaningful only while the clock is known.
  virtual int32_t ServerMonth() const = 0;
  /// The server clock `savedUTCTime` (UTC): the maximum date before the client wakes, the
  /// minimum until the first server answer of the run, then moved only by the 1 s poll.
  virtual DateTime savedUTCTime() const = 0;
  /// Subscribes to the first server time of a login (`onTimeFirstSaved`).
  virtual void AddTimeFirstSavedListener(std::function<void()> listener) = 0;
  /// Name of the downloaded opponent or challenged friend.
  virtual std::string networkPlayerDisplayName() const = 0;
  /// Looks for an online opponent; answers through SessionManager::OnMultiplayerMatchFound.
  virtual void StartMultiplayerSearch() = 0;
  /// Writes the profile's match statistics to the backend (verified accounts only).
  virtual void SetAllStatistics(const PlayerProfile& profile) { (void)profile; }
  /// Sends the player's new display name to the backend.
  virtual void UpdateUserDisplayName(const std::string& name) { (void)name; }
  /// Asks the backend for the server time now (the developer panel); nothing without one.
  virtual void GetCurrentTime() {}
};

/// The experience curve (`LevelSystem`).
class LevelLink {
 public:
  virtual ~LevelLink() = default;
  /// Experience at which `level` starts; 0 above the top level.
  virtual int32_t GetXPforLevel(int32_t level) const = 0;
  /// Highest level whose start experience is at most `exp`.
  virtual int32_t GetLevelForXP(int32_t exp) const = 0;
  /// Hands over the starting level, total and callbacks.
  virtual void Init(int32_t level, int32_t currentExp, std::function<void()> onLevUp, std::function<void()> onGainExp) = 0;
  /// The top level.
  virtual int32_t MaxLevel() const = 0;
};

/// The trophy leagues (`LeagueManager`).
class LeagueLink {
 public:
  virtual ~LeagueLink() = default;
  virtual League GetLeague(int32_t trophies) const = 0;
};

/// The season manager (`SeasonManager`).
class SeasonLink {
 public:
  virtual ~SeasonLink() = default;
  /// Starts a fresh season.
  virtual void NewSeason() = 0;
  /// Creates a fresh season when there is none.
  virtual void Init() = 0;
  /// Statistics of the running season (`currentSeason.stats`).
  virtual SeasonData::Stats& CurrentSeasonStats() = 0;
  /// Opponent of the current week.
  virtual Team* GetCurrentOpponent() = 0;
  /// Applies a finished season match's result.
  virtual void SeasonModeGameResult(bool win) = 0;
  /// Adds a season match's statistics of the player's team.
  virtual void AddStats(const GameStatsContainer& stats) = 0;
  /// The current week is the championship.
  virtual bool IsChampionshipWeek() = 0;
  /// Regular-season weeks and post-season weeks (for the week label).
  virtual int32_t RegularSeasonLength() const = 0;
  virtual int32_t PlayoffsLength() const = 0;
};

/// Roster upkeep at start-up (`TeamManager.Init`, then `TrainingManager.Init`).
class RosterLink {
 public:
  virtual ~RosterLink() = default;
  virtual void TeamManagerInit() = 0;
  virtual void TrainingManagerInit() = 0;
};

/// One quest manager (`QuestManager`).
class QuestManagerLink {
 public:
  virtual ~QuestManagerLink() = default;
  virtual void Init() = 0;
  virtual void OnPlayerProfileLoaded() = 0;
  /// Appends the progress of its unfinished quests to `qD`.
  virtual void SaveQuests(std::vector<QuestData>& qD) = 0;
  virtual void ClearQuestsProgress() = 0;
  /// Drops every listener of its quests' scene-specific completed/finished signals.
  virtual void RemoveSceneSpecificListeners() = 0;
};

/// The open main menu (`MainMenuUIManager.instance`) and its team window.
class MainMenuLink {
 public:
  virtual ~MainMenuLink() = default;
  /// Credit, trophy and diamond texts and the league display.
  virtual void UpdateMainMenuUIInfo() = 0;
  /// Level text and experience bar.
  virtual void SetUpExperienceBar() = 0;
  /// Season-pass experience bar.
  virtual void UpdatePlayerChallengeExperienceBar() = 0;
  /// Shows `newMonthWindow`.
  virtual void ShowNewMonthWindow() = 0;
  /// Week, record and continue-season button from the running season.
  virtual void UpdateSeasonModeInfoUI() {}
  virtual void SetCreditsTxt(int32_t value) = 0;
  virtual void SetTrophiesTxt(int32_t value) = 0;
  virtual void SetDiamondsText(int32_t value) = 0;
  /// The team window's picker buttons (`UI_TeamInfoManager`).
  virtual void CreateJerseySetBtn(JerseySet& set) = 0;
  virtual void CreateLogoSelectBtn(ImageAsset& logo) = 0;
};

/// Reward effects of the effects manager (`FXManager`).
class EffectsLink {
 public:
  virtual ~EffectsLink() = default;
  virtual void PlayDiamondRewardEffect() = 0;
  virtual void PlayCreditRewardEffect() = 0;
  virtual void PlayExpRewardEffect() = 0;
  virtual void PlayRecoveryJuiceRewardEffect() = 0;
};

/// The local notifications (`NotificationManager`); fire times are the device's local time.
class NotificationLink {
 public:
  virtual ~NotificationLink() = default;
  /// Schedules a notification for one second from now.
  virtual void SendNotificationNow(const std::string& title, const std::string& text) = 0;
  /// Schedules a notification for `time` under an identifier the service assigns.
  virtual void SendDelayedNotification(const std::string& title, const std::string& text, DateTime time) = 0;
  /// Schedules a notification for `time` under `id`, replacing one already scheduled under it.
  virtual void SendExplicitDelayedNotification(const std::string& title, const std::string& text, DateTime time,
                                               int32_t id) = 0;
  /// Cancels the notification scheduled under `id`; nothing when there is none.
  virtual void CancelScheduledNotification(int32_t id) = 0;
};

/// The realtime session (`User`).
class RealtimeLink {
 public:
  virtual ~RealtimeLink() = default;
  /// Checks whether the account must be migrated, once the record is loaded.
  virtual void CheckMigrationStatus() = 0;
  /// The e-mail the realtime server holds for the player; "" before its first sync.
  virtual std::string email() const { return {}; }
  /// Replaces that e-mail until the next sync brings the server's.
  virtual void SetEmail(const std::string& email) { (void)email; }
};

/// The settings window while one exists (`SettingsManager`): the realtime server's e-mail
/// code replies.
class SettingsLink {
 public:
  virtual ~SettingsLink() = default;
  /// A code was mailed (1), the e-mail belongs to another account (3), or it was refused.
  virtual void EmailSendResponse(int32_t response, int32_t expiration) = 0;
  /// The code matched (1), the e-mail belongs to another account (3), or it was wrong.
  virtual void EmailConfirmResponse(int32_t response, const std::string& password) = 0;
};

/// The login screen (`StartLoading`).
class LoginScreenLink {
 public:
  virtual ~LoginScreenLink() = default;
  /// Loads the main menu behind the loading bar.
  virtual void StartGame() = 0;
};

/// The audio manager's start-up step.
class AudioLink {
 public:
  virtual ~AudioLink() = default;
  /// Applies the stored volume preferences to the mixer.
  virtual void LoadVolumeSettingsControls() = 0;
  /// Plays the spend clip once on the general source (a purchase).
  virtual void PlaySpendCurrencyClip() = 0;
};

/// The on-screen message toasts (`UI_Announcement`).
class ToastLink {
 public:
  virtual ~ToastLink() = default;
  virtual void DisplayAnnouncement(const std::string& message, float r, float g, float b, float a) = 0;
};

/// Where the profile and the hub find the other subsystems.
struct SessionLinks {
  LevelLink* levels = nullptr;
  LeagueLink* leagues = nullptr;
  BackendLink* backend = nullptr;
  SeasonLink* season = nullptr;
  RosterLink* roster = nullptr;
  MainMenuLink* mainMenu = nullptr;
  EffectsLink* effects = nullptr;
  RealtimeLink* realtime = nullptr;
  SettingsLink* settings = nullptr;
  NotificationLink* notifications = nullptr;
  LoginScreenLink* loginScreen = nullptr;
  AudioLink* audio = nullptr;
  ToastLink* toasts = nullptr;
  /// The device's local time now (daily-win day test); the system clock when unset.
  std::function<DateTime()> localNow;

  /// The links of the running game (one set per process).
  static SessionLinks& Get();
};

}  // namespace kx
