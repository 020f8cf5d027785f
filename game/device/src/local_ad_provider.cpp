/*
 * Plays rewarded ads locally: a load is a timed wait, and a show is a countdown panel built in the
 * engine. AdWorker runs timed jobs on one thread, and the listener is called from those jobs
 * rather than from inside Load or Show. When a panel ends, its finish callback posts the outcome
 * to the worker. Jobs share the ad's state and check its alive flag first, so an ad destroyed in
 * the meantime stays silent.
 */
#include "game/device/local_ad_provider.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/ui/build.h"

namespace kx {

AdWorker::AdWorker() : thread_([this] { Loop(); }) {}

AdWorker::~AdWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that the loop cannot miss it between its check and its wait. Jobs
    // still queued are discarded, while a running one ends before join returns.
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void AdWorker::After(double seconds, std::function<void()> job) {
  // Negative delays count as zero, and the steady clock keeps changes of the system time from
  // moving a job.
  const auto due = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(std::max(0.0, seconds)));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({due, std::move(job)});
  }
  wake_.notify_all();
}

// Runs the earliest job once it is due, and looks at the list afresh after each wake. If the loop
// sleeps towards a job due in 5 s and one with no delay is added, the notification wakes it and
// the new job runs first.
void AdWorker::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (jobs_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) { return a.due < b.due; });
    if (next->due > std::chrono::steady_clock::now()) {
      wake_.wait_until(lock, next->due);
      continue;
    }
    // The job is taken out of the list before unlocking, and it runs unlocked because it may
    // itself call After, which needs the mutex and can move the list's elements.
    std::function<void()> run = std::move(next->run);
    jobs_.erase(next);
    lock.unlock();
    run();
    lock.lock();
  }
}

void AdPanel::Update() {
  if (ended_) return;
  secondsLeft -= engine().time().deltaTime;
  // Rounds up, so 2.3 s left reads as 3 and the text reaches 0 only when the time is up.
  if (ui::Text* t = countdownText.Get())
    t->text = fmt::format("Reward in {}", std::max(0, static_cast<int>(std::ceil(secondsLeft))));
  // A negative closeEarlyAt turns the early close off. That check comes first, so an early close
  // ends without a reward.
  if (closeEarlyAt >= 0 && secondsLeft <= closeEarlyAt) End(false);
  else if (secondsLeft <= 0) End(true);
}

void AdPanel::End(bool earned) {
  // Lets finish run once even if the panel is asked to end again before it is destroyed.
  if (ended_) return;
  ended_ = true;
  if (finish) finish(earned);
  Destroy(gameObject());
}

// One rewarded ad of the stand-in. Its state is shared with the worker's jobs, which skip an
// ad destroyed meanwhile.
class LocalAdProvider::Ad : public RewardedAd {
 public:
  struct State {
    std::shared_ptr<RewardedAdListener> listener;
    std::atomic<bool> loaded{false};
    std::atomic<bool> alive{true};
  };
  Ad(LocalAdProvider& provider, std::shared_ptr<RewardedAdListener> listener)
      : provider_(provider), state_(std::make_shared<State>()) {
    state_->listener = std::move(listener);
  }
  ~Ad() override { Destroy(); }

  void Load(const AdRequest&) override {
    // The setting is read now and copied into the job, so the worker thread does not read the
    // provider's settings.
    const bool fail = provider_.settings_.localBehaviour == "fail_to_load";
    provider_.worker_.After(provider_.settings_.localLoadSeconds, [s = state_, fail] {
      if (!s->alive) return;
      if (fail) {
        s->listener->OnAdFailedToLoad("no ad to show (local setting)");
        return;
      }
      s->loaded = true;
      s->listener->OnAdLoaded();
    });
  }

