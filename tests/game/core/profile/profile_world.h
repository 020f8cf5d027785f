#pragma once
// A small authored world for the profile and session-hub tests: jersey sets, logos, bundles,
// plays, playbooks, teams, rules and the three profiles written to a temporary data folder,
// an engine with the hub and the career components, and recording fakes for every other
// subsystem the profile and the hub call.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/storage/preferences.h"
#include "game/career/league_manager.h"
#include "game/career/level_system.h"
#include "game/core/event_manager.h"
#include "game/core/player_profile.h"
#include "game/core/save_load.h"
#include "game/core/session_links.h"
#include "game/core/session_manager.h"

namespace kx::test {

struct Toast {
  std::string text;
  float r, g, b, a;
};

struct FakeToasts : ToastLink {
  std::vector<Toast> shown;
  void DisplayAnnouncement(const std::string& m, float r, float g, float b, float a) override {
    shown.push_back({m, r, g, b, a});
  }
  size_t Count(const std::string& text) const;
};

struct FakeBackend : BackendLink {
  bool verified = false;
  std::string displayName = "Player";
  std::string id = "1234";
  bool clockKnown = true;
  int32_t month = 7;
  DateTime serverNow = *DateTime::FromParts(2026, 7, 14, 12, 0, 0);
  std::vector<std::function<void()>> timeFirstSaved;
  std::string opponentName = "Rival";
  int searches = 0;

  bool userIsVerified() const override { return verified; }
  std::string GetDisplayName() const override { return displayName; }
  std::string player4digitID() const override { return id; }
  bool ServerClockKnown() const override { return clockKnown; }
  int32_t ServerMonth() const override { return month; }
  DateTime savedUTCTime() const override { return clockKnown ? serverNow : DateTime::MinValue(); }
  void AddTimeFirstSavedListener(std::function<void()> l) override { timeFirstSaved.push_back(std::move(l)); }
  std::string networkPlayerDisplayName() const override { return opponentName; }
  void StartMultiplayerSearch() override { ++searches; }
  /// The first server time of a login arrives.
  void FirstServerTime(int32_t serverMonth);
};

struct FakeSeason : SeasonLink {
  SeasonData season;
  Team* opponent = nullptr;
  int newSeasons = 0, inits = 0;
  void NewSeason() override {
    ++newSeasons;
    season = SeasonData();
  }
  void Init() override { ++inits; }
  SeasonData::Stats& CurrentSeasonStats() override { return season.stats; }
  Team* GetCurrentOpponent() override { return opponent; }
  void SeasonModeGameResult(bool) override {}
  void AddStats(const GameStatsContainer&) override {}
  bool IsChampionshipWeek() override { return false; }
  int32_t RegularSeasonLength() const override { return 10; }
  int32_t PlayoffsLength() const override { return 3; }
};

/// One log shared by the fakes whose order matters.
struct CallLog {
  std::vector<std::string> calls;
};

struct FakeRoster : RosterLink {
  CallLog* log = nullptr;
  void TeamManagerInit() override { log->calls.push_back("TeamManager.Init"); }
  void TrainingManagerInit() override { log->calls.push_back("TrainingManager.Init"); }
};

struct FakeQuestManager : QuestManagerLink {
  CallLog* log = nullptr;
  std::string label;
  std::vector<QuestData> progress;  ///< what SaveQuests writes
  void Init() override { log->calls.push_back(label + ".Init"); }
  void OnPlayerProfileLoaded() override { log->calls.push_back(label + ".OnPlayerProfileLoaded"); }
  void SaveQuests(std::vector<QuestData>& qD) override {
    log->calls.push_back(label + ".SaveQuests");
    qD.insert(qD.end(), progress.begin(), progress.end());
  }
  void ClearQuestsProgress() override { log->calls.push_back(label + ".ClearQuestsProgress"); }
  void RemoveSceneSpecificListeners() override { log->calls.push_back(label + ".RemoveSceneSpecificListeners"); }
};

struct FakeMainMenu : MainMenuLink {
  std::vector<std::string> calls;
  std::vector<std::string> jerseyButtons, logoButtons;
  void UpdateMainMenuUIInfo() override { calls.push_back("UpdateMainMenuUIInfo"); }
  void SetUpExperienceBar() override { calls.push_back("SetUpExperienceBar"); }
  void UpdatePlayerChallengeExperienceBar() override { calls.push_back("UpdatePlayerChallengeExperienceBar"); }
  void ShowNewMonthWindow() override { calls.push_back("ShowNewMonthWindow"); }
  void SetCreditsTxt(int32_t v) override { calls.push_back("SetCreditsTxt " + std::to_string(v)); }
  void SetTrophiesTxt(int32_t v) override { calls.push_back("SetTrophiesTxt " + std::to_string(v)); }
  void SetDiamondsText(int32_t v) override { calls.push_back("SetDiamondsText " + std::to_string(v)); }
  void CreateJerseySetBtn(JerseySet& s) override { jerseyButtons.push_back(s.name()); }
  void CreateLogoSelectBtn(ImageAsset& l) override { logoButtons.push_back(l.name()); }
};

struct FakeEffects : EffectsLink {
  int diamondEffects = 0, creditEffects = 0, expEffects = 0, juiceEffects = 0;
  void PlayDiamondRewardEffect() override { ++diamondEffects; }
  void PlayCreditRewardEffect() override { ++creditEffects; }
  void PlayExpRewardEffect() override { ++expEffects; }
  void PlayRecoveryJuiceRewardEffect() override { ++juiceEffects; }
};

struct FakeRealtime : RealtimeLink {
  int migrationChecks = 0;
  void CheckMigrationStatus() override { ++migrationChecks; }
};

struct FakeLogin : LoginScreenLink {
  int starts = 0;
  void StartGame() override { ++starts; }
};

struct FakeAudio : AudioLink {
  int loads = 0, spends = 0;
  void LoadVolumeSettingsControls() override { ++loads; }
  void PlaySpendCurrencyClip() override { ++spends; }
};

struct FakeUploader : CloudSaveUploader {
  std::vector<std::string> uploads;
  void UploadPlayerDataFile(const std::string& fileName, const std::string& text) override {
    EXPECT_EQ(fileName, kCloudSaveFileName);
    uploads.push_back(text);
  }
};

/// A temporary folder removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Writes the authored test world under `root`.
void WriteWorldData(const std::filesystem::path& root);

/// The whole arrangement. Statics (records, links, bus) are reset on construction and
/// destruction, so every test starts from a clean run.
class ProfileWorld {
 public:
  /// `dataFolder`: the app data folder for device files and preferences (kept across a
  /// simulated restart by passing the same folder again).
  explicit ProfileWorld(std::optional<std::filesystem::path> dataFolder = std::nullopt);
  ~ProfileWorld();
  ProfileWorld(const ProfileWorld&) = delete;
  ProfileWorld& operator=(const ProfileWorld&) = delete;

