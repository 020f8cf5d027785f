#pragma once
// The timed currency offers of the main menu: the daily gift (DailyRewardManager, every 24 h
// of server time) and the hourly rewarded-ad reward (RewardedAdManager). Both step through an
// authored cycle of credit or diamond amounts; the claim time and the position in the cycle
// live in the device preferences.
#include <cstdint>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/core/registries.h"

namespace kx {

class Preferences;

/// What the two offers share: the availability check on the server clock, the offer panels
/// and the payment.
class CurrencyRewardOffer : public Component {
 public:
  CurrencyRewardTable* database = nullptr;
  Preferences* preferences = nullptr;  ///< where the index and the claim time are kept; not owned
  int32_t resetTimeInHours = 24;
  bool isRewardAvailable = false;
  Handle<GameObject> rewardsPanel, noRewardsPanel, notification;
  Handle<ui::Text> currencyAmountText;
  Handle<ui::Image> currencyImage;
  int32_t nextRewardIndex = 0;

  /// Start or restart: reads the index, mends a stored maximum date, restarts the checks.
  virtual void Init();
  /// One availability test (waits 2 s and restarts while the server clock is unknown).
  void ContinueRewardCheck();
  virtual void ActivateReward();
  void DeactivateReward();

  /// The preference keys of the index and of the claim time.
  virtual const char* IndexKey() const = 0;
  virtual const char* TimeKey() const = 0;
  /// Seconds between availability checks.
  virtual double CheckIntervalSeconds() const = 0;

 protected:
  /// Pays the entry at nextRewardIndex, advances the cycle, stores the server time and saves.
  /// False when there is nothing to pay (empty table, unknown clock).
  bool PayAndAdvance();
  /// The stored index, read again; an index past the table starts the cycle over at 0.
  int32_t StoredIndex() const;

 private:
  Routine CheckLoop();
  Routine DelayedRestart();
};

/// The daily free gift.
class DailyRewardManager : public CurrencyRewardOffer {
 public:
  float checkForDailyRewardTime = 5;  ///< minutes between checks

  static DailyRewardManager* instance() { return slot_.get(); }
  /// The claim (the claim button of the offer panel).
  void GiveReward();
  const char* IndexKey() const override { return "Next_Reward_Index"; }
  const char* TimeKey() const override { return "Last_Reward_SavedTime"; }
  double CheckIntervalSeconds() const override { return checkForDailyRewardTime * 60.0; }

 protected:
  bool BeforeAwake() override { return slot_.Claim(this, SingletonPolicy::KeepFirst); }
  void AfterDestroy() override { slot_.Release(this); }

 private:
  static inline SingletonSlot<DailyRewardManager> slot_;
};

/// The hourly reward for watching a rewarded ad.
class RewardedAdManager : public CurrencyRewardOffer {
 public:
  float inSecondsCheckForHourlyRewardTime = 10;
  Handle<ui::Button> watchAdBtn;

  RewardedAdManager() { resetTimeInHours = 1; }
  static RewardedAdManager* instance() { return slot_.get(); }
  /// Also binds the watch button (one binding however often it runs).
  void Init() override;
  /// Also makes the watch button interactable.
  void ActivateReward() override;
  /// The watch button: disables itself and asks the ads controller for the ad.
  void OnClickWatchRewardedAd();
  /// Pays the reward; called by the ads controller once the player has earned it.
  void GiveReward();
  const char* IndexKey() const override { return "Next_RewardedAd_Index"; }
  const char* TimeKey() const override { return "Last_RewardedAd_SavedTime"; }
  double CheckIntervalSeconds() const override { return inSecondsCheckForHourlyRewardTime; }

 protected:
  bool BeforeAwake() override { return slot_.Claim(this, SingletonPolicy::KeepFirst); }
  void AfterDestroy() override { slot_.Release(this); }

 private:
  static inline SingletonSlot<RewardedAdManager> slot_;
  ui::ListenerId watchBinding_ = 0;
};

/// Where the watch button's request goes (the ads controller of the device services).
class RewardedAdShower {
 public:
  virtual ~RewardedAdShower() = default;
  virtual void ShowRewardedAd() = 0;
  /// The running game's ads controller; null when none.
  static RewardedAdShower* Current();
  static void SetCurrent(RewardedAdShower* shower);
};

}  // namespace kx
