#pragma once
// The ad provider on this machine: a stand-in that "loads" after a short delay and shows a
// full-window "advertisement" panel with a countdown, then reports the reward earned and the
// ad closed. A setting makes every load fail or the ad close before the reward. Its callbacks
// run on a worker thread of its own, as a real provider's arrive on the provider's threads.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/render/sprite.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/device/ad_network_controller.h"
#include "game/device/ad_provider.h"

namespace kx {

/// Runs callbacks on one thread of its own, each after its delay (seconds of real time).
class AdWorker {
 public:
  AdWorker();
  ~AdWorker();
  AdWorker(const AdWorker&) = delete;
  AdWorker& operator=(const AdWorker&) = delete;
  void After(double seconds, std::function<void()> job);
  /// The id of the worker's thread (tests check callbacks arrive off the main thread).
  std::thread::id threadId() const { return thread_.get_id(); }

 private:
  struct Job {
    std::chrono::steady_clock::time_point due;
    std::function<void()> run;
  };
  void Loop();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job> jobs_;
  bool stop_ = false;
  std::thread thread_;
};

/// The panel's pictures (from scripts/gen_ad_images).
struct LocalAdArt {
  SpritePtr panel, closeButton;
};

/// The full-window "advertisement" panel: counts down, then hands the outcome to `finish`
/// (true: the reward was earned). Its close button ends it early.
class AdPanel : public Component {
 public:
  float secondsLeft = 5;
  float closeEarlyAt = -1;  ///< seconds left at which it closes by itself; -1: never
  Handle<ui::Text> countdownText;
  std::function<void(bool earned)> finish;

  /// The panel's close button.
  void CloseEarly() { End(false); }

 protected:
  void Update() override;

 private:
  void End(bool earned);
  bool ended_ = false;
};

class LocalAdProvider : public AdProvider {
 public:
  /// `settings`: the local behaviour, countdown and load time.
  LocalAdProvider(Engine& engine, const AdSettings& settings, LocalAdArt art);
  ~LocalAdProvider() override;

  void SetiOSAppPauseOnBackground(bool) override {}
  void SetRequestConfiguration(const AdRequestConfiguration& config) override { config_ = config; }
  void Initialize(std::function<void()> onComplete) override;
  std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId, std::shared_ptr<RewardedAdListener> listener) override;

  AdWorker& worker() { return worker_; }
  const AdRequestConfiguration& configuration() const { return config_; }
  /// The panel on screen; null when none shows.
  GameObject* panel() const { return panel_.Get(); }

 private:
  class Ad;
  Engine& engine_;
  AdSettings settings_;
  LocalAdArt art_;
  AdRequestConfiguration config_;
  Handle<GameObject> panel_;
  AdWorker worker_;  // last: joined first, before what its jobs may touch goes
};

/// Builds the panel under a canvas of its own on top of everything.
GameObject* BuildAdPanel(Engine& engine, const LocalAdArt& art, float seconds);

}  // namespace kx
