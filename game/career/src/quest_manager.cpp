/*
 * Runs the quests of one list: it records completed and claimed quests in the player's profile and
 * puts that state back once a profile is loaded. The order is Apply for the list, Init to reset
 * the quests and hook up the recording, then OnPlayerProfileLoaded. Init has to come before the
 * restore because Quest::Initialize wipes goal progress and listeners. The managers are also
 * entered in the session's activeQuestManagers, which holds plain pointers to them.
 */
#include "game/career/quest_manager.h"

#include <algorithm>

#include "engine/assets/asset_database.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/log.h"
#include "game/core/save_load.h"
#include "career_support.h"

namespace kx {

namespace {
constexpr int32_t kDailySlots = 3;

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}
}  // namespace

// The slot is the indexID of the first goal. A missing goal or an index out of range falls to slot
// 0: index 2 gives 2, index 3 gives 0.
int32_t DailySlotOf(const Quest& quest) {
  if (quest.Goals.empty() || !quest.Goals.front()) return 0;
  const int32_t slot = quest.Goals.front()->indexID;
  return slot >= 0 && slot < kDailySlots ? slot : 0;
}

// Takes plain pointers, so the quests have to stay alive as long as the manager uses them. Empty
// references are dropped here, which lets the loops over currentQuests go without a null test.
void QuestManager::Apply(const QuestList& list) {
  questTypes = list.questTypes;
  currentQuests.clear();
  for (const AssetRef<Quest>& q : list.currentQuests)
    if (q) currentQuests.push_back(q.get());
}

Quest* QuestManager::Find(std::string_view name) const {
  for (Quest* q : currentQuests)
    if (q->name() == name) return q;
  return nullptr;
}

void QuestManager::Init() {
  // Only the manager of the gold reward list takes in the ultimate quest of the month.
  if (questTypes == QuestType::ChallengeGoldReward) {
    SessionManager* hub = SessionManager::instance();
    if (hub && hub->ur_db) {
      DateTime now;
      // Without a server time the month falls back to January. Months count from 1 and rewards
      // from 0, so March asks for index 2.
      const int32_t month = career::ServerNow(now) ? now.Month() : 1;
      auto* ultimate = dynamic_cast<Quest*>(hub->ur_db->GetReward(month - 1));
      // A second start-up in one run (another sign-in) keeps the one ultimate quest.
      if (ultimate && std::find(currentQuests.begin(), currentQuests.end(), ultimate) == currentQuests.end())
        currentQuests.push_back(ultimate);
    }
  }
  for (Quest* quest : currentQuests) {
    // Initialize clears the quest's signals, so the two Add calls have to follow it. As the
    // signals are one-shot, each hook records at most one event until the next Init.
    quest->Initialize();
    // The quests outlive a manager destroyed with its object: a gone manager is skipped.
    quest->QuestCompleted.Add([self = Handle<QuestManager>(this)](Quest& q) {
      if (QuestManager* m = self.Get()) m->OnQuestCompleted(q);
    });
    quest->QuestFinished.Add([self = Handle<QuestManager>(this)](Quest& q) {
      if (QuestManager* m = self.Get()) m->OnQuestFinished(q);
    });
  }
}

// Picks the profile record by the quest's own type; free and gold rewards go into the same list.
// Without a profile nothing is recorded.
void QuestManager::OnQuestCompleted(Quest& quest) {
  PlayerProfile* profile = career::CurrentProfile();
  if (!profile) return;
  switch (quest.type()) {
    case QuestType::MonthlyChallenge: profile->AddCompletedSeasonChallenge(quest.name()); break;
    case QuestType::Achievement: profile->AddCompletedAchievement(quest.name()); break;
    case QuestType::DailyChallenge:
      // Written as local time because RestoreDaily compares it with the local day.
      profile->SetDailyChallengeCompletionTime(DailySlotOf(quest), career::LocalNow().ToString());
      break;
    case QuestType::ChallengeFreeReward:
    case QuestType::ChallengeGoldReward: profile->AddCompletedSeasonalReward(quest.name()); break;
  }
}

void QuestManager::OnQuestFinished(Quest& quest) {
  PlayerProfile* profile = career::CurrentProfile();
  if (!profile) return;
  switch (quest.type()) {
    case QuestType::ChallengeFreeReward:
    case QuestType::ChallengeGoldReward: profile->AddFinishedSeasonReward(quest.name()); break;
    case QuestType::Achievement: profile->AddFinishedAchievement(quest.name()); break;
    // Nothing to add for challenges: CheckGoals announces their completion before it pays them, so
    // OnQuestCompleted has already made the entry.
    case QuestType::MonthlyChallenge:
    case QuestType::DailyChallenge: break;
  }
}

void QuestManager::RestoreDaily(PlayerProfile& profile) {
  const DateTime today = career::LocalNow();
  for (Quest* quest : currentQuests) {
    const int32_t slot = DailySlotOf(*quest);
    const std::string text = profile.GetDailyChallengeCompletionTime(slot);
    // An empty text marks a free slot, which is also what the clearing below leaves behind.
    if (text.empty()) continue;
    std::optional<DateTime> done = DateTime::Parse(text);
    if (done && done->IsMin()) continue;  // a new record: never completed
    // Completed on the same day of the month counts as done today; anything else (another
    // day, or text that is no date) frees the slot.
    if (done && done->Day() == today.Day()) {
      // Finished and not merely completed, because a daily challenge is paid at its completion and
      // has nothing left to claim.
      quest->ForceFinished();
    } else {
      if (!done) LogWarning("KX: unreadable daily challenge completion time \"" + text + "\" cleared");
      profile.SetDailyChallengeCompletionTime(slot, "");
    }
  }
}

