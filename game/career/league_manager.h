#pragma once
// Trophy leagues: the league a trophy count reaches.
#include <cstdint>

#include "engine/core/singleton.h"
#include "game/core/enums.h"
#include "game/core/session_links.h"

namespace kx {

/// Long-lived league table (first copy to wake stays).
class LeagueManager : public Singleton<LeagueManager, SingletonPolicy::KeepFirst>, public LeagueLink {
 public:
  /// Does nothing; kept for the start-up order.
  void Init() {}
  /// League of the highest lower bound `trophies` reaches (below 200, negatives too: Biddy).
  static League GetCurrentLeague(int32_t trophies);
  League GetLeague(int32_t trophies) const override { return GetCurrentLeague(trophies); }

 protected:
  /// Becomes the session's league link.
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace kx
