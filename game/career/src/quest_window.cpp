/*
 * Drives two windows: one shows a quest with its goals and reward, the other sells the experience
 * missing for a tier. QuestWindow::Initialize fills the texts and builds the goal rows, whose skip
 * buttons lead to SkipRow, and OpenFPW hands the quest to the fast pass window, where Init sets
 * the price and Buy charges it. Both keep the shown quest in activeQuest until CloseWindow.
 * QuestWindow has to be closed before it shows another quest, since only closing removes the old
 * rows.
 */
#include "game/career/quest_window.h"

#include <limits>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/core/event_manager.h"
#include "game/core/game_events.h"
#include "career_support.h"
#include "sprite_of.h"

namespace kx {

namespace {
// Does nothing when the handle gives null, as do the two helpers below, so a window may lack some
// of its widgets.
void SetText(const Handle<ui::Text>& t, const std::string& s) {
  if (ui::Text* p = t.Get()) p->text = s;
}
void ShowChild(GameObject& row, const char* name, bool on) {
  if (GameObject* c = ui::FindChild(&row, name)) c->SetActive(on);
}
void ShowButton(const Handle<ui::Button>& b, bool on) {
  if (ui::Button* p = b.Get()) p->gameObject()->SetActive(on);
}
}  // namespace

void FastPassWindowManager::Init(Quest* quest) {
  activeQuest = quest;
  const PlayerProfile* profile = career::CurrentProfile();
  const QuestGoal* first = quest && !quest->Goals.empty() ? quest->Goals.front().get() : nullptr;
  // The price is two diamonds for each missing point, worked out in 64 bits: a threshold of 1000
  // with 400 earned gives 600 * 2 = 1200. Without a goal or profile it is 0, and above the
  // threshold it is negative; Buy turns both down.
  const int64_t missing = first && profile ? int64_t{first->requiredAmount} - profile->GetCurrentSeasonExp() : 0;
  const int64_t price = missing * 2;
  // The content check holds thresholds to what 32 bits can price; anything else is refused by Buy.
  cost = price > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(price);
  SetText(valueTxt, fmt::format("{}", cost));
  if (ui::Button* b = buyBtn.Get()) {
    // Init runs for each quest shown, so the earlier listener goes first; otherwise one click
    // would buy several times.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(this, [this] { Buy(); });
  }
  gameObject()->SetActive(true);
}

void FastPassWindowManager::Buy() {
  PlayerProfile* profile = career::CurrentProfile();
  const QuestGoal* first = activeQuest && !activeQuest->Goals.empty() ? activeQuest->Goals.front().get() : nullptr;
  if (!profile || !first) return;
  if (cost <= 0) {
    LogWarning(fmt::format("KX: fast pass for \"{}\" refused: price {} is not positive", activeQuest->name(), cost));
    return;
  }
  if (profile->GetCurrentDiamonds() < cost) {
    career::Toast("Not enough Diamonds! Buy more in the shop!", AnnouncementColor::Red());
    return;
  }
  // Sets the experience to the threshold instead of adding to it. This comes before the event is
  // queued, because the season goals read their amount from the profile when they count.
  profile->SetCurrentMonthlyChallengeExperience(first->requiredAmount);
  profile->IncrementDiamonds(-cost);
  if (EffectsLink* fx = career::Effects()) fx->PlayExpRewardEffect();
  if (EventManager* bus = EventManager::Instance()) bus->QueueEvent(EarnedSeasonalXPEvent());
  // Saved once both the experience and the charge are in the profile, so the save holds the whole
  // purchase.
  career::SaveProfile();
  CloseWindow();
}

void FastPassWindowManager::CloseWindow() {
  gameObject()->SetActive(false);
  // With no quest set, a Buy that still arrives returns without charging.
  activeQuest = nullptr;
  cost = 0;
  if (ui::Button* b = buyBtn.Get()) b->onClick.RemoveAllListeners();
}

void QuestWindow::Initialize(Quest* quest, GameObject* btn) {
  if (!quest) return;
  activeQuest = quest;
  activeQB = btn;
  SetText(titleText, quest->information.name);
  SetText(descriptionText, quest->information.description);
  // This is the quest's own clone, made by Quest::Initialize. Without one the reward fields keep
  // what they showed before.
  if (const QuestReward* r = quest->reward.get()) {
    SetText(rewardXPText, fmt::format("{}", r->GetExpAmount()));
    SetText(rewardCurrencyText, fmt::format("{}", r->GetRewardAmount()));
    if (ui::Image* icon = rewardCurrencyIcon.Get()) icon->sprite = career::SpriteOf(r->GetSpriteIcon());
  }
  if (ui::Button* claim = claimRewardsBtn.Get()) {
    claim->onClick.RemoveAllListeners();
    // The button gets a listener and is shown only for a completed quest that has not been paid.
    const bool claimable = quest->Completed && !quest->rewardsClaimed;
    if (claimable) claim->onClick.AddListener(this, [this] { OnClickClaimRewardsButton(); });
    claim->gameObject()->SetActive(claimable);
  }
  for (size_t i = 0; i < quest->Goals.size(); ++i) {
    const QuestGoal* goal = quest->Goals[i].get();
    GameObject* row = goal ? ui::Instantiate(goalRowTemplate, goalsContent.Get()) : nullptr;
    if (!row) continue;
    rows_.push_back(row);
    if (auto* t = ui::FindChild<ui::Text>(row, "Text")) t->text = goal->GetDescription();
    if (auto* t = ui::FindChild<ui::Text>(row, "SkipCost")) t->text = fmt::format("{}", goal->skipCost);
    if (goal->completed) {
      ShowGoalDone(*row);
      continue;
    }
    if (auto* t = ui::FindChild<ui::Text>(row, "Count"))
      t->text = fmt::format("{}/{}", goal->CurrentAmount, goal->requiredAmount);
    ShowChild(*row, "Done", false);
    if (auto* skip = ui::FindChild<ui::Button>(row, "Skip")) {
      skip->onClick.RemoveAllListeners();
      // The listener keeps the index and not a pointer, so SkipRow can check it against the quest
      // shown at the time of the click.
      if (goal->isSkippable) skip->onClick.AddListener(this, [this, i] { SkipRow(i); });
      skip->gameObject()->SetActive(goal->isSkippable);
    }
    ShowButton(fastPassBtn, quest->IsTier());
  }
}

// Serves both for goals already done when the rows are built and for goals skipped later.
void QuestWindow::ShowGoalDone(GameObject& row) {
  ShowChild(row, "Count", false);
  ShowChild(row, "Skip", false);
  ShowChild(row, "Done", true);
  ShowButton(fastPassBtn, false);
}

void QuestWindow::SkipRow(size_t index) {
  // Covers a click that comes after closing, when activeQuest is null and rows_ is empty.
  if (!activeQuest || index >= activeQuest->Goals.size() || index >= rows_.size()) return;
  QuestGoal* goal = activeQuest->Goals[index].get();
  if (!goal) return;
  // Skip can refuse, for instance for lack of diamonds, so the completed flag decides whether the
  // row changes.
  goal->Skip();
  if (GameObject* row = rows_[index].Get(); row && goal->completed) ShowGoalDone(*row);
}

// The button disappears after one click; a second claim would also be stopped by rewardsClaimed in
// GiveRewards.
void QuestWindow::OnClickClaimRewardsButton() {
  if (activeQuest) activeQuest->GiveRewards();
  if (ui::Button* claim = claimRewardsBtn.Get()) {
    claim->onClick.RemoveAllListeners();
    claim->gameObject()->SetActive(false);
  }
}

void QuestWindow::OpenFPW() {
  if (FastPassWindowManager* w = fpwm.Get()) w->Init(activeQuest);
}

void QuestWindow::CloseWindow() {
  gameObject()->SetActive(false);
  activeQuest = nullptr;
  activeQB = nullptr;
  if (ui::Button* claim = claimRewardsBtn.Get()) {
    claim->onClick.RemoveAllListeners();
    claim->gameObject()->SetActive(false);
  }
  // A row that is already gone gives null and is passed over. Clearing the list lets the next
  // Initialize start again at index 0, which SkipRow uses for goal and row alike.
  for (Handle<GameObject>& row : rows_)
    if (GameObject* r = row.Get()) Destroy(r);
  rows_.clear();
}

}  // namespace kx