  TempDir data;       ///< authored assets
  TempDir appFolder;  ///< used when no data folder is given
  std::filesystem::path folder;
  AssetDatabase db;
  std::unique_ptr<Preferences> prefs;
  std::unique_ptr<Engine> engine;
  EventManager bus;
  DateTime localNow = *DateTime::FromParts(2026, 7, 14, 9, 30, 0);

  CallLog log;
  FakeToasts toasts;
  FakeBackend backend;
  FakeSeason season;
  FakeRoster roster;
  FakeQuestManager monthly, achievements;
  FakeMainMenu menu;
  FakeEffects effects;
  FakeRealtime realtime;
  FakeLogin login;
  FakeAudio audio;
  FakeUploader uploader;

  SessionManager* hub = nullptr;
  LevelSystem* levels = nullptr;
  LeagueManager* leagues = nullptr;
  PlayerProfile* current = nullptr;
  PlayerProfile* defaults = nullptr;
  PlayerProfile* network = nullptr;

  /// Makes the main menu open (or closed).
  void SetMainMenuOpen(bool open);
  /// A jersey set, logo, team or other asset of the world by name.
  template <class T>
  T* Get(std::string_view name) const {
    return db.Get<T>(name);
  }
  /// The device file for the fake backend's id.
  std::filesystem::path DeviceFile() const;
  /// Runs the sign-in's end: cloud text (or none), device-only record, device file, start-up.
  void SignIn(const std::optional<std::string>& cloudText);

 private:
  static void ResetStatics();
};

}  // namespace kx::test
