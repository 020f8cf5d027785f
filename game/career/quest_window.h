#pragma once
// The two windows of the main menu that act on one quest: QuestWindow (title, description,
// reward, goal rows with skips, the claim of a completed achievement or tier) and
// FastPassWindowManager (sells the missing season-pass experience of a tier for diamonds).
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/career/quest.h"

namespace kx {

class FastPassWindowManager : public Component {
 public:
  Handle<ui::Text> valueTxt;
  Handle<ui::Button> buyBtn;
  int32_t cost = 0;  ///< diamonds
  Quest* activeQuest = nullptr;

  /// Prices the tier: twice the missing season-pass experience of its first goal; shows.
  void Init(Quest* quest);
  /// Buys the missing experience: refused with the red toast when diamonds are short, and
  /// (logged) when the price is not positive (the tier is already reached); otherwise the
  /// experience is raised to the threshold, the diamonds charged, the tiers re-checked, the
  /// profile saved and the window closed.
  void Buy();
  void CloseWindow();
};

class QuestWindow : public Component {
 public:
  Handle<ui::Text> titleText, descriptionText;
  ui::Template goalRowTemplate;  ///< children "Text", "Count", "Skip" (with "SkipCost"), "Done"
  Handle<GameObject> goalsContent;
  Handle<FastPassWindowManager> fpwm;
  Handle<ui::Button> fastPassBtn, claimRewardsBtn;
  Handle<ui::Image> rewardCurrencyIcon;
  Handle<ui::Text> rewardXPText, rewardCurrencyText;
  Quest* activeQuest = nullptr;
  Handle<GameObject> activeQB;  ///< the list row the window was opened from

  /// Fills the window for `quest` opened from row `btn`; the caller shows it.
  void Initialize(Quest* quest, GameObject* btn);
  /// Gives the active quest's reward (once) and hides the claim button.
  void OnClickClaimRewardsButton();
  /// Opens the fast-pass window on the active quest.
  void OpenFPW();
  /// Hides the window, forgets the quest and removes every goal row.
  void CloseWindow();
  /// The goal rows, in goal order.
  const std::vector<Handle<GameObject>>& rows() const { return rows_; }

 private:
  void ShowGoalDone(GameObject& row);
  void SkipRow(size_t index);
  std::vector<Handle<GameObject>> rows_;
};

}  // namespace kx
