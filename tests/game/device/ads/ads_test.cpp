// The ads controller over a provider whose callbacks arrive on other threads: not ready yet,
// loaded and shown, failed then retried, closed early, earned twice, late callbacks, and the
// local stand-in provider's panel.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/build.h"
#include "game/career/currency_reward_offer.h"
#include "game/device/ad_network_controller.h"
#include "game/device/local_ad_provider.h"
#include "profile_world.h"

namespace kx::test {
namespace {

/// Runs `f` on a thread of its own and waits for it (a provider's callback thread).
void OnOtherThread(const std::function<void()>& f) { std::thread(f).join(); }

// What was done to one fake ad; outlives the ad (the controller deletes its ads).
struct AdLog {
  // Counts calls made by the controller. The flag destroyed means Destroy was called on the ad,
  // deleted means the object itself has been freed, and a replaced ad needs both.
  int loads = 0, shows = 0;
  bool loaded = false, destroyed = false, deleted = false;
  std::vector<std::string> keywords;
};

// Does nothing on its own: Load and Show are merely noted, and the test plays the provider by
// calling the listener when it wants a result.
struct FakeAd : RewardedAd {
  std::shared_ptr<RewardedAdListener> listener;
  std::shared_ptr<AdLog> log = std::make_shared<AdLog>();
  ~FakeAd() override { log->deleted = true; }
  void Load(const AdRequest& r) override {
    ++log->loads;
    log->keywords = r.keywords;
  }
  void Show() override { ++log->shows; }
  bool IsLoaded() const override { return log->loaded; }
  void Destroy() override { log->destroyed = true; }
};

// Keeps the completion callback instead of calling it, so the test chooses when the provider has
// started and on which thread. The log and listener of an ad share the same index, in order of
// creation.
struct FakeProvider : AdProvider {
  std::function<void()> onComplete;
  AdRequestConfiguration config;
  std::vector<std::shared_ptr<AdLog>> ads;
  // Holding the listeners here keeps them alive after their ads are deleted, which the
  // late-callback checks need.
  std::vector<std::shared_ptr<RewardedAdListener>> listeners;
  bool paused = false;
  void SetiOSAppPauseOnBackground(bool p) override { paused = p; }
  void SetRequestConfiguration(const AdRequestConfiguration& c) override { config = c; }
  void Initialize(std::function<void()> done) override { onComplete = std::move(done); }
  std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string&, std::shared_ptr<RewardedAdListener> l) override {
    auto ad = std::make_unique<FakeAd>();
    ad->listener = l;
    listeners.push_back(l);
    ads.push_back(ad->log);
    return ad;
  }
  // Requires at least one created ad. The reference stays with that ad's listener when newer ads
  // are added, because the vector moves pointers and not the listeners.
  RewardedAdListener& current() { return *listeners.back(); }
};

// A signed-in player, the rewarded-ad offer of the main menu and the controller.
struct AdsBench {
  ProfileWorld w;
  CurrencyRewardTable table;
  RewardedAdManager* offer = nullptr;
  ui::Button* watch = nullptr;
  AdNetworkController* ads = nullptr;
  std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::thread::id> earnedOn;

