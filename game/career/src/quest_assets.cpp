// Loaders of the quest, goal, reward and quest-list assets, and the career content rules.
#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "game/career/career_assets.h"
#include "game/career/quest_goals.h"
#include "game/career/quest_manager.h"
#include "game/career/shop_item.h"
#include "game/core/asset_enums.h"
#include "game/core/registries.h"

namespace kx {

namespace {

// Tier goals are bought for twice the missing experience in 32-bit diamonds: a threshold
// above this could not be priced.
constexpr int32_t kMaxTierThreshold = 1 << 30;

// Reads the fields that the reward classes have in common. A rewardType that was read has to agree
// with the class being loaded, so an asset cannot announce one kind of reward and pay another.
void ReadRewardBase(AssetReader& r, QuestReward& q) {
  if (ReadEnum(r, "rewardType", q.rewardType) && q.rewardType != q.KindType())
    r.Fail("rewardType", fmt::format("must be {} for a {}", static_cast<int>(q.KindType()), r.file()));
  r.Ref("spriteIcon", q.spriteIcon);
  r.Field("expAmount", q.expAmount);
  r.Field("rewardAmount", q.rewardAmount);
  r.Field("isUltimateReward", q.isUltimateReward);
  // Zero is allowed. A negative diamond amount would act as a charge, because IncrementDiamonds is
  // also the call that takes diamonds away.
  if (q.expAmount < 0) r.Fail("expAmount", "must not be negative");
  if (q.rewardAmount < 0) r.Fail("rewardAmount", "must not be negative");
}

// Builds the loader of one reward class: the common fields first, then the bundle reference that
// the jersey set and logo rewards have in addition.
template <class T>
void RegisterReward(AssetDatabase& db, const char* type) {
  db.Register<T>(type, [](AssetReader& r, T& q) {
    ReadRewardBase(r, q);
    // The branch has to be if constexpr: for the other reward classes it is discarded at compile
    // time, so they need no such member.
    if constexpr (std::is_same_v<T, JerseySetReward>) r.Ref("jerseySetBundle", q.jerseySetBundle);
    if constexpr (std::is_same_v<T, LogoReward>) r.Ref("bundle", q.bundle);
  });
}

// The goal classes share one set of fields, so a single template serves them all. What a goal
// counts is decided by its class, not by its asset.
template <class T>
void RegisterGoal(AssetDatabase& db, const char* type) {
  db.Register<T>(type, [](AssetReader& r, T& g) {
    r.Field("description", g.description);
    r.Field("requiredAmount", g.requiredAmount);
    r.Field("isSkippable", g.isSkippable);
    r.Field("skipCost", g.skipCost);
    r.Field("indexID", g.indexID);
    // A goal that needs 0 would pass the amount test at its first check, before anything was
    // counted.
    if (g.requiredAmount < 1) r.Fail("requiredAmount", "must be at least 1");
    // QuestGoal::Skip passes -skipCost to IncrementDiamonds, so a negative cost would hand out
    // diamonds for skipping.
    if (g.skipCost < 0) r.Fail("skipCost", "must not be negative");
  });
}

}  // namespace

// Ties type names to loaders. A new reward or goal class gets its own line here, with the name its
// assets use; the shop types are registered by the call at the end.
void RegisterQuestAssetTypes(AssetDatabase& db) {
  RegisterReward<CreditReward>(db, "CreditReward");
  RegisterReward<DiamondReward>(db, "DiamondReward");
  RegisterReward<JerseySetReward>(db, "JerseySetReward");
  RegisterReward<LogoReward>(db, "LogoReward");
  RegisterReward<RecoveryJuiceReward>(db, "RecoveryJuiceReward");
  RegisterReward<SeasonXPReward>(db, "SeasonXPReward");
  RegisterReward<TrainingSlotReward>(db, "TrainingSlotReward");

  RegisterGoal<CompletePassGoal>(db, "CompletePassGoal");
  RegisterGoal<FirstDownGoal>(db, "FirstDownGoal");
  RegisterGoal<FourthDownConversionGoal>(db, "FourthDownConversionGoal");
  RegisterGoal<InterceptionsGoal>(db, "InterceptionsGoal");
  RegisterGoal<KickFieldGoalsGoal>(db, "KickFieldGoalsGoal");
  RegisterGoal<MakePlayoffsInSeasonGoal>(db, "MakePlayoffsInSeasonGoal");
  RegisterGoal<NoPuntsInAGameGoal>(db, "NoPuntsInAGameGoal");
  RegisterGoal<NoTurnoversInGameGoal>(db, "NoTurnoversInGameGoal");
  RegisterGoal<PassingTouchdownGoal>(db, "PassingTouchdownGoal");
  RegisterGoal<PassingTouchdownsInGameGoal>(db, "PassingTouchdownsInGameGoal");
  RegisterGoal<PassingYardsInGameGoal>(db, "PassingYardsInGameGoal");
  RegisterGoal<RushingTouchdownGoal>(db, "RushingTouchdownGoal");
  RegisterGoal<RushingTouchdownsInGameGoal>(db, "RushingTouchdownsInGameGoal");
  RegisterGoal<RushingYardsIngameGoal>(db, "RushingYardsIngameGoal");
  RegisterGoal<SeasonXPGoal>(db, "SeasonXPGoal");
  RegisterGoal<TouchdownGoal>(db, "TouchdownGoal");
  RegisterGoal<WinGameGoal>(db, "WinGameGoal");
  RegisterGoal<WinECChampionshipGoal>(db, "WinECChampionshipGoal");

  db.Register<Quest>("Quest", [](AssetReader& r, Quest& q) {
    if (!r.Has("information")) r.Fail("information", "is required");
    r.Object("information", [&q](AssetReader& i) {
      i.Field("name", q.information.name);
      i.Ref("icon", q.information.icon);
      i.Field("description", q.information.description);
      ReadEnum(i, "type", q.information.type);
      i.Ref("questReward", q.information.questReward);
    });
    r.RefOrInlineList("Goals", q.Goals);
    // The first goal has a special part: DailySlotOf takes the completion slot from it and the
    // fast pass takes its threshold. A quest without goals would also count as completed at once
    // in CheckGoals, since all_of is true for an empty range.
    if (q.Goals.empty()) r.Fail("Goals", "a quest needs at least one goal");
  });
  db.Register<QuestList>("QuestList", [](AssetReader& r, QuestList& l) {
    ReadEnum(r, "questTypes", l.questTypes);
    r.RefList("currentQuests", l.currentQuests);
  });
  RegisterShopAssetTypes(db);
}

namespace {

// Checks one quest against the type of the list that holds it. Findings are appended to out and
// the checks go on, so one run can report several problems of the same quest.
void CheckQuest(const Quest& q, QuestType listType, std::vector<AssetError>& out) {
  auto fail = [&](std::string field, std::string message) {
    out.push_back({q.file(), std::move(field), std::move(message)});
  };
  // QuestManager restores progress by the type of the list but records completion by the type of
  // the quest. If the two differed, a completion would be written to one place in the profile and
  // looked for in another.
  if (q.information.type != listType)
    fail("information.type", fmt::format("quest type {} is listed among the quests of type {}",
                                         static_cast<int>(q.information.type), static_cast<int>(listType)));
  if (!q.information.questReward) fail("information.questReward", "a quest needs a reward");
  for (size_t k = 0; k < q.Goals.size(); ++k) {
    const QuestGoal* g = q.Goals[k].get();
    const std::string field = fmt::format("Goals[{}]", k);
    if (!g) {
      fail(field, "empty goal");
      continue;
    }
    if (q.IsTier()) {
      // QuestManager loads the season experience into every goal of a tier list, so a goal that
      // counts something else would be fed the wrong number.
      if (!dynamic_cast<const SeasonXPGoal*>(g))
        fail(field, "a reward-track tier counts season-pass experience (SeasonXPGoal)");
      if (g->requiredAmount > kMaxTierThreshold)
        fail(field + ".requiredAmount",
             fmt::format("a tier threshold above {} cannot be priced for the fast pass", kMaxTierThreshold));
    }
  }
  // DailySlotOf turns an index outside 0 to 2 into slot 0. A daily challenge with index 5 would
  // therefore share its completion time with the one that really uses slot 0.
  if (listType == QuestType::DailyChallenge && q.Goals.front() &&
      (q.Goals.front()->indexID < 0 || q.Goals.front()->indexID > 2))
    fail("Goals[0].indexID", "a daily challenge uses completion slot 0, 1 or 2");
}

}  // namespace

// Goes through the quest lists, then the monthly ultimate rewards, then the shop and currency
// checks, and gathers the findings in one vector. An empty result means that no check found
// anything.
std::vector<AssetError> CheckCareerContent(const AssetDatabase& db) {
  std::vector<AssetError> out;
  std::map<std::string, std::string> listed;  // quest -> list
  for (const char* name : kQuestListAssets) {
    const QuestList* list = db.Get<QuestList>(name);
    if (!list) {
      out.push_back({"(career content)", "", fmt::format("the quest list \"{}\" is missing", name)});
      continue;
    }
    for (size_t i = 0; i < list->currentQuests.size(); ++i) {
      const Quest* q = list->currentQuests[i].get();
      if (!q) {
        out.push_back({list->file(), fmt::format("currentQuests[{}]", i), "empty entry"});
        continue;
      }
      // Saved progress and the profile's records go by quest name, so a name may appear once over
      // all lists. emplace keeps the first entry, which lets the message say where the quest was
      // listed before.
      if (auto [it, fresh] = listed.emplace(q->name(), name); !fresh)
        out.push_back({list->file(), fmt::format("currentQuests[{}]", i),
                       fmt::format("quest \"{}\" is already listed in \"{}\"", q->name(), it->second)});
      CheckQuest(*q, list->questTypes, out);
    }
  }
  if (const UltimateRewardsDB* ur = db.Get<UltimateRewardsDB>("Monthly Ultimate Rewards")) {
    for (size_t m = 0; m < ur->monthlyUltimateRewards.size(); ++m) {
      const Asset* entry = ur->monthlyUltimateRewards[m].get();
      const std::string field = fmt::format("monthlyUltimateRewards[{}]", m);
      const auto* q = dynamic_cast<const Quest*>(entry);
      // An empty month is accepted and passed over. The test has to come before the one for q,
      // because dynamic_cast of a null entry also gives null and the month would be reported as
      // not being a Quest.
      if (!entry) continue;
      if (!q) out.push_back({ur->file(), field, "not a Quest"});
      else CheckQuest(*q, QuestType::ChallengeGoldReward, out);
    }
    // Init uses month 1, which is index 0, when the server time is not available, so this entry
    // cannot stay empty like the others.
    if (ur->monthlyUltimateRewards.empty() || !ur->monthlyUltimateRewards.front())
      out.push_back({ur->file(), "monthlyUltimateRewards[0]", "entry 0 (the fallback month) needs a quest"});
  }
  for (const std::vector<AssetError>& more : {CheckShopContent(db), CheckCurrencyTables(db)})
    out.insert(out.end(), more.begin(), more.end());
  return out;
}

}  // namespace kx
