#pragma once
// One quest manager per quest type: wires its quests at start-up, records completion and
// finishing in the profile's quest lists, saves open goal progress into the record's `qD`
// and restores everything once the profile has loaded. Its quests are authored as a
// "QuestList" asset.
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/object.h"
#include "game/career/quest.h"
#include "game/core/session_links.h"

namespace kx {

class AssetDatabase;
class GameObject;
class SessionManager;

/// The authored quests of one manager (asset type "QuestList").
class QuestList : public Asset {
 public:
  QuestType questTypes = QuestType::MonthlyChallenge;
  std::vector<AssetRef<Quest>> currentQuests;
};

/// Asset names of the five quest lists, in the order the session hub drives them.
inline constexpr const char* kQuestListAssets[] = {"Monthly Challenges", "Challenge Free Rewards", "Achievements",
                                                   "Daily Challenges", "Challenge Gold Rewards"};

class QuestManager : public Component, public QuestManagerLink {
 public:
  QuestType questTypes = QuestType::MonthlyChallenge;
  std::vector<Quest*> currentQuests;

  /// Takes the type and quests of `list`.
  void Apply(const QuestList& list);
  /// Start-up wiring: the gold track appends the month's ultimate-reward quest (once per
  /// run), then every quest is initialised and this manager listens to its completion and
  /// finishing.
  void Init() override;
  /// Restores completion, finishing and progress from the profile (after its load).
  void OnPlayerProfileLoaded() override;
  /// Monthly and achievement managers append their open quests' progress to `qD`.
  void SaveQuests(std::vector<QuestData>& qD) override;
  void ClearQuestsProgress() override;
  void RemoveSceneSpecificListeners() override;
  void OnQuestCompleted(Quest& quest);
  void OnQuestFinished(Quest& quest);
  /// The quest of this manager named `name`; null when none.
  Quest* Find(std::string_view name) const;

 protected:
  /// Joins the session hub's list when it is not in it yet.
  void Start() override;
  /// Leaves the session hub's list.
  void OnDestroy() override;

 private:
  void RestoreDaily(PlayerProfile& profile);
};

/// Builds the five quest managers on `object` from the authored quest lists and hands them to
/// `hub` (its activeQuestManagers, in list order; without a hub each joins the session hub's
/// list when it starts). A missing list is logged and left out.
std::vector<QuestManager*> BuildQuestManagers(GameObject& object, const AssetDatabase& db, SessionManager* hub);

/// The daily-challenge slot a quest records its completion in (its first goal's indexID);
/// an index outside the three slots falls back to slot 0.
int32_t DailySlotOf(const Quest& quest);

}  // namespace kx