  explicit AdsBench(AdProvider& provider, AdSettings settings = {}) {
    w.SignIn(std::nullopt);
    // One reward of 40 credits, so the tests can expect an exact sum whatever amount the ad itself
    // reports.
    table.rewards = {{CurrencyType::Credits, 40}};
    Engine& e = *w.engine;
    GameObject* menu = e.CreateObject("Menu");
    offer = menu->AddComponent<RewardedAdManager>();
    offer->database = &table;
    offer->preferences = w.prefs.get();
    watch = e.CreateObject("Watch", menu)->AddComponent<ui::Button>();
    offer->watchAdBtn = watch;
    offer->Init();
    GameObject* root = e.CreateObject("Ads");
    ads = root->AddComponent<AdNetworkController>();
    // The provider and settings must be in place before the frame below, in which the controller
    // starts and uses them.
    ads->provider = &provider;
    ads->settings = settings;
    // Notes the thread of each reward event, which gives both the number of events and proof of
    // where they ran.
    ads->OnUserEarnedRewardEvent.AddListener([this] { earnedOn.push_back(std::this_thread::get_id()); });
    Frame();  // the controller starts
  }
  void Frame() { w.engine->RunFrame(); }
  /// Frames (with a little real time for a worker thread) until `done`, at most `limit`.
  bool FramesUntil(const std::function<bool()>& done, int limit = 2000) {
    // The condition is tested before each frame and once more at the end, so it must be free of
    // side effects. With the default limit this gives up after 2000 frames and at least two
    // seconds of sleep.
    for (int i = 0; i < limit && !done(); ++i) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  int32_t credits() const { return w.current->currentCredits; }
};

TEST(Ads, AWatchRequestBeforeTheProviderHasStartedIsToldToWait) {
  FakeProvider provider;
  AdsBench b(provider);
  EXPECT_TRUE(provider.paused);
  EXPECT_EQ(provider.config.tagForChildDirectedTreatment, -1);
  EXPECT_EQ(provider.config.testDeviceIds, std::vector<std::string>{"SIMULATOR"});
  // The first request gets a different message from the later ones; the counter goes up with each
  // request and reaches 3.
  const char* expected[] = {"Rewarded ad is not ready yet!", "Couldn't load an ad!", "Couldn't load an ad!"};
  for (const char* toast : expected) {
    b.ads->ShowRewardedAd();
    EXPECT_EQ(b.w.toasts.shown.back().text, toast);
  }
  EXPECT_EQ(b.ads->rewardedAdTryCounter, 3);
  // The callback from the other thread creates no ad by itself. The next frame on the main thread
  // picks it up and then creates and loads the first one.
  OnOtherThread(provider.onComplete);
  EXPECT_TRUE(provider.ads.empty()) << "nothing happens off the main thread";
  b.Frame();
  ASSERT_EQ(provider.ads.size(), 1u);
  EXPECT_EQ(provider.ads[0]->loads, 1);
  EXPECT_EQ(provider.ads[0]->keywords, std::vector<std::string>{"football"});
  b.ads->ShowRewardedAd();
  EXPECT_EQ(provider.ads[0]->shows, 1) << "shown whether or not it has finished loading";
  EXPECT_EQ(b.ads->rewardedAdTryCounter, 0);
}

TEST(Ads, AnEarnedAdPaysOnceOnTheMainThreadAndItsCloseLoadsExactlyOneNewAd) {
  FakeProvider provider;
  AdsBench b(provider);
  OnOtherThread(provider.onComplete);
  b.Frame();
  const int32_t credits = b.credits();
  // Two clicks and a direct call ask for the same ad three times, and its close must still lead to
  // a single reload.
  b.watch->onClick.Invoke();
  b.watch->onClick.Invoke();
  b.ads->ShowRewardedAd();  // a second show request on the same ad
  RewardedAdListener& ad = provider.current();
  // The five reports arrive before the next frame, so the controller has to handle them together
  // and in order: the reward first, then the close that replaces the ad.
  OnOtherThread([&] {
    ad.OnAdLoaded();
    ad.OnAdOpening();
    ad.OnUserEarnedReward(10);
    ad.OnUserEarnedReward(10);  // reported twice
    ad.OnAdClosed();
  });
  EXPECT_EQ(b.credits(), credits);
  b.Frame();
  // The sum comes from the offer's table, 40, and not from the 10 reported by the ad, and the
  // repeated report adds nothing.
  EXPECT_EQ(b.credits(), credits + 40);
  ASSERT_EQ(b.earnedOn.size(), 1u);
  EXPECT_EQ(b.earnedOn[0], b.mainThread);
  ASSERT_EQ(provider.ads.size(), 2u) << "one reload however often the ad was asked to show";
  EXPECT_TRUE(provider.ads[0]->destroyed && provider.ads[0]->deleted);
  EXPECT_EQ(provider.ads[1]->loads, 1);
  // This still addresses the first ad's listener. A second ad has taken its place, so the report
  // must not pay again.
  OnOtherThread([&] { ad.OnUserEarnedReward(10); });  // a late report of the replaced ad
  b.Frame();
  EXPECT_EQ(b.credits(), credits + 40);
}

TEST(Ads, AFailedLoadIsRetriedWithAGrowingDelay) {
  FakeProvider provider;
  AdSettings settings;
  settings.firstRetrySeconds = 1;
  settings.maxRetrySeconds = 4;
  AdsBench b(provider, settings);
  OnOtherThread(provider.onComplete);
  b.Frame();
  int failed = 0;
  b.ads->OnAdFailedToLoadEvent.AddListener([&] { ++failed; });
  // The delay doubles after each failure and stops at the maximum: 1, 2, 4, and then 4 again where
  // doubling would give 8.
  const double expectedDelays[] = {1, 2, 4, 4};
  for (double delay : expectedDelays) {
    const size_t ads = provider.ads.size();
    OnOtherThread([&] { provider.current().OnAdFailedToLoad("no fill"); });
    b.Frame();
    // Counts frames at 0.02 s each, so a delay of 1 s is 50 frames. The check comes after 48
    // frames, when no new ad may exist yet, and again after 52, when it must; the margin absorbs
    // rounding.
    const int frames = static_cast<int>(delay / 0.02);
    for (int f = 0; f < frames - 2; ++f) b.Frame();
    EXPECT_EQ(provider.ads.size(), ads) << "not before " << delay << " s";
    for (int f = 0; f < 4; ++f) b.Frame();
    EXPECT_EQ(provider.ads.size(), ads + 1) << "retried after " << delay << " s";
  }
  EXPECT_EQ(failed, 4);
  OnOtherThread([&] { provider.current().OnAdLoaded(); });
  b.Frame();
  // A successful load ends the run of failures, so the next failure waits the first delay again.
  EXPECT_EQ(b.ads->failedLoadsInARow(), 0);
  EXPECT_EQ(b.ads->RetryDelay(1), 1);
}

TEST(Ads, AFailureToShowToastsAndKeepsTheAdAndTheButtonDisabled) {
  FakeProvider provider;
  AdsBench b(provider);
  OnOtherThread(provider.onComplete);
  b.Frame();
  // Makes the offer available before the click, so the check at the end shows that the failure did
  // not withdraw it.
  b.offer->ContinueRewardCheck();
  ASSERT_TRUE(b.offer->isRewardAvailable);
  b.watch->onClick.Invoke();
  OnOtherThread([&] { provider.current().OnAdFailedToShow("broken"); });
  b.Frame();
  EXPECT_EQ(b.w.toasts.Count("Rewarded Ad Video Failed!"), 1u);
  // A failure to show does not bring a new ad; the one already loaded is kept.
  EXPECT_EQ(provider.ads.size(), 1u);
  EXPECT_FALSE(b.watch->interactable);
  EXPECT_TRUE(b.offer->isRewardAvailable) << "the offer stays until the main menu opens again";
}

TEST(Ads, ACallbackAfterTheControllerIsGoneIsDropped) {
  FakeProvider provider;
  // Declared outside the inner block so that the listener outlives the controller, the engine and
  // the player's record.
  std::shared_ptr<RewardedAdListener> listener;
  int32_t credits = 0;
  {
    AdsBench b(provider);
    OnOtherThread(provider.onComplete);
    b.Frame();
    listener = provider.listeners.back();
    credits = b.credits();
    Destroy(b.ads->gameObject());
    b.Frame();
    OnOtherThread([&] { listener->OnUserEarnedReward(10); });
    b.Frame();
    EXPECT_EQ(b.credits(), credits);
  }
  // By now there is no frame left to handle the report, so the listener must drop it without
  // reaching for the destroyed controller.
  OnOtherThread([&] { listener->OnAdClosed(); });  // the whole world is gone too
}

TEST(Ads, TheInboxIsBounded) {
  AdInbox inbox;
  for (size_t i = 0; i < AdInbox::kCapacity; ++i) EXPECT_TRUE(inbox.Post({AdInbox::Kind::Loaded, 1}));
  EXPECT_FALSE(inbox.Post({AdInbox::Kind::Earned, 1}));
  // Take hands over the whole content and leaves room again, so the refusal after Close comes from
  // the closing and not from a full inbox.
  EXPECT_EQ(inbox.Take().size(), AdInbox::kCapacity);
  inbox.Close();
  EXPECT_FALSE(inbox.Post({AdInbox::Kind::Loaded, 1}));
}

// The local stand-in end to end: its worker thread loads, its panel counts down, and the
// outcome follows the setting.
TEST(Ads, TheLocalProvidersPathsFollowItsSetting) {
  struct Case {
    const char* behaviour;
    bool paid;
  } cases[] = {{"earn", true}, {"close_early", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    AdSettings settings;
    settings.localBehaviour = c.behaviour;
    settings.localCountdownSeconds = 1;
    settings.localLoadSeconds = 0;
    ProfileWorld* world = nullptr;
    std::unique_ptr<LocalAdProvider> provider;
    // The local provider needs the bench's engine, while the bench needs a provider to start its
    // controller. The fake fills that place first and, as its completion is never called, creates
    // no ad.
    FakeProvider placeholder;
    AdsBench b(placeholder, settings);
    world = &b.w;
    provider = std::make_unique<LocalAdProvider>(*world->engine, settings, LocalAdArt{});
    b.ads->provider = provider.get();
    // Asked for directly, because the controller was started with the fake and would otherwise
    // wait for its completion.
    b.ads->RequestAndLoadRewardedAd();
    ASSERT_TRUE(b.FramesUntil([&] { return b.ads->IsRewardedAdLoaded(); }));
    b.offer->ContinueRewardCheck();
    const int32_t credits = b.credits();
    b.watch->onClick.Invoke();
    ASSERT_NE(provider->panel(), nullptr);
    EXPECT_NE(ui::FindChild(provider->panel(), "Countdown"), nullptr);
    // Waiting for the panel to go and for the next ad to load covers the close and the reload, so
    // the credits are read after the outcome has been handled.
    ASSERT_TRUE(b.FramesUntil([&] { return provider->panel() == nullptr && b.ads->IsRewardedAdLoaded(); }));
    EXPECT_EQ(b.credits(), c.paid ? credits + 40 : credits);
    EXPECT_EQ(b.watch->interactable, false) << "a reward paid hides the offer; an ad closed early leaves the button disabled";
    b.ads->provider = nullptr;
    Destroy(b.ads->gameObject());
    b.Frame();
  }
}

TEST(Ads, TheLocalProviderCanBeToldToFailEveryLoad) {
  AdSettings settings;
  settings.localBehaviour = "fail_to_load";
  settings.localLoadSeconds = 0;
  // A short first delay lets three failures in a row happen well within the frame limit of
  // FramesUntil.
  settings.firstRetrySeconds = 0.1f;
  FakeProvider placeholder;
  AdsBench b(placeholder, settings);
  LocalAdProvider provider(*b.w.engine, settings, LocalAdArt{});
  b.ads->provider = &provider;
  b.ads->RequestAndLoadRewardedAd();
  ASSERT_TRUE(b.FramesUntil([&] { return b.ads->failedLoadsInARow() >= 3; }));
  EXPECT_FALSE(b.ads->IsRewardedAdLoaded());
  // No ad has loaded, so the request to show must end in the failure message, reported exactly
  // once.
  b.ads->ShowRewardedAd();
  ASSERT_TRUE(b.FramesUntil([&] { return b.w.toasts.Count("Rewarded Ad Video Failed!") == 1; }));
  // This provider is declared after the bench and so is destroyed before it. Clearing the pointer
  // and removing the controller first leaves no controller holding its address.
  b.ads->provider = nullptr;
  Destroy(b.ads->gameObject());
  b.Frame();
}

}  // namespace
}  // namespace kx::test
