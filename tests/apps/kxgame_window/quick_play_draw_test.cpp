// Quick play meets a new opponent and new weather each launch: the seed is fresh unless one is
// given, and the opponent is drawn from the prebuilt teams, never the player's own team.
#include <gtest/gtest.h>

#include <set>

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/quick_play.h"
#include "game/core/registries.h"
#include "tests/shipped_content.h"

namespace kx {
namespace {

TEST(QuickPlayDrawTest, AFreshSeedPerLaunchAndEveryPrebuiltTeamCanBeMet) {
  EXPECT_EQ(QuickPlaySeed(true, 42), 42u);
  std::set<std::uint64_t> seeds;
  for (int i = 0; i < 8; ++i) seeds.insert(QuickPlaySeed(false, 1));
  EXPECT_GT(seeds.size(), 6u) << "launches without --seed repeat their seed";

  test::ShippedContent content;
  AssetDatabase& db = content.db;
  const TeamsDatabase* table = db.Get<TeamsDatabase>("Prebuilt Teams");
  ASSERT_TRUE(table);
  Team* local = QuickPlayLocalTeam(db);
  ASSERT_TRUE(local);
  std::set<const Team*> met;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    Random draw(seed);
    const Team* t = QuickPlayOpponent(db, local, draw);
    ASSERT_TRUE(t);
    EXPECT_NE(t, local);
    met.insert(t);
  }
  EXPECT_EQ(static_cast<int>(met.size()), table->GetTeamsCount());
  for (const auto& t : table->teamsList) EXPECT_TRUE(met.count(t.get())) << t->name();
}

}  // namespace
}  // namespace kx
