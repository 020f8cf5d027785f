/*
 * Registers the manager in SessionLinks while it lives and maps a trophy count to a league through
 * a table of floors.
 */
#include "game/career/league_manager.h"

#include <array>
#include <utility>

namespace kx {

void LeagueManager::Awake() { SessionLinks::Get().leagues = this; }

void LeagueManager::OnDestroy() {
  if (SessionLinks::Get().leagues == this) SessionLinks::Get().leagues = nullptr;
}

League LeagueManager::GetCurrentLeague(int32_t trophies) {
  static constexpr std::array<std::pair<int32_t, League>, 11> kFloors = {{
      {5000, League::Legends},
      {4000, League::All_Pro},
      {3000, League::Pro},
      {2500, League::Semi_Pro},
      {2000, League::Division1},
      {1500, League::Division2},
      {1000, League::Division3},
      {800, League::Varsity},
      {600, League::JV},
      {400, League::Freshman},
      {200, League::Junior_High},
  }};
  // Floors must stay in descending order, since the first one reached wins: 2750 misses 3000,
  // meets 2500 and gives Semi_Pro. Below 200 the result is Biddy.
  for (auto [floor, league] : kFloors)
    if (trophies >= floor) return league;
  return League::Biddy;
}

}  // namespace kx
