#pragma once
// Saved goal progress of one quest (save key `qD` holds a list of these).
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

struct QuestGoalData {
  int32_t id = 0;  ///< index of the goal in its quest
  int32_t v = 0;   ///< the goal's current amount

  bool operator==(const QuestGoalData&) const = default;
};

struct QuestData {
  std::string n;                   ///< the quest's asset name
  std::vector<QuestGoalData> qgd;  ///< progress of each goal

  bool operator==(const QuestData&) const = default;
};

}  // namespace kx