// Works in two passes: the name lists of the profile first, the goal amounts second. The first
// pass marks goals as completed and drops their listeners, so the amounts loaded afterwards cannot
// complete, record or pay the same quest again.
void QuestManager::OnPlayerProfileLoaded() {
  PlayerProfile* profile = career::CurrentProfile();
  if (!profile) return;
  if (questTypes == QuestType::DailyChallenge) {
    RestoreDaily(*profile);
    return;
  }
  // Both pointers start at an empty list, so the lookups below also work for monthly challenges,
  // which set no finished list.
  static const std::vector<std::string> kNone;
  const std::vector<std::string>* completed = &kNone;
  const std::vector<std::string>* finished = &kNone;
  const bool tiers = questTypes == QuestType::ChallengeFreeReward || questTypes == QuestType::ChallengeGoldReward;
  if (questTypes == QuestType::MonthlyChallenge) {
    completed = &profile->completedSeasonChallenges;
  } else if (tiers) {
    completed = &profile->completedSeasonRewards;
    finished = &profile->finishedSeasonRewards;
  } else {
    completed = &profile->completedAchievements;
    finished = &profile->finishedAchievements;
  }
  for (Quest* quest : currentQuests) {
    // The completed list is asked first, so a name found there counts as waiting for its claim,
    // whatever the finished list holds.
    if (Contains(*completed, quest->name())) {
      if (questTypes == QuestType::MonthlyChallenge) quest->ForceFinished();  // its reward came with its completion
      else quest->ForceComplete();                                            // waiting for its claim
    } else if (Contains(*finished, quest->name())) {
      quest->ForceFinished();
    }
  }
  if (tiers) {
    // Tiers take their progress from the season experience and not from saved goal amounts. With
    // 500 points a goal of 400 completes now, while a goal of 600 shows 500.
    for (Quest* quest : currentQuests)
      for (AssetRef<QuestGoal>& g : quest->Goals)
        if (g) g->LoadProgressNew(profile->monthlyChallengeExperiencePoints);
  } else if (GameSave* record = profile->storage().records().current.get()) {
    for (Quest* quest : currentQuests) {
      // Completed quests keep the state from the first pass; saved amounts are for open quests,
      // which are matched by name.
      if (quest->Completed) continue;
      for (const QuestData& entry : record->qD)
        if (entry.n == quest->name() && !entry.qgd.empty()) quest->RestoreGoalAmounts(entry.qgd);
    }
  }
  if (questTypes == QuestType::MonthlyChallenge) profile->SetSeasonInitialized();
}

// Tiers are rebuilt from the season experience and daily challenges from their completion times,
// so neither is saved here. Completed quests are left out because the profile's name lists cover
// them. Entries are appended, so several managers can fill the same list.
void QuestManager::SaveQuests(std::vector<QuestData>& qD) {
  if (questTypes != QuestType::MonthlyChallenge && questTypes != QuestType::Achievement) return;
  for (Quest* quest : currentQuests)
    if (!quest->Completed) qD.push_back({quest->name(), quest->SaveQuestGoalData()});
}

void QuestManager::Start() {
  SessionManager* hub = SessionManager::instance();
  // BuildQuestManagers may have entered this manager already; the search keeps it from being
  // listed twice.
  if (hub && std::find(hub->activeQuestManagers.begin(), hub->activeQuestManagers.end(), this) ==
                 hub->activeQuestManagers.end())
    hub->activeQuestManagers.push_back(this);
}

void QuestManager::OnDestroy() {
  // The session list holds a plain pointer, which would dangle if it stayed there after the
  // manager is gone.
  if (SessionManager* hub = SessionManager::instance()) std::erase(hub->activeQuestManagers, this);
}

void QuestManager::ClearQuestsProgress() {
  for (Quest* quest : currentQuests) quest->ClearQuestProgress();
}

// Empties only the scene-specific signals. The hooks that record into the profile sit on the other
// two signals and stay in place.
void QuestManager::RemoveSceneSpecificListeners() {
  for (Quest* quest : currentQuests) {
    quest->QuestCompletedSceneSpecific.Clear();
    quest->QuestFinishedSceneSpecific.Clear();
  }
}

// A missing list is logged and skipped, so the result can be shorter than kQuestListAssets and a
// position in one need not match the other.
std::vector<QuestManager*> BuildQuestManagers(GameObject& object, const AssetDatabase& db, SessionManager* hub) {
  std::vector<QuestManager*> managers;
  for (const char* name : kQuestListAssets) {
    const QuestList* list = db.Get<QuestList>(name);
    if (!list) {
      LogError(std::string("KX: quest list \"") + name + "\" is missing");
      continue;
    }
    auto* manager = object.AddComponent<QuestManager>();
    // The list is applied before the manager is entered in the session, so it already has its type
    // and quests when others find it there.
    manager->Apply(*list);
    managers.push_back(manager);
    if (hub) hub->activeQuestManagers.push_back(manager);
  }
  return managers;
}

}  // namespace kx
