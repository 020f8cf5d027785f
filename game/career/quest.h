#pragma once
// Quests and their goals as authored assets. A quest has a title, icon, description, a type,
// a reward and an ordered list of goals; each goal counts one kind of game event (the kinds
// are in quest_goals.h). When every goal is complete the quest is completed; once its reward
// has been given it is finished. The run-time state (amounts, flags, listeners) lives on the
// assets for the whole run.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "game/core/content.h"
#include "game/core/enums.h"
#include "game/core/quest_data.h"
#include "game/career/quest_reward.h"

namespace kx {

class PlayerProfile;
class Quest;

/// A multi-listener signal carrying a quest; Call calls every listener once, then drops them.
class QuestSignal {
 public:
  using Listener = std::function<void(Quest&)>;
  void Add(Listener l) { listeners_.push_back(std::move(l)); }
  /// Calls the listeners present when it starts, then removes them all.
  void Call(Quest& q);
  void Clear() { listeners_.clear(); }
  size_t size() const { return listeners_.size(); }

 private:
  std::vector<Listener> listeners_;
};

/// Base of the goal kinds: progress towards `requiredAmount`.
class QuestGoal : public Asset {
 public:
  std::string description;  ///< description text of the base kind
  int32_t CurrentAmount = 0;
  int32_t requiredAmount = 1;  ///< at least 1 (checked at load)
  bool isSkippable = false;
  int32_t skipCost = 50;  ///< diamonds a skip costs
  int32_t indexID = 0;    ///< daily challenges: the completion-time slot (0 to 2)
  int32_t id = 0;         ///< index in its quest's goals, set at initialisation
  bool completed = false;
  /// Parameterless listeners called once when the goal completes.
  std::vector<std::function<void()>> GoalCompleted;

  /// The kind's text with {0} replaced by requiredAmount.
  virtual std::string GetDescription() const { return description; }
  /// Fresh (not completed, amount 0); the kinds also subscribe their counting handlers once.
  virtual void Initialize();
  /// Sets the amount from a career counter of `profile` for the kinds that have one, when
  /// `questType` is Achievement. Saved progress is restored through LoadProgressNew instead.
  virtual void LoadPlayerProgress(QuestType questType, const PlayerProfile& profile);

  /// Marks the goal done; unless `alreadyCompleted`, calls the completion listeners; then drops them.
  void Complete(bool alreadyCompleted);
  /// A restored amount; completes the goal when it reaches the requirement.
  void LoadProgressNew(int32_t v);
  void Evaluate();
  void TryEvaluate();
  /// Done without any callback.
  void ForceComplete();
  /// Buys the goal for skipCost diamonds: refused (red toast, nothing changed) when the
  /// profile has fewer; otherwise charges, raises the amount to the requirement (so the skip
  /// survives a restart) and completes. A goal already completed is not charged. True when
  /// the goal was bought.
  bool Skip();

 protected:
  /// The counting handlers' common end: complete once the amount reaches the requirement.
  void CheckAmount();
};

/// A quest. Its identity everywhere (profile lists, saved progress) is its asset name.
class Quest : public Asset {
 public:
  struct Info {
    std::string name;  ///< the title shown
    AssetRef<SpriteAsset> icon;
    std::string description;
    QuestType type = QuestType::MonthlyChallenge;
    AssetRef<QuestReward> questReward;
  };
  Info information;
  std::shared_ptr<QuestReward> reward;  ///< private copy of information.questReward
  bool Completed = false;
  bool rewardsClaimed = false;
  std::vector<AssetRef<QuestGoal>> Goals;
  QuestSignal QuestCompleted, QuestCompletedSceneSpecific;
  QuestSignal QuestFinished, QuestFinishedSceneSpecific;
  std::vector<QuestGoalData> questGoalDataList;

  QuestType type() const { return information.type; }
  /// Fresh state: listeners emptied, the reward copied, every goal initialised and wired to
  /// CheckGoals. rewardsClaimed is left as it is.
  void Initialize();
  /// Completes the quest once every goal is; monthly and daily quests are paid at once.
  void CheckGoals();
  void CompleteThisQuest();
  /// Gives the reward once: only a completed quest whose reward was not yet given.
  void GiveRewards();
  void FinishQuest();
  /// Completed without listeners or reward.
  void ForceComplete();
  /// Completed and paid, without listeners or reward.
  void ForceFinished();
  void ClearQuestProgress();
  /// Refills questGoalDataList with {id, CurrentAmount} of every goal and returns it.
  const std::vector<QuestGoalData>& SaveQuestGoalData();
  /// Restores saved amounts by position; entries past the goals are dropped.
  void RestoreGoalAmounts(const std::vector<QuestGoalData>& qgd);
  /// Whether a reward track tier (free or gold).
  bool IsTier() const {
    return information.type == QuestType::ChallengeFreeReward || information.type == QuestType::ChallengeGoldReward;
  }
};

}  // namespace kx
