/*
 * Keeps one rewarded ad requested ahead of time, shows it when asked and passes an earned reward
 * to the reward manager. Provider callbacks become items in a bounded inbox guarded by a mutex;
 * Update empties it and Dispatch turns the items into events and state changes. The end of
 * initialisation starts the first load, a closed ad starts the next one, and a failed load starts
 * a delayed retry. Ad numbers tie items to the current ad, so late callbacks of a replaced ad have
 * no effect.
 */
#include "game/device/ad_network_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/core/session_links.h"
#include "game/core/ui_announcement.h"

namespace kx {

namespace {
constexpr const char* kRetryRoutine = "RetryRewardedAdLoad";

void RedToast(const std::string& message) {
  if (ToastLink* t = SessionLinks::Get().toasts) {
    const AnnouncementColor c = AnnouncementColor::Red();
    t->DisplayAnnouncement(message, c.r, c.g, c.b, c.a);
  }
}
}  // namespace

bool AdInbox::Post(Item item) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Refuses items after Close and while the inbox is full; the caller learns of the loss through
  // the result.
  if (closed_ || items_.size() >= kCapacity) return false;
  items_.push_back(std::move(item));
  return true;
}

std::vector<AdInbox::Item> AdInbox::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Moving the items out lets the caller handle them without holding the mutex. Items posted
  // during that handling wait for the next Take.
  std::vector<Item> out(std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()));
  items_.clear();
  return out;
}

void AdInbox::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The flag stays set, so a callback that still reaches the inbox after shutdown adds nothing.
  closed_ = true;
  items_.clear();
}

// One ad's callbacks, attached once when the ad is made: each is queued for the main thread
// with the ad's number, so a callback of an ad already replaced is recognised and ignored.
class AdNetworkController::Listener : public RewardedAdListener {
 public:
  // The weak pointer means that a listener held by an ad does not keep the inbox alive; once the
  // inbox is gone, callbacks do nothing.
  Listener(std::weak_ptr<AdInbox> inbox, uint64_t ad) : inbox_(std::move(inbox)), ad_(ad) {}
  void OnAdLoaded() override { Post(AdInbox::Kind::Loaded); }
  void OnAdFailedToLoad(const std::string& e) override { Post(AdInbox::Kind::FailedToLoad, e); }
  void OnAdOpening() override { Post(AdInbox::Kind::Opening); }
  void OnAdFailedToShow(const std::string& e) override { Post(AdInbox::Kind::FailedToShow, e); }
  void OnAdClosed() override { Post(AdInbox::Kind::Closed); }
  void OnUserEarnedReward(int) override { Post(AdInbox::Kind::Earned); }

 private:
  void Post(AdInbox::Kind kind, std::string error = {}) {
    if (std::shared_ptr<AdInbox> inbox = inbox_.lock())
      if (!inbox->Post({kind, ad_, std::move(error)})) LogWarning("KX/AdNet: an ad callback was dropped");
  }
  std::weak_ptr<AdInbox> inbox_;
  uint64_t ad_;
};

void AdNetworkController::Awake() {
  RewardedAdShower::SetCurrent(this);
  // The scene binding the game needs: an earned reward is paid.
  OnUserEarnedRewardEvent.AddListener(this, [this] { EarnReward(); });
}

void AdNetworkController::Start() {
  if (!provider) {
    LogWarning("KX/AdNet: no ad provider; rewarded ads are not available");
    return;
  }
  provider->SetiOSAppPauseOnBackground(true);
  AdRequestConfiguration config;
  config.tagForChildDirectedTreatment = -1;
  config.testDeviceIds = settings.testDevices;
  provider->SetRequestConfiguration(config);
  std::weak_ptr<AdInbox> inbox = inbox_;
  // The completion holds the inbox weakly instead of the controller, so it may run after the
  // controller has been destroyed. The first load waits for this item to reach Dispatch.
  provider->Initialize([inbox] {
    if (std::shared_ptr<AdInbox> i = inbox.lock()) i->Post({AdInbox::Kind::Initialized});
  });
}

void AdNetworkController::OnDestroy() {
  // Closing comes first, so callbacks caused by destroying the ad are refused.
  inbox_->Close();
  DestroyRewardedAd();
  // The slot is cleared only if it still points here; another controller may have taken it since
  // Awake.
  if (RewardedAdShower::Current() == this) RewardedAdShower::SetCurrent(nullptr);
}

void AdNetworkController::Update() {
  for (const AdInbox::Item& item : inbox_->Take()) Dispatch(item);
}

AdRequest AdNetworkController::CreateAdRequest() const { return AdRequest{{settings.keyword}}; }

void AdNetworkController::DestroyRewardedAd() {
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd.reset();
}

// Replaces the current ad with a new one and starts its load. The number goes up before the
// listener is made, so the listener carries the new number and items of the old ad fail the check
// in Dispatch. The failure count is left alone, which lets the delay keep growing over repeated
// retries.
void AdNetworkController::RequestAndLoadRewardedAd() {
  if (!provider) return;
  DestroyRewardedAd();
  routines().Stop(kRetryRoutine);
  ++adId_;
  rewardGiven_ = false;
  rewardedAd = provider->CreateRewardedAd(settings.rewardedAdUnitId, std::make_shared<Listener>(inbox_, adId_));
  if (rewardedAd) rewardedAd->Load(CreateAdRequest());
}