  void Show() override {
    // Needs a loaded ad and no other panel on screen. The refusal also goes through the worker, so
    // the listener hears of it after the show attempt, like other outcomes.
    if (!state_->loaded || provider_.panel()) {
      provider_.worker_.After(0, [s = state_] {
        if (s->alive) s->listener->OnAdFailedToShow(s->loaded ? "an ad already shows" : "the ad has not loaded");
      });
      return;
    }
    state_->loaded = false;  // one show per load
    GameObject* panel = BuildAdPanel(provider_.engine_, provider_.art_, provider_.settings_.localCountdownSeconds);
    if (!panel) return;
    panel_ = panel;
    provider_.panel_ = panel;
    auto* ad = panel->GetComponentInChildren<AdPanel>(true);
    // With a countdown of 10 s the panel closes itself at 5 s left, without a reward.
    if (provider_.settings_.localBehaviour == "close_early") ad->closeEarlyAt = ad->secondsLeft / 2;
    ad->finish = [this, s = state_](bool earned) {
      provider_.worker_.After(0, [s, earned] {
        if (!s->alive) return;
        // The reward is reported before the close: the controller replaces the ad when it handles
        // the close, and a reward arriving after that would be dropped as belonging to an old ad.
        if (earned) s->listener->OnUserEarnedReward(10);
        s->listener->OnAdClosed();
      });
    };
    provider_.worker_.After(0, [s = state_] {
      if (s->alive) s->listener->OnAdOpening();
    });
  }

  bool IsLoaded() const override { return state_->loaded; }

  void Destroy() override {
    state_->alive = false;
    if (GameObject* p = panel_.Get()) {
      // The finish callback points back to this ad, so it is detached before the ad goes away.
      if (auto* ad = p->GetComponentInChildren<AdPanel>(true)) ad->finish = nullptr;
      kx::Destroy(p);
    }
  }

 private:
  LocalAdProvider& provider_;
  std::shared_ptr<State> state_;
  Handle<GameObject> panel_;
};

LocalAdProvider::LocalAdProvider(Engine& engine, const AdSettings& settings, LocalAdArt art)
    : engine_(engine), settings_(settings), art_(std::move(art)) {}

LocalAdProvider::~LocalAdProvider() = default;

void LocalAdProvider::Initialize(std::function<void()> onComplete) { worker_.After(0, std::move(onComplete)); }

std::unique_ptr<RewardedAd> LocalAdProvider::CreateRewardedAd(const std::string&, std::shared_ptr<RewardedAdListener> listener) {
  return std::make_unique<Ad>(*this, std::move(listener));
}

GameObject* BuildAdPanel(Engine& engine, const LocalAdArt& art, float seconds) {
  ui::Canvas* canvas = ui::CreateCanvas(engine, "Advertisement", {1920, 1080}, 1000);
  GameObject* root = canvas->gameObject();
  auto* back = ui::AddNode<ui::Image>(root, "Panel");
  back->rectTransform()->Stretch();
  back->sprite = art.panel;
  // White leaves the picture's own colours unchanged; without a picture a dark fill is used.
  back->color = art.panel ? Color::White() : Color{0.06f, 0.08f, 0.17f, 1};
  auto* title = ui::AddNode<ui::Text>(back->gameObject(), "Title");
  title->rectTransform()->Place({0.5f, 0.62f}, {0, 0}, {1400, 160});
  title->text = "ADVERTISEMENT";
  title->fontSize = 120;
  auto* count = ui::AddNode<ui::Text>(back->gameObject(), "Countdown");
  count->rectTransform()->Place({0.5f, 0.42f}, {0, 0}, {1000, 100});
  count->fontSize = 64;
  auto* close = ui::AddNode<ui::Image>(back->gameObject(), "Close");
  close->rectTransform()->Place({1, 1}, {-90, -90}, {120, 120});
  close->sprite = art.closeButton;
  auto* closeButton = close->gameObject()->AddComponent<ui::Button>();
  closeButton->targetGraphic = close;
  // Placed on the canvas root, so that ending the panel destroys the whole canvas and not just a
  // part of it.
  auto* panel = root->AddComponent<AdPanel>();
  panel->secondsLeft = seconds;
  panel->countdownText = count;
  // Uses the same rounding as AdPanel::Update, so the text is right before the first update.
  count->text = fmt::format("Reward in {}", static_cast<int>(std::ceil(seconds)));
  closeButton->onClick.AddListener(panel, [panel] { panel->CloseEarly(); });
  return root;
}

}  // namespace kx
