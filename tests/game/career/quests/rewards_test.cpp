// The seven reward kinds: experience first, then each kind's good, effect, toast and log line.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/career/quest_reward.h"
#include "quest_world.h"

namespace kx::test {
namespace {

// Hands out rewards of each kind in a signed-in world and compares the profile with a snapshot
// taken just before. A table row supplies the reward, a check of its own good and the toast and
// log line it should leave, while the shared loop checks the experience. Because checks compare
// differences with the snapshot, the default profile's starting totals don't matter. The snapshot
// has to be taken after the sign-in and before GiveReward. The later tests cover the count and
// name a reward reports and the effects it plays.
struct Before {
  int32_t exp, credits, diamonds, juice, slots, seasonExp;
  size_t jerseys, logos;
  explicit Before(const PlayerProfile& p)
      : exp(p.experiencePoints),
        credits(p.currentCredits),
        diamonds(p.currentDiamonds),
        juice(p.recoveryJuiceCount),
        slots(p.trainingSlots),
        seasonExp(p.monthlyChallengeExperiencePoints),
        jerseys(p.allOwnedJerseySets.size()),
        logos(p.allOwnedLogos.size()) {}
};

// Serves the kinds whose good is a plain number. The experience stays unset here because the loop
// gives every row the same 25; bundle kinds build their reward in the row instead.
template <class R>
std::unique_ptr<QuestReward> Amount(int32_t amount) {
  auto r = std::make_unique<R>();
  r->rewardAmount = amount;
  return r;
}

TEST(Rewards, EachKindGivesItsExperienceAndItsGood) {
  struct Case {
    const char* name;
    // Takes the world because the bundle kinds look up their assets in it.
    std::function<std::unique_ptr<QuestReward>(ProfileWorld&)> make;
    std::function<void(const PlayerProfile&, const Before&)> check;
    const char* toast;  // nullptr: none
    const char* log;    // nullptr: none
  };
  const Case cases[] = {
      {"credits", [](ProfileWorld&) { return Amount<CreditReward>(100); },
       [](const PlayerProfile& p, const Before& b) { EXPECT_EQ(p.currentCredits, b.credits + 100); }, nullptr,
       "Awarded 100 Credits to the Player!"},
      {"diamonds", [](ProfileWorld&) { return Amount<DiamondReward>(100); },
       [](const PlayerProfile& p, const Before& b) { EXPECT_EQ(p.currentDiamonds, b.diamonds + 100); }, nullptr,
       "Awarded 100 Diamonds to the Player!"},
      {"jersey sets",
       [](ProfileWorld& w) {
         auto r = std::make_unique<JerseySetReward>();
         r->jerseySetBundle = w.Get<StringDatabase>("j_pack");
         return r;
       },
       [](const PlayerProfile& p, const Before& b) {
         // The bundle lists four names, but the collection grows by two: js_red is paid out as 50
         // diamonds and one name is unknown. The log line still reports all 4.
         EXPECT_EQ(p.allOwnedJerseySets.size(), b.jerseys + 2);  // js_red already owned: diamonds
         EXPECT_EQ(p.currentDiamonds, b.diamonds + 50);
       },
       "Congrats! New jersey sets have been added to the Team Manager!", "Awarded 4 Jersey Set to the Player!"},
      {"logos",
       [](ProfileWorld& w) {
         auto r = std::make_unique<LogoReward>();
         r->bundle = w.Get<SpriteBundle>("l_pack");
         return r;
       },
       [](const PlayerProfile& p, const Before& b) { EXPECT_EQ(p.allOwnedLogos.size(), b.logos + 1); },
       "Congrats! New logos have been added to the Team Manager!", nullptr},
      {"recovery juice", [](ProfileWorld&) { return Amount<RecoveryJuiceReward>(3); },
       [](const PlayerProfile& p, const Before& b) { EXPECT_EQ(p.recoveryJuiceCount, b.juice + 3); },
       "Congrats! Recovery Juice have been added to your inventory!", "Awarded 3 Recovery Juice to the Player!"},
      {"season xp", [](ProfileWorld&) { return Amount<SeasonXPReward>(100); },
       [](const PlayerProfile& p, const Before& b) { EXPECT_EQ(p.monthlyChallengeExperiencePoints, b.seasonExp + 100); },
       nullptr, nullptr},
      {"training slot", [](ProfileWorld&) { return Amount<TrainingSlotReward>(3); },
       [](const PlayerProfile& p, const Before& b) {
         EXPECT_EQ(p.trainingSlots, b.slots + 1) << "one slot, whatever the amount";
       },
       "Congrats! Training Space has been increased!", "Awarded 3 Training slot to the Player!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world per row keeps balances and toasts from carrying over, which the exact toast
    // count below relies on.
    QuestWorld q;
    q.SignInNew();
    std::unique_ptr<QuestReward> r = c.make(q.w);
    r->expAmount = 25;
    const Before before(q.profile());
    // Must exist before GiveReward, or the line it writes would be missed.
    LogCapture log;
    r->GiveReward();
    EXPECT_EQ(q.profile().experiencePoints, before.exp + 25);
    c.check(q.profile(), before);
    if (c.toast) {
      EXPECT_EQ(q.w.toasts.Count(c.toast), 1u);
    }
    if (c.log) {
      EXPECT_TRUE(log.Contains(c.log)) << c.log;
    }
    EXPECT_EQ(r->GetRewardType(), r->KindType());
  }
}

TEST(Rewards, BundleKindsCountTheirItemsAndNameTheirBundle) {
  QuestWorld q;
  LogoReward logos;
  // A decoy: the bundle's two logos decide the count, so 99 must not show up.
  logos.rewardAmount = 99;
  logos.bundle = q.w.Get<SpriteBundle>("l_pack");
  EXPECT_EQ(logos.GetRewardAmount(), 2);
  EXPECT_EQ(logos.GetRewardName(), "l_pack");
  JerseySetReward sets;
  sets.jerseySetBundle = q.w.Get<StringDatabase>("j_pack");
  EXPECT_EQ(sets.GetRewardAmount(), 4);
  EXPECT_EQ(CreditReward().GetRewardName(), "");
}

TEST(Rewards, EffectsPlayForTheirKinds) {
  QuestWorld q;
  q.SignInNew();
  CreditReward().GiveReward();
  DiamondReward().GiveReward();
  RecoveryJuiceReward().GiveReward();
  SeasonXPReward().GiveReward();
  // All four rewards share one world, so a kind that also played another's effect would push that
  // counter to 2 and fail here.
  EXPECT_EQ(q.w.effects.creditEffects, 1);
  EXPECT_EQ(q.w.effects.diamondEffects, 1);
  EXPECT_EQ(q.w.effects.juiceEffects, 1);
  EXPECT_EQ(q.w.effects.expEffects, 1);
}

}  // namespace
}  // namespace kx::test
