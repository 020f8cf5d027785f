// The daily gift and the hourly rewarded-ad reward on the injected server clock: offers across
// the reset boundary, the cycle, the stored index and time, the unknown clock, the watch button.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/career/currency_reward_offer.h"
#include "quest_world.h"

namespace kx::test {
namespace {

// Counts the requests and never reports an ad as watched. A test that wants the reward calls
// GiveReward itself.
struct RecordingShower : RewardedAdShower {
  int shows = 0;
  void ShowRewardedAd() override { ++shows; }
};

// A main menu's offer panels around one manager.
template <class M>
struct OfferBench {
  // Declared first so that it is destroyed last: the raw pointers below refer to objects created
  // in this world's engine and own nothing.
  QuestWorld q;
  CurrencyRewardTable table;
  M* manager = nullptr;
  GameObject *offer = nullptr, *none = nullptr, *mark = nullptr;
  ui::Text* amount = nullptr;
  ui::Button* watch = nullptr;

  // Signs in, builds the panels and wires them to the manager, but does not call Init. A test can
  // therefore set the clock and the stored values first and decide itself when the first check
  // runs.
  explicit OfferBench(std::vector<CurrencyReward> rewards) {
    table.rewards = std::move(rewards);
    q.SignInNew();
    Engine& e = *q.w.engine;
    GameObject* menu = e.CreateObject("Menu");
    offer = e.CreateObject("Offer", menu);
    none = e.CreateObject("No Offer", menu);
    mark = e.CreateObject("Notification", menu);
    amount = e.CreateObject("Amount", offer)->AddComponent<ui::Text>();
    watch = e.CreateObject("Watch", offer)->AddComponent<ui::Button>();
    manager = menu->AddComponent<M>();
    manager->database = &table;
    manager->preferences = q.w.prefs.get();
    manager->rewardsPanel = offer;
    manager->noRewardsPanel = none;
    manager->notification = mark;
    manager->currencyAmountText = amount;
    // if constexpr drops this statement for another manager type, which then needs no watchAdBtn
    // member to compile.
    if constexpr (std::is_same_v<M, RewardedAdManager>) manager->watchAdBtn = watch;
  }
  void At(int hour, int minute = 0, int day = 14) {
    // Moves the server clock only; the device clock in localNow stays put. The result of FromParts
    // is dereferenced unchecked, so the arguments must form a real date in July 2026.
    q.w.backend.serverNow = *DateTime::FromParts(2026, 7, day, hour, minute);
  }
  bool Offered() const {
    // All four signs have to agree for an offer. A false result only says that at least one of
    // them differs, so it does not prove that the "No Offer" panel is showing.
    return manager->isRewardAvailable && offer->activeSelf() && mark->activeSelf() && !none->activeSelf();
  }
};

// The middle entry pays another currency and all three amounts differ, so a text or a balance
// shows which entry was used.
const std::vector<CurrencyReward> kThree = {
    {CurrencyType::Credits, 25}, {CurrencyType::Diamonds, 2}, {CurrencyType::Credits, 75}};

// The wait is a full day from the claim and its end is inclusive. After a claim at 20:00 on the
// 14th, 19:59 on the 15th offers nothing and 20:00 does.
TEST(DailyGift, AClaimAt20OffersTheNextGiftFrom20TheNextDay) {
  OfferBench<DailyRewardManager> b(kThree);
  b.At(20);
  b.manager->Init();
  ASSERT_TRUE(b.Offered()) << "a first start offers the first gift at once";
  EXPECT_EQ(b.amount->text, "25");
  const int32_t credits = b.q.profile().currentCredits;
  b.manager->GiveReward();
  EXPECT_EQ(b.q.profile().currentCredits, credits + 25);
  EXPECT_FALSE(b.Offered());
  // A claim stores the index of the next gift, here 1 after entry 0, and the server time of the
  // claim as text.
  EXPECT_EQ(b.q.w.prefs->GetInt("Next_Reward_Index"), 1);
  EXPECT_EQ(b.q.w.prefs->GetString("Last_Reward_SavedTime"), "7/14/2026 8:00:00 PM");
  struct Step {
    int day, hour, minute;
    bool offered;
  } steps[] = {{15, 19, 59, false}, {15, 20, 0, true}};
  for (const Step& s : steps) {
    b.At(s.hour, s.minute, s.day);
    b.manager->ContinueRewardCheck();
    EXPECT_EQ(b.Offered(), s.offered) << s.day << " " << s.hour << ":" << s.minute;
  }
  // This claim pays entry 1, two diamonds. The exact total below also relies on a new account
  // starting with none.
  b.manager->GiveReward();
  b.manager->GiveReward();  // pressed again: the offer is gone, nothing more is paid
  EXPECT_EQ(b.q.profile().currentDiamonds, 2);
}

TEST(DailyGift, EachClaimSchedulesAFreeGiftNotificationADayAheadOnTheDeviceClock) {
  // Keeps the delayed notifications only. The other overrides are empty because the interface
  // requires them.
  struct Recording : NotificationLink {
    std::vector<std::pair<std::string, DateTime>> delayed;
    void SendNotificationNow(const std::string&, const std::string&) override {}
    void SendDelayedNotification(const std::string& title, const std::string& text, DateTime t) override {
      delayed.push_back({title + "|" + text, t});
    }
    void SendExplicitDelayedNotification(const std::string&, const std::string&, DateTime, int32_t) override {}
    void CancelScheduledNotification(int32_t) override {}
  } notes;
  OfferBench<DailyRewardManager> b(kThree);
  SessionLinks::Get().notifications = &notes;
  // The claims lie a day apart because the second one is offered, and so schedules something, only
  // once a full day has passed.
  for (int day : {14, 15}) {
    b.At(20, 0, day);
    b.manager->Init();
    b.manager->GiveReward();
  }
  b.manager->GiveReward();  // nothing offered: nothing scheduled
  // Cleared before the first ASSERT, which leaves the test when it fails. The global link would
  // otherwise keep pointing at the destroyed local notes.
  SessionLinks::Get().notifications = nullptr;
  ASSERT_EQ(notes.delayed.size(), 2u);
  EXPECT_EQ(notes.delayed[0].first, "Free Gift!|Your daily free gift is available now!");
  EXPECT_EQ(notes.delayed[0].second, b.q.w.localNow.AddDays(1));  // the device clock, not the server's
}

// Each day at 9:00 is exactly 24 hours after the last claim, so every Init finds a gift due. With
// three entries the index runs 0, 1, 2, 0, 1, which gives the amounts below.
TEST(DailyGift, GiftsRunThroughTheCycleAndStartOver) {
  OfferBench<DailyRewardManager> b(kThree);
  std::vector<std::string> amounts;
  for (int day = 1; day <= 5; ++day) {
    b.At(9, 0, day);
    b.manager->Init();
    ASSERT_TRUE(b.Offered()) << day;
    amounts.push_back(b.amount->text);
    b.manager->GiveReward();
  }
  EXPECT_EQ(amounts, (std::vector<std::string>{"25", "2", "75", "25", "2"}));
}

// A stored maximum date would never come due, so Init replaces it with the minimum date and offers
// the gift while keeping index 1. An index outside the three entries, such as 9 or -3, becomes 0.
// Without a known clock nothing is decided until a later retry.
TEST(DailyGift, StoredValuesAreMendedAndTheUnknownClockWaits) {
  struct Case {
    const char* name;
    int storedIndex;
    std::string storedTime;
    bool clockKnown;
    bool offered;
    int indexAfterInit;
  } cases[] = {
      {"maximum date reset", 1, DateTime::MaxValue().ToString(), true, true, 1},
      {"index past the table starts over", 9, "", true, true, 0},
      {"negative index", -3, "", true, true, 0},
      {"unknown clock", 0, "", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OfferBench<DailyRewardManager> b(kThree);
    b.q.w.prefs->SetInt("Next_Reward_Index", c.storedIndex);
    if (!c.storedTime.empty()) b.q.w.prefs->SetString("Last_Reward_SavedTime", c.storedTime);
    b.q.w.backend.clockKnown = c.clockKnown;
    // Hidden on purpose before Init: if the unknown clock made Init show this panel, the check
    // further down would notice the change.
    b.none->SetActive(false);
    b.manager->Init();
    EXPECT_EQ(b.Offered(), c.offered);
    EXPECT_EQ(b.manager->nextRewardIndex, c.indexAfterInit);
    if (c.storedTime == DateTime::MaxValue().ToString()) {
      EXPECT_EQ(b.q.w.prefs->GetString("Last_Reward_SavedTime"), DateTime::MinValue().ToString());
    }
    if (!c.clockKnown) {
      EXPECT_FALSE(b.none->activeSelf()) << "both panels are left as they were";
      b.q.w.backend.clockKnown = true;
      // The clock is known again but Init is not repeated, so the manager has to retry by itself
      // within these frames. The loop stops at the first offer.
      for (int f = 0; f < 110 && !b.Offered(); ++f) b.q.w.engine->RunFrame();  // the 2 s restart
      EXPECT_TRUE(b.Offered());
    }
  }
}

// With no entries every index is out of range, so both Init and GiveReward have to cope without
// reading the table.
TEST(DailyGift, AnEmptyTableOffersNothing) {
  OfferBench<DailyRewardManager> b({});
  b.manager->Init();
  EXPECT_FALSE(b.Offered());
  const int32_t credits = b.q.profile().currentCredits;
  b.manager->GiveReward();
  EXPECT_EQ(b.q.profile().currentCredits, credits);
}

TEST(DailyGift, TheCheckRunsEveryFiveMinutesWhileNothingIsOffered) {
  OfferBench<DailyRewardManager> b(kThree);
  b.At(20);
  // At 20:00 on the 14th this claim is 23 hours 59 minutes old, one minute short of a day. Moving
  // the clock to 20:02 makes it due.
  b.q.w.prefs->SetString("Last_Reward_SavedTime", "7/13/2026 8:01:00 PM");
  b.manager->Init();
  EXPECT_FALSE(b.Offered());
  b.At(20, 2);  // the gift is due now; the next check notices it
  // Five minutes expressed in fixed steps, plus five frames of slack. A step of 0.02 s would give
  // 15,000 + 5 frames.
  const int frames = static_cast<int>(300 / b.q.w.engine->time().fixedDeltaTime) + 5;
  for (int f = 0; f < frames && !b.Offered(); ++f) b.q.w.engine->RunFrame();
  EXPECT_TRUE(b.Offered());
}

// The ad reward waits one hour from the last payment, with an inclusive end. Paid at 14:05, it is
// still closed at 15:04 and open at 15:05.
TEST(RewardedAdReward, AnHourAfterARewardTheNextIsOfferedAndThePaymentAlternates) {
  OfferBench<RewardedAdManager> b({{CurrencyType::Credits, 40}, {CurrencyType::Diamonds, 3}});
  RecordingShower shower;
  RewardedAdShower::SetCurrent(&shower);
  b.At(14, 5);
  b.manager->Init();
  ASSERT_TRUE(b.Offered());
  EXPECT_TRUE(b.watch->interactable);
  b.watch->onClick.Invoke();
  b.watch->onClick.Invoke();  // a quick second press asks for no second ad
  EXPECT_EQ(shower.shows, 1);
  EXPECT_FALSE(b.watch->interactable);
  const int32_t credits = b.q.profile().currentCredits;
  // The test plays the part of the finished ad here, since the recording shower reports nothing
  // back.
  b.manager->GiveReward();
  b.manager->GiveReward();  // a second earned report of the same ad pays nothing
  EXPECT_EQ(b.q.profile().currentCredits, credits + 40);
  EXPECT_FALSE(b.Offered());
  b.At(15, 4);
  b.manager->ContinueRewardCheck();
  EXPECT_FALSE(b.Offered());
  b.At(15, 5);
  b.manager->ContinueRewardCheck();
  EXPECT_TRUE(b.Offered());
  EXPECT_EQ(b.amount->text, "3");
  b.manager->GiveReward();
  EXPECT_EQ(b.q.profile().currentDiamonds, 3);
  // The second payment used index 1 of a table with two entries, so the next index wraps to 0.
  EXPECT_EQ(b.q.w.prefs->GetInt("Next_RewardedAd_Index"), 0);
  // The current shower is global and this one is a local, so it is unset before the test ends.
  RewardedAdShower::SetCurrent(nullptr);
}

// If each Init added its own listener, a single press would ask for two ads and shows would be 2.
TEST(RewardedAdReward, RepeatedInitLeavesOneBindingOnTheWatchButton) {
  OfferBench<RewardedAdManager> b({{CurrencyType::Credits, 40}});
  RecordingShower shower;
  RewardedAdShower::SetCurrent(&shower);
  b.manager->Init();
  b.manager->Init();
  b.watch->onClick.Invoke();
  EXPECT_EQ(shower.shows, 1);
  RewardedAdShower::SetCurrent(nullptr);
}

}  // namespace
}  // namespace kx::test
