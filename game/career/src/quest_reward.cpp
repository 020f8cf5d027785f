/*
 * Pays quest rewards into the current player's profile. Each GiveReward first calls GiveAward for
 * the experience that comes with a reward, then adds its own kind and shows an effect or a
 * message. Profile, effects and event bus are tested one by one, so a missing one skips its own
 * part and the rest still runs. Nothing is saved here: Quest::GiveRewards goes on to FinishQuest,
 * which saves after the payout.
 */
#include "game/career/quest_reward.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/core/event_manager.h"
#include "game/core/game_events.h"
#include "career_support.h"

namespace kx {

using career::CurrentProfile;
using career::Effects;
using career::Toast;

// Adds the player's general experience; the season experience is a separate amount that
// SeasonXPReward pays.
void QuestReward::GiveAward() {
  if (PlayerProfile* p = CurrentProfile()) p->AddExperience(expAmount);
}

void CreditReward::GiveReward() {
  GiveAward();
  if (PlayerProfile* p = CurrentProfile()) p->IncrementCredits(rewardAmount);
  if (EffectsLink* fx = Effects()) fx->PlayCreditRewardEffect();
  LogInfo(fmt::format("Awarded {} Credits to the Player!", rewardAmount));
}

void DiamondReward::GiveReward() {
  GiveAward();
  if (PlayerProfile* p = CurrentProfile()) p->IncrementDiamonds(rewardAmount);
  if (EffectsLink* fx = Effects()) fx->PlayDiamondRewardEffect();
  LogInfo(fmt::format("Awarded {} Diamonds to the Player!", rewardAmount));
}

// The amount is the number of items in the bundle, not the rewardAmount field, and 0 without a
// bundle.
int32_t JerseySetReward::GetRewardAmount() const { return jerseySetBundle ? jerseySetBundle->GetItemCount() : 0; }

void JerseySetReward::GiveReward() {
  GiveAward();
  if (PlayerProfile* p = CurrentProfile()) p->AddNewJerseySetBundle(GetRewardName());
  Toast("Congrats! New jersey sets have been added to the Team Manager!", AnnouncementColor::Yellow());
  LogInfo(fmt::format("Awarded {} Jersey Set to the Player!", GetRewardAmount()));
}

// Counted from the bundle in the same way as for jersey sets.
int32_t LogoReward::GetRewardAmount() const { return bundle ? bundle->GetItemCount() : 0; }

void LogoReward::GiveReward() {
  GiveAward();
  if (PlayerProfile* p = CurrentProfile()) p->AddNewLogoBundle(GetRewardName());
  Toast("Congrats! New logos have been added to the Team Manager!", AnnouncementColor::Yellow());
}

void RecoveryJuiceReward::GiveReward() {
  GiveAward();
  if (PlayerProfile* p = CurrentProfile()) p->IncrementRecoveryJuiceCount(rewardAmount);
  if (EffectsLink* fx = Effects()) fx->PlayRecoveryJuiceRewardEffect();
  Toast("Congrats! Recovery Juice have been added to your inventory!", AnnouncementColor::Yellow());
  LogInfo(fmt::format("Awarded {} Recovery Juice to the Player!", rewardAmount));
}

void SeasonXPReward::GiveReward() {
  GiveAward();
  if (PlayerProfile* p = CurrentProfile()) p->AddSeasonExperience(rewardAmount);
  // Queued after the experience is added, because SeasonXPGoal::Count reads the total from the
  // profile and not from the event. The other way round, a goal could see the old total.
  if (EventManager* bus = EventManager::Instance()) bus->QueueEvent(EarnedSeasonalXPEvent());
  if (EffectsLink* fx = Effects()) fx->PlayExpRewardEffect();
}

void TrainingSlotReward::GiveReward() {
  GiveAward();
  if (PlayerProfile* p = CurrentProfile()) p->IncrementTrainingSlotCount();
  Toast("Congrats! Training Space has been increased!", AnnouncementColor::Yellow());
  LogInfo(fmt::format("Awarded {} Training slot to the Player!", rewardAmount));
}

}  // namespace kx
