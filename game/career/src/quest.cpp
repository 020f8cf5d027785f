/*
 * Implements goals that count up to a required amount and quests that complete once all their
 * goals have. Quest::Initialize hooks CheckGoals into each goal; a goal that reaches its amount
 * runs the hook, and the last one makes the quest announce its completion and save. Paying the
 * reward then announces the finish and saves again. Initialize clears the quest's signals, so
 * listeners have to be added after it. The force methods set the flags without announcing
 * anything.
 */
#include "game/career/quest.h"

#include <algorithm>

#include "career_support.h"

namespace kx {

// Listeners are one-shot. The list is swapped out before the calls, so each entry runs once, and a
// listener added during a call waits for the next Call.
void QuestSignal::Call(Quest& q) {
  std::vector<Listener> now;
  now.swap(listeners_);
  for (Listener& l : now) l(q);
}

void QuestGoal::Initialize() {
  completed = false;
  CurrentAmount = 0;
}

void QuestGoal::LoadPlayerProgress(QuestType, const PlayerProfile&) {}

// The listeners are taken out before they run, so a later Complete finds none and the quest is not
// checked again for this goal. With alreadyCompleted set they are dropped without being called.
void QuestGoal::Complete(bool alreadyCompleted) {
  completed = true;
  std::vector<std::function<void()>> listeners;
  listeners.swap(GoalCompleted);
  if (!alreadyCompleted)
    for (auto& l : listeners) l();
}

// Sets the amount outright instead of adding to it. A loaded value that reaches requiredAmount
// runs the listeners as play would, so a quest can complete while progress is being restored.
void QuestGoal::LoadProgressNew(int32_t v) {
  CurrentAmount = v;
  if (v >= requiredAmount && !completed) Complete(false);
}

void QuestGoal::Evaluate() {
  if (CurrentAmount >= requiredAmount) Complete(false);
}

void QuestGoal::TryEvaluate() {
  if (!completed) Evaluate();
}

// Dropping the listeners keeps a forced goal from reaching Quest::CheckGoals, so nothing is
// announced or paid.
void QuestGoal::ForceComplete() {
  completed = true;
  GoalCompleted.clear();
}

void QuestGoal::CheckAmount() {
  // After the first completion the listeners are gone: later counts change the amount only.
  if (CurrentAmount >= requiredAmount) Complete(false);
}

bool QuestGoal::Skip() {
  PlayerProfile* profile = career::CurrentProfile();
  if (!profile || completed) return false;
  // An exact balance is enough: a cost of 50 with 50 diamonds passes and leaves 0.
  if (profile->GetCurrentDiamonds() < skipCost) {
    career::Toast("Not Enough Diamonds! Buy more in the shop!", AnnouncementColor::Red());
    return false;
  }
  profile->IncrementDiamonds(-skipCost);
  CurrentAmount = std::max(CurrentAmount, requiredAmount);  // the saved amount keeps the skip
  Complete(false);
  return true;
}

void Quest::Initialize() {
  Completed = false;
  QuestCompleted.Clear();
  QuestCompletedSceneSpecific.Clear();
  QuestFinished.Clear();
  QuestFinishedSceneSpecific.Clear();
  reward = information.questReward ? std::shared_ptr<QuestReward>(information.questReward->Clone()) : nullptr;
  for (size_t i = 0; i < Goals.size(); ++i) {
    QuestGoal* goal = Goals[i].get();
    if (!goal) continue;
    goal->Initialize();
    goal->id = static_cast<int32_t>(i);
    goal->GoalCompleted.clear();
    goal->GoalCompleted.push_back([this] { CheckGoals(); });
  }
}

void Quest::CheckGoals() {
  // An empty goal slot counts as not completed and so keeps the quest open.
  Completed = std::all_of(Goals.begin(), Goals.end(), [](const AssetRef<QuestGoal>& g) { return g && g->completed; });
  if (!Completed) return;
  CompleteThisQuest();
  // Daily and monthly challenges are paid at once. The other types stay completed but unclaimed
  // until GiveRewards is called, as the quest window's claim button does.
  if (information.type == QuestType::DailyChallenge || information.type == QuestType::MonthlyChallenge) GiveRewards();
}

void Quest::CompleteThisQuest() {
  QuestCompleted.Call(*this);
  QuestCompletedSceneSpecific.Call(*this);
  career::SaveProfile();
}

void Quest::GiveRewards() {
  if (!Completed || rewardsClaimed) return;  // paid once, however often the claim comes
  rewardsClaimed = true;
  if (reward) reward->GiveReward();
  FinishQuest();
}

void Quest::FinishQuest() {
  QuestFinished.Call(*this);
  QuestFinishedSceneSpecific.Call(*this);
  career::SaveProfile();
}

// Leaves rewardsClaimed alone, so a quest forced to complete can still be claimed; ForceFinished
// closes that as well.
void Quest::ForceComplete() {
  for (AssetRef<QuestGoal>& g : Goals)
    if (g) g->ForceComplete();
  Completed = true;
}

void Quest::ForceFinished() {
  ForceComplete();
  rewardsClaimed = true;
}

void Quest::ClearQuestProgress() {
  Completed = false;
  rewardsClaimed = false;
  for (AssetRef<QuestGoal>& g : Goals)
    if (g) g->LoadProgressNew(0);
}

const std::vector<QuestGoalData>& Quest::SaveQuestGoalData() {
  // The list is a member that is refilled on each call, so the returned reference shows the newest
  // result, not a snapshot.
  questGoalDataList.clear();
  for (const AssetRef<QuestGoal>& g : Goals)
    if (g) questGoalDataList.push_back({g->id, g->CurrentAmount});
  return questGoalDataList;
}

void Quest::RestoreGoalAmounts(const std::vector<QuestGoalData>& qgd) {
  const size_t n = std::min(qgd.size(), Goals.size());  // a longer saved list is cut to the goals
  for (size_t k = 0; k < n; ++k)
    if (Goals[k]) Goals[k]->LoadProgressNew(qgd[k].v);
}

}  // namespace kx
