/*
 * Offers the next entry of a repeating reward cycle once enough server time has passed since the
 * last payment. Init restores the stored position and starts a polling loop, which compares the
 * stored time with the server clock and switches the panels through ActivateReward or
 * DeactivateReward. Claims go through PayAndAdvance, which credits the profile, moves the cycle on
 * and restarts the wait by storing the new time. The daily variant pays on claim, while the ad
 * variant pays when its GiveReward is called and uses its button to start an ad.
 */
#include "game/career/currency_reward_offer.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/storage/preferences.h"
#include "game/core/global_sprites.h"
#include "career_support.h"
#include "sprite_of.h"

namespace kx {

namespace {
constexpr double kClockRetrySeconds = 2;
constexpr const char* kCheckRoutine = "CheckForReward";
constexpr const char* kRestartRoutine = "RestartRewardCheck";

void Show(const Handle<GameObject>& o, bool on) {
  if (GameObject* g = o.Get()) g->SetActive(on);
}

RewardedAdShower*& ShowerSlot() {
  static RewardedAdShower* shower = nullptr;
  return shower;
}
}  // namespace

RewardedAdShower* RewardedAdShower::Current() { return ShowerSlot(); }
void RewardedAdShower::SetCurrent(RewardedAdShower* shower) { ShowerSlot() = shower; }

int32_t CurrencyRewardOffer::StoredIndex() const {
  const int32_t index = preferences ? preferences->GetInt(IndexKey(), 0) : 0;
  // A table shortened since the index was stored starts the cycle over.
  return database && index >= 0 && index < database->rewardsCount() ? index : 0;
}

void CurrencyRewardOffer::Init() {
  nextRewardIndex = StoredIndex();
  // Time elapsed since MaxValue would be negative, so the wait could never finish. MinValue makes
  // the reward due at the next check instead.
  if (preferences && preferences->GetString(TimeKey()) == DateTime::MaxValue().ToString())
    preferences->SetString(TimeKey(), DateTime::MinValue().ToString());
  // Init also runs again from DelayedRestart, so earlier routines are stopped first to avoid two
  // check loops polling side by side.
  routines().StopAll();
  routines().Start(kCheckRoutine, [this] { return CheckLoop(); });
}

Routine CurrencyRewardOffer::CheckLoop() {
  for (;;) {
    // While a reward is on offer the loop only idles; paying or hiding it clears the flag and the
    // time checks resume.
    if (!isRewardAvailable) ContinueRewardCheck();
    co_await WaitSeconds(CheckIntervalSeconds());
  }
}

Routine CurrencyRewardOffer::DelayedRestart() {
  co_await WaitSeconds(kClockRetrySeconds);
  Init();
}

void CurrencyRewardOffer::ContinueRewardCheck() {
  const std::string stored = preferences ? preferences->GetString(TimeKey()) : std::string();
  // Missing or unreadable text counts as MinValue, so a player with no stored time is offered a
  // reward straight away.
  const DateTime last = DateTime::Parse(stored).value_or(DateTime::MinValue());
  DateTime now;
  if (!career::ServerNow(now)) {
    // Without server time the offer stays as it is and one delayed restart is queued; the
    // IsRunning test keeps repeated failures from stacking more.
    if (!routines().IsRunning(kRestartRoutine)) routines().Start(kRestartRoutine, [this] { return DelayedRestart(); });
    return;
  }
  // With a reset time of 24 hours, 90000 elapsed seconds give 25 and activate the reward, while
  // 82800 give 23 and keep it hidden.
  if (now.SecondsSince(last) / 3600.0 >= resetTimeInHours) ActivateReward();
  else DeactivateReward();
}

void CurrencyRewardOffer::ActivateReward() {
  // An empty cycle offers nothing rather than reading past its end.
  if (!database || database->rewardsCount() == 0) {
    DeactivateReward();
    return;
  }
  isRewardAvailable = true;
  Show(noRewardsPanel, false);
  Show(rewardsPanel, true);
  Show(notification, true);
  const CurrencyReward entry = database->GetReward(nextRewardIndex);
  if (ui::Image* icon = currencyImage.Get()) {
    const GlobalSprites* sprites = GlobalSprites::instance();
    const ImageAsset* picture = nullptr;
    if (sprites) picture = entry.currencyType == CurrencyType::Credits ? sprites->creditSingleHeads : sprites->diamonds;
    // If no sprite can be made, the icon keeps the picture it already had.
    if (SpritePtr s = career::SpriteOf(picture)) icon->sprite = s;
  }
  if (ui::Text* t = currencyAmountText.Get()) t->text = fmt::format("{}", entry.amount);
}

void CurrencyRewardOffer::DeactivateReward() {
  isRewardAvailable = false;
  Show(noRewardsPanel, true);
  Show(rewardsPanel, false);
  Show(notification, false);
}

// Everything that can refuse the payment, the server clock included, is tested before any credit,
// so false means that neither the profile nor the cycle has changed.
bool CurrencyRewardOffer::PayAndAdvance() {
  PlayerProfile* profile = career::CurrentProfile();
  DateTime now;
  if (!database || database->rewardsCount() == 0 || !profile || !career::ServerNow(now)) return false;
  const CurrencyReward entry = database->GetReward(nextRewardIndex);
  if (entry.currencyType == CurrencyType::Credits) {
    profile->IncrementCredits(entry.amount);
    if (EffectsLink* fx = career::Effects()) fx->PlayCreditRewardEffect();
  } else if (entry.currencyType == CurrencyType::Diamonds) {
    profile->IncrementDiamonds(entry.amount);
    if (EffectsLink* fx = career::Effects()) fx->PlayDiamondRewardEffect();
  }
  if (MainMenuLink* menu = SessionLinks::Get().mainMenu) menu->UpdateMainMenuUIInfo();
  // Wraps at the end of the table: with 3 rewards, index 1 moves to 2 and index 2 returns to 0.
  nextRewardIndex = nextRewardIndex + 1 >= database->rewardsCount() ? 0 : nextRewardIndex + 1;
  if (preferences) {
    preferences->SetInt(IndexKey(), nextRewardIndex);
    preferences->SetString(TimeKey(), now.ToString());
    std::string error;
    // A failed save is only logged, because the profile has already been credited and the claim
    // still counts as paid.
    if (!preferences->Save(&error)) LogWarning("KX: reward cycle not stored: " + error);
  }
  career::SaveProfile();
  return true;
}

void DailyRewardManager::GiveReward() {
  if (!isRewardAvailable) return;  // a second press of the claim pays nothing
  // Clearing the flag before paying blocks a repeat claim. If payment then fails, the stored time
  // is untouched, so a later check can offer the reward again.
  DeactivateReward();
  if (!PayAndAdvance()) return;
  if (NotificationLink* n = SessionLinks::Get().notifications)
    n->SendDelayedNotification("Free Gift!", "Your daily free gift is available now!", career::LocalNow().AddDays(1));
}

void RewardedAdManager::Init() {
  if (ui::Button* b = watchAdBtn.Get()) {
    // Init can run more than once; dropping the old listener keeps one press from asking for
    // several ads.
    if (watchBinding_) b->onClick.RemoveListener(watchBinding_);
    watchBinding_ = b->onClick.AddListener(this, [this] { OnClickWatchRewardedAd(); });
  }
  CurrencyRewardOffer::Init();
}

void RewardedAdManager::OnClickWatchRewardedAd() {
  if (ui::Button* b = watchAdBtn.Get()) {
    if (!b->interactable) return;
    // The button stays disabled until ActivateReward enables it for the next offer.
    b->interactable = false;
  }
  if (RewardedAdShower* ads = RewardedAdShower::Current()) ads->ShowRewardedAd();
}

void RewardedAdManager::GiveReward() {
  nextRewardIndex = StoredIndex();
  if (!isRewardAvailable) return;  // an ad earned again after the reward was paid pays nothing
  PayAndAdvance();
  DeactivateReward();
}

void RewardedAdManager::ActivateReward() {
  CurrencyRewardOffer::ActivateReward();
  // The base call hides the offer when the reward table is missing or empty, and the button must
  // then stay as it was.
  if (!isRewardAvailable) return;
  if (ui::Button* b = watchAdBtn.Get()) b->interactable = true;
}

}  // namespace kx