double AdNetworkController::RetryDelay(int failures) const {
  // Doubles the delay with each failure up to the maximum. With a first delay of 5 s and a maximum
  // of 60 s, failures 1 to 5 give 5, 10, 20, 40 and 60 s (80 before the cap). A count of 0 is
  // treated like 1.
  const double first = std::max(0.1f, settings.firstRetrySeconds);
  return std::min<double>(settings.maxRetrySeconds, first * std::pow(2.0, std::max(0, failures - 1)));
}

Routine AdNetworkController::RetryLoad(double seconds) {
  co_await WaitSeconds(seconds);
  RequestAndLoadRewardedAd();
}

void AdNetworkController::ShowRewardedAd() {
  // This branch covers a missing ad object, not one that is still loading; for the latter Show is
  // called and the provider reports the outcome. The first try without an ad raises the counter to
  // 1 and says "not ready yet", and further tries say that loading failed, until a Show call
  // resets the counter.
  if (!rewardedAd) {
    ++rewardedAdTryCounter;
    RedToast(rewardedAdTryCounter < 2 ? "Rewarded ad is not ready yet!" : "Couldn't load an ad!");
    return;
  }
  rewardedAd->Show();
  rewardedAdTryCounter = 0;
}

void AdNetworkController::EarnReward() {
  if (RewardedAdManager* m = RewardedAdManager::instance()) m->GiveReward();
}

void AdNetworkController::RewardedAdFailed() { RedToast("Rewarded Ad Video Failed!"); }

void AdNetworkController::Dispatch(const AdInbox::Item& item) {
  // Handled before the number check, because this item belongs to no ad.
  if (item.kind == AdInbox::Kind::Initialized) {
    RequestAndLoadRewardedAd();
    return;
  }
  if (item.ad != adId_ || !rewardedAd) return;  // a callback of an ad already replaced
  switch (item.kind) {
    case AdInbox::Kind::Initialized: break;
    case AdInbox::Kind::Loaded:
      failedLoads_ = 0;
      OnAdLoadedEvent.Invoke();
      break;
    case AdInbox::Kind::FailedToLoad:
      ++failedLoads_;
      LogInfo(fmt::format("KX/AdNet: rewarded ad failed to load ({}); retrying in {} s", item.error, RetryDelay(failedLoads_)));
      OnAdFailedToLoadEvent.Invoke();
      // A waiting retry is stopped before the new one starts, so two retries cannot load ads side
      // by side. The count has already been raised, so the first failure waits the first delay.
      routines().Stop(kRetryRoutine);
      routines().Start(kRetryRoutine, [this, s = RetryDelay(failedLoads_)] { return RetryLoad(s); });
      break;
    case AdInbox::Kind::Opening: OnAdOpeningEvent.Invoke(); break;
    case AdInbox::Kind::FailedToShow:
      OnAdFailedToShowEvent.Invoke();
      RewardedAdFailed();
      break;
    case AdInbox::Kind::Closed:
      OnAdClosedEvent.Invoke();
      RequestAndLoadRewardedAd();  // destroys this ad and loads the next
      break;
    case AdInbox::Kind::Earned:
      // One ad pays at most once. The flag is set before the event runs and cleared when the next
      // ad is requested.
      if (rewardGiven_) {
        LogWarning("KX/AdNet: a second reward of one ad was ignored");
        break;
      }
      rewardGiven_ = true;
      OnUserEarnedRewardEvent.Invoke();
      break;
  }
}

void RegisterAdAssetTypes(AssetDatabase& db) {
  db.Register<AdSettings>("AdSettings", [](AssetReader& r, AdSettings& s) {
    r.Field("rewardedAdUnitId", s.rewardedAdUnitId);
    r.Field("testDevices", s.testDevices);
    r.Field("keyword", s.keyword);
    r.Field("firstRetrySeconds", s.firstRetrySeconds);
    r.Field("maxRetrySeconds", s.maxRetrySeconds);
    r.Field("localBehaviour", s.localBehaviour);
    r.Field("localCountdownSeconds", s.localCountdownSeconds);
    r.Field("localLoadSeconds", s.localLoadSeconds);
    r.Ref("panelImage", s.panelImage);
    r.Ref("closeImage", s.closeImage);
    if (s.localBehaviour != "earn" && s.localBehaviour != "fail_to_load" && s.localBehaviour != "close_early")
      r.Fail("localBehaviour", "one of \"earn\", \"fail_to_load\", \"close_early\"");
    // Written as a negated comparison so that a NaN delay is rejected along with zero and negative
    // ones.
    if (!(s.firstRetrySeconds > 0) || s.maxRetrySeconds < s.firstRetrySeconds)
      r.Fail("firstRetrySeconds", "a positive delay no longer than maxRetrySeconds");
    if (!(s.localCountdownSeconds > 0)) r.Fail("localCountdownSeconds", "must be positive");
    if (s.localLoadSeconds < 0) r.Fail("localLoadSeconds", "must not be negative");
  });
}

}  // namespace kx
