#pragma once
// AdNetworkController: the game's one connection to the ad provider. It starts the provider
// once, keeps one rewarded ad loaded (a failed load is retried with a growing delay), shows it
// when the rewarded-ad panel asks, tells the player in a red toast when there is none, and
// hands an earned reward to RewardedAdManager. Every provider callback is queued for the main
// thread and acted on in the controller's Update.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_database.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/ui/events.h"
#include "game/career/currency_reward_offer.h"
#include "game/device/ad_provider.h"

namespace kx {

class AssetDatabase;

/// The ads settings (asset type "AdSettings", named "Ad Settings").
class AdSettings : public Asset {
 public:
  std::string rewardedAdUnitId = "local-rewarded";
  std::vector<std::string> testDevices{"SIMULATOR"};
  std::string keyword = "football";
  float firstRetrySeconds = 2;  ///< delay before the first reload after a failed load; doubles
  float maxRetrySeconds = 64;
  /// The local stand-in provider: "earn" (the countdown ends and the reward is earned),
  /// "fail_to_load" (every load fails) or "close_early" (the ad closes before the reward).
  std::string localBehaviour = "earn";
  float localCountdownSeconds = 5;
  float localLoadSeconds = 0.5f;
  AssetRef<ImageAsset> panelImage, closeImage;  ///< the local panel's pictures
};
inline constexpr const char* kAdSettingsAsset = "Ad Settings";
void RegisterAdAssetTypes(AssetDatabase& db);

/// A callback of the provider waiting for the main thread. Shared with the listeners, so
/// one that arrives after the controller is gone is dropped.
class AdInbox {
 public:
  enum class Kind { Initialized, Loaded, FailedToLoad, Opening, FailedToShow, Closed, Earned };
  struct Item {
    Kind kind;
    uint64_t ad = 0;  ///< which ad (0: the provider's start-up)
    std::string error;
  };
  /// At most this many callbacks wait; more are dropped (a provider gone wild).
  static constexpr size_t kCapacity = 64;

  /// Any thread. False when dropped (closed or full).
  bool Post(Item item);
  /// Main thread: everything waiting, oldest first.
  std::vector<Item> Take();
  /// The controller is gone: later posts are dropped.
  void Close();

 private:
  std::mutex mutex_;
  std::deque<Item> items_;
  bool closed_ = false;
};

class AdNetworkController : public Singleton<AdNetworkController, SingletonPolicy::KeepFirst>, public RewardedAdShower {
 public:
  /// The provider; set before the controller starts. `ownedProvider`, when set, is the same
  /// provider kept alive as long as the controller (its ads go first).
  AdProvider* provider = nullptr;
  std::unique_ptr<AdProvider> ownedProvider;
  AdSettings settings;
  std::unique_ptr<RewardedAd> rewardedAd;
  ui::Event<> OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent, OnAdFailedToShowEvent, OnUserEarnedRewardEvent,
      OnAdClosedEvent;
  int32_t rewardedAdTryCounter = 0;

  /// Shows the rewarded ad, or a red toast when there is none yet.
  void ShowRewardedAd() override;
  /// Pays the reward through RewardedAdManager (the OnUserEarnedRewardEvent binding).
  void EarnReward();
  void RewardedAdFailed();
  /// Replaces the rewarded ad by a new one and loads it.
  void RequestAndLoadRewardedAd();
  AdRequest CreateAdRequest() const;
  bool IsRewardedAdLoaded() const { return rewardedAd && rewardedAd->IsLoaded(); }
  void DestroyRewardedAd();
  /// Seconds until the next reload after `failures` failed loads in a row.
  double RetryDelay(int failures) const;
  int failedLoadsInARow() const { return failedLoads_; }

 protected:
  void Awake() override;
  void Start() override;
  /// Acts on the provider's callbacks that reached the main thread.
  void Update() override;
  void OnDestroy() override;

 private:
  class Listener;
  void Dispatch(const AdInbox::Item& item);
  Routine RetryLoad(double seconds);
  std::shared_ptr<AdInbox> inbox_ = std::make_shared<AdInbox>();
  uint64_t adId_ = 0;         ///< the current ad's number
  bool rewardGiven_ = false;  ///< the current ad has paid its reward
  int failedLoads_ = 0;
};

}  // namespace kx
