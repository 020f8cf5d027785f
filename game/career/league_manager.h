#pragma once
// Trophy leagues: the league a trophy count reaches.
#include <cstdint>

#include "game/core/enums.h"

namespace kx {

/// Long-lived league table (first copy to wake stays).
class LeagueManager {
 public:
  static LeagueManager* instance;  ///< the live table

  LeagueManager() = default;
  ~LeagueManager();
  LeagueManager(const LeagueManager&) = delete;
  LeagueManager& operator=(const LeagueManager&) = delete;

  /// Registers as `instance` unless one is live; false means the caller removes this copy.
  bool Awake();
  /// Does nothing; kept for the start-up order.
  void Init() {}
  /// League of the highest lower bound `trophies` reaches (below 200, negatives too: Biddy).
  static League GetCurrentLeague(int32_t trophies);
};

}  // namespace kx
