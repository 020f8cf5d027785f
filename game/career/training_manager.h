#pragma once
// Roster training: a roster player sent to training gains one level once a wait that depends
// on his level has passed on the server clock. `TrainingManager` starts trainings within the
// training slots, stamps their end into the roster record, schedules the "Training Complete!"
// notification, checks once a minute for trainings that ended and prices finishing one now.
#include <cstdint>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_reader.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/render/color.h"
#include "game/career/time_span.h"
#include "game/core/date_time.h"
#include "game/core/player_data.h"

namespace kx {

class AssetDatabase;
class PlayerUpgradeCostDatabase;

/// One level's training duration.
struct UpgradeTime {
  int32_t Days = 0, Hours = 0, Minutes = 0;
  TimeSpan Duration() const;
};

/// The training durations, indexed by the player's current level (asset "UpgradeTimeDatabase";
/// a negative part is a load error).
class UpgradeTimeDatabase : public Asset {
 public:
  std::vector<UpgradeTime> upgradeTimes;
};

/// The training manager's authored settings (asset "TrainingSettings").
class TrainingSettings : public Asset {
 public:
  AssetRef<UpgradeTimeDatabase> utdb;
  Color notTrainingColor = Color::White();  ///< a roster row's name while idle
  Color trainingColor{1, 0.6f, 0.1f, 1};    ///< a roster row's name while training
};

/// Name of the authored training settings the running game reads.
inline constexpr const char* kTrainingSettingsAsset = "Training Settings";
/// Identifier of the "Training Complete!" notification.
inline constexpr int32_t kTrainingNotificationID = 21;
/// Price of finishing a position that is not in training.
inline constexpr int32_t kNotTrainingFinishNowCost = 999999;

/// Registers "UpgradeTimeDatabase" and "TrainingSettings".
void RegisterTrainingAssetTypes(AssetDatabase& db);
/// Content rules: the settings exist with their durations, and the durations and the credit
/// costs ("Player Upgrade Costs") cover the same levels.
std::vector<AssetError> CheckTrainingContent(const AssetDatabase& db);

/// The training window of the menus as the manager sees it (it closes the window when the
/// shown training completes and refreshes its time text on each check).
class TrainingWindowLink {
 public:
  virtual ~TrainingWindowLink() = default;
  virtual bool IsOpen() const = 0;
  virtual void UpdateTrainingTimeText() = 0;
  virtual void CloseWindow() = 0;
};

/// The long-lived training manager (first copy to wake stays; a later copy removes its object).
class TrainingManager : public Singleton<TrainingManager, SingletonPolicy::KeepFirst> {
 public:
  /// One running training: a copy of the roster record and its end on the server clock.
  struct TrainingInfo {
    PlayerData playerData;
    DateTime endTime;
  };

  const UpgradeTimeDatabase* utdb = nullptr;
  int32_t trainingNotificationID = kTrainingNotificationID;
  int32_t numTrainingSlots = 1;  ///< read from the profile at each start-up
  std::vector<TrainingInfo> playersInTraining;
  int32_t minutesForTimeCheck = 1;
  Color notTrainingColor = Color::White();
  Color trainingColor{1, 0.6f, 0.1f, 1};
  TimeSpan timeRemainingSpan{0};  ///< duration of the most recently started training
  bool isInit = false;            ///< the check routine runs
  /// The training window while it lives (set and cleared by the window); not owned.
  static inline TrainingWindowLink* trainingWindow = nullptr;

  /// Takes the durations and the colours of `s`.
  void Configure(const TrainingSettings& s);

  /// Profile start-up: re-reads the slots and restarts the check routine.
  void Init();
  /// Forgets every training (the roster is read again at a profile start-up).
  void ClearTrainings();
  /// Starts the training of roster record `pd`; false (nothing changed) when every slot is
  /// busy, the level has no duration or the roster has no such position.
  bool StartTrainingPlayer(const PlayerData& pd);
  /// Resumes a training found in the roster at start-up and checks it at once; an unreadable
  /// end is logged and left alone.
  void ContinueTrainingPlayer(const PlayerData& pd);
  /// Completes every training whose end has passed (nothing while the clock is unknown).
  void TimeCheck();
  /// Completes the training of `trainee.playerData.p`.
  void CompleteTraining(const TrainingInfo& trainee);
  void RemovePlayerFromTrainingList(Position p);
  bool GetIsTraining() const { return !playersInTraining.empty(); }
  bool CanTrainNewPlayer() const { return static_cast<int32_t>(playersInTraining.size()) < numTrainingSlots; }
  bool IsPlayerInTraining(Position p) const;
  /// Diamonds to finish `p` now: whole(max(minutes left / 10, 1)) + 1; 999999 when not training.
  int32_t GetFinishNowCost(Position p) const;
  TimeSpan GetTimeRemainingInTraining() const { return timeRemainingSpan; }

 private:
  Routine CheckLoop();
  Routine DelayedRestart();
};

}  // namespace kx
