/*
 * Checks how trophies map to leagues and which LeagueManager the session uses. The mapping is
 * called as a static function, while the second test adds components to an engine and reads the
 * winner back through instance() and SessionLinks.
 */
#include "game/career/league_manager.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace kx {
namespace {

// Each league is tested at its first and last value, as a lower bound belongs to the higher
// league: 199 is still Biddy, 200 is Junior_High. Negative trophies fall into the lowest league.
TEST(LeagueManager, BoundariesOfEveryLeague) {
  const std::pair<int32_t, League> table[] = {
      {-40, League::Biddy},         {0, League::Biddy},         {199, League::Biddy},
      {200, League::Junior_High},   {399, League::Junior_High}, {400, League::Freshman},
      {599, League::Freshman},      {600, League::JV},          {799, League::JV},
      {800, League::Varsity},       {999, League::Varsity},     {1000, League::Division3},
      {1499, League::Division3},    {1500, League::Division2},  {1999, League::Division2},
      {2000, League::Division1},    {2499, League::Division1},  {2500, League::Semi_Pro},
      {2999, League::Semi_Pro},     {3000, League::Pro},        {3999, League::Pro},
      {4000, League::All_Pro},      {4999, League::All_Pro},    {5000, League::Legends},
      {2147483647, League::Legends}};
  for (auto [trophies, league] : table) EXPECT_EQ(LeagueManager::GetCurrentLeague(trophies), league) << trophies;
}

TEST(LeagueManager, FirstCopyStaysAsTheSessionsLeagues) {
  Engine engine;
  LeagueManager* first = engine.CreateObject("Leagues")->AddComponent<LeagueManager>();
  engine.CreateObject("Leagues (2)")->AddComponent<LeagueManager>();
  EXPECT_EQ(LeagueManager::instance(), first);
  EXPECT_EQ(SessionLinks::Get().leagues, first);
  EXPECT_EQ(SessionLinks::Get().leagues->GetLeague(800), League::Varsity);
}

}  // namespace
}  // namespace kx
