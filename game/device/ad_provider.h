#pragma once
// The ad provider the ads controller talks to: our own small interface in place of a mobile-ads
// SDK. Its callbacks may arrive on any thread (a real provider's do); whoever receives them
// hands them to the main thread before acting.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kx {

/// Request configuration of the provider.
struct AdRequestConfiguration {
  int tagForChildDirectedTreatment = -1;  ///< -1: unspecified
  std::vector<std::string> testDeviceIds;
};

/// One ad request.
struct AdRequest {
  std::vector<std::string> keywords;
};

/// What a rewarded ad reports; called on a provider thread.
class RewardedAdListener {
 public:
  virtual ~RewardedAdListener() = default;
  virtual void OnAdLoaded() = 0;
  virtual void OnAdFailedToLoad(const std::string& error) = 0;
  virtual void OnAdOpening() = 0;
  virtual void OnAdFailedToShow(const std::string& error) = 0;
  virtual void OnAdClosed() = 0;
  virtual void OnUserEarnedReward(int amount) = 0;
};

/// A rewarded ad of the provider (created, loaded and shown on the main thread).
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  virtual void Load(const AdRequest& request) = 0;
  /// Shows the ad full screen; an ad that has not loaded reports a failure to show.
  virtual void Show() = 0;
  virtual bool IsLoaded() const = 0;
  /// Releases the ad; no callback of it arrives afterwards.
  virtual void Destroy() = 0;
};

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  /// Pauses the app while an ad is in the foreground (iOS only; others ignore it).
  virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
  virtual void SetRequestConfiguration(const AdRequestConfiguration& config) = 0;
  /// Starts the provider; `onComplete` is called once, on a provider thread.
  virtual void Initialize(std::function<void()> onComplete) = 0;
  /// A new rewarded ad for `adUnitId` whose callbacks go to `listener` (held while the ad lives).
  virtual std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId,
                                                       std::shared_ptr<RewardedAdListener> listener) = 0;
};

}  // namespace kx
