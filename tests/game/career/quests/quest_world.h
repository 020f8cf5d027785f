#pragma once
// The profile tests' world with quests: a small authored set of rewards, quests and the five
// quest lists added to it, the real quest managers in the session hub, and helpers to sign
// in, deliver events and restart on the same data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/career/quest_goals.h"
#include "game/career/quest_manager.h"
#include "profile_world.h"

namespace kx::test {

class QuestWorld {
 public:
  /// `folder`: the app data folder (pass the same one again to restart).
  explicit QuestWorld(std::optional<std::filesystem::path> folder = std::nullopt);

  ProfileWorld w;
  std::vector<QuestManager*> managers;

  Quest* quest(std::string_view name) const;
  QuestManager* manager(QuestType type) const;
  QuestGoal* goal(std::string_view questName, size_t index = 0) const;
  PlayerProfile& profile() const { return *w.current; }
  /// A new account (record from the default profile), signed in.
  void SignInNew();
  /// Signs in from the device file left by an earlier world on the same folder.
  void SignInFromDevice();
  /// Delivers `e` now.
  void Trigger(const GameEvent& e) { w.bus.TriggerEvent(e); }
  /// Delivers the bus's queued events.
  void Drain() { w.bus.ProcessQueue(0.02f); }
  /// Saves the profile with the main menu open (quest progress is written then).
  void SaveWithMenu();
};

}  // namespace kx::test
