#pragma once
// Rewards: authored assets that give the player experience plus one good (credits, diamonds,
// jersey sets, logos, recovery juice, season-pass experience or a training slot). Quests give
// a private copy of their reward, shop tiles a private copy of their good. Rewards never save:
// the caller does (the quest's finish, the shop's purchase).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "game/core/content.h"
#include "game/core/enums.h"
#include "game/core/registries.h"

namespace kx {

/// What quests, the shop and the windows see of a reward.
class IRewardable {
 public:
  virtual ~IRewardable() = default;
  /// Gives the experience, then the good, to the signed-in profile.
  virtual void GiveReward() = 0;
  virtual int32_t GetExpAmount() const = 0;
  /// The good's amount; the number of items for the two bundle kinds.
  virtual int32_t GetRewardAmount() const = 0;
  virtual SpriteAsset* GetSpriteIcon() const = 0;
  virtual RewardType GetRewardType() const = 0;
};

/// The common base asset of the seven kinds.
class QuestReward : public Asset, public IRewardable {
 public:
  RewardType rewardType = RewardType::Credits;  ///< set on the asset; must match the kind
  AssetRef<SpriteAsset> spriteIcon;
  int32_t expAmount = 10;
  int32_t rewardAmount = 10;
  bool isUltimateReward = false;  ///< marks the month's ultimate reward; nothing reads it

  /// Adds expAmount to the profile's experience.
  virtual void GiveAward();
  /// The bundle's asset name for the bundle kinds, else empty.
  virtual std::string GetRewardName() const { return {}; }
  /// The kind's own reward type (what `rewardType` must hold).
  virtual RewardType KindType() const = 0;
  /// A private copy (the quest's and the shop tile's).
  virtual std::unique_ptr<QuestReward> Clone() const = 0;

  int32_t GetExpAmount() const override { return expAmount; }
  int32_t GetRewardAmount() const override { return rewardAmount; }
  SpriteAsset* GetSpriteIcon() const override { return spriteIcon.get(); }
  RewardType GetRewardType() const override { return rewardType; }
};

template <class Kind, RewardType T>
class RewardKind : public QuestReward {
 public:
  RewardKind() { rewardType = T; }
  RewardType KindType() const override { return T; }
  std::unique_ptr<QuestReward> Clone() const override {
    return std::make_unique<Kind>(static_cast<const Kind&>(*this));
  }
};

/// Credits (the credit bank's limit applies); log "Awarded {0} Credits to the Player!".
class CreditReward : public RewardKind<CreditReward, RewardType::Credits> {
 public:
  void GiveReward() override;
};

class DiamondReward : public RewardKind<DiamondReward, RewardType::Diamonds> {
 public:
  void GiveReward() override;
};

/// The jersey sets of a bundle; sets already owned become diamonds (the profile's rule).
class JerseySetReward : public RewardKind<JerseySetReward, RewardType::JerseySet> {
 public:
  AssetRef<StringDatabase> jerseySetBundle;
  void GiveReward() override;
  int32_t GetRewardAmount() const override;
  std::string GetRewardName() const override { return jerseySetBundle.name; }
};

class LogoReward : public RewardKind<LogoReward, RewardType::Logo> {
 public:
  AssetRef<SpriteBundle> bundle;
  void GiveReward() override;
  int32_t GetRewardAmount() const override;
  std::string GetRewardName() const override { return bundle.name; }
};

class RecoveryJuiceReward : public RewardKind<RecoveryJuiceReward, RewardType::RecoveryJuice> {
 public:
  void GiveReward() override;
};

/// Season-pass experience; queues EarnedSeasonalXPEvent so the tiers re-check.
class SeasonXPReward : public RewardKind<SeasonXPReward, RewardType::SeasonChallengeXP> {
 public:
  void GiveReward() override;
};

/// One training slot, whatever rewardAmount says.
class TrainingSlotReward : public RewardKind<TrainingSlotReward, RewardType::TrainingSpace> {
 public:
  void GiveReward() override;
};

}  // namespace kx
