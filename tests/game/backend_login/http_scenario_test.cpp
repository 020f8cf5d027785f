// Two players on one kxbackend over HTTP on loopback: each signs in, plays a headless match
// and uploads; the second restarts (the device copy wins the tie); on the second's device a
// logout and a sign-in as the first shows only the first's data.
#include <gtest/gtest.h>

#include "apps/kxgame/asset_types.h"
#include "engine/core/log.h"
#include "game/core/save_json.h"
#include "game/match/headless_match.h"
#include "game/match/match_host.h"
#include "login_world.h"
#include "server_process.h"

namespace kx::test {
namespace {

constexpr const char* kPassword = "over the wire 9";

// A short headless match on the shipped content; its result is paid into the signed-in
// player's profile and saved (device file, and the cloud for a verified account).
MatchResult PlayAndSave(LoginWorld& d, uint64_t seed) {
  HeadlessMatchOptions options;
  options.seed = seed;
  options.quarterLength = 0.25f;
  MatchResult r = RunHeadlessMatch(KX_DATA_DIR, &RegisterGameAssetTypes, options);
  EXPECT_TRUE(r.finished) << r.error << r.stuck;
  PlayerProfile& p = *d.world->current;
  const GameStatsContainer& mine = r.localIsHome ? r.home : r.away;
  const int ours = r.localIsHome ? r.homeScore : r.awayScore;
  p.HandleFinalGameStats(mine);
  p.IncrementLocalGamesPlayed();
  p.IncrementCredits(100 + ours);
  p.AddPointsFor(ours);
  d.world->hub->SavePlayerProfile();
  SessionMatchHost().SetAllStatistics(p);
  return r;
}

struct Player {
  explicit Player(std::string e) : email(std::move(e)) {}
  std::string email;
  TempDir device;
  int credits = 0;
};

TEST(BackendOverHttp, TwoPlayersShareOneServer) {
  TempDir serverFolder;
  const std::filesystem::path db = serverFolder.path() / "backend.sqlite";
  BackendServer server(db, {"--password-cost", "minimum", "--title-data", "version=1.0", "--platform-key",
                            (serverFolder.path() / "platform.key").string()});
  ASSERT_FALSE(server.url().empty());
  auto shared = std::make_shared<LoginWorld::Shared>(server.url());

  Player a("first.player@example.org"), b("second.player@example.org");
  for (Player* pl : {&a, &b}) {
    SCOPED_TRACE(pl->email);
    {
      LoginWorld d(shared, pl->device.path());
      ASSERT_TRUE(d.Register(pl->email, pl == &a ? "FirstOne" : "SecondOne", kPassword));
      ASSERT_TRUE(d.WaitUploadsIdle());
    }
    // The dashboard confirms the contact e-mail: from the next login the account uploads.
    ASSERT_TRUE(server.Admin({"confirm-email", pl->email}));
    LoginWorld d(shared, pl->device.path());
    d.login->LogInWithTypedEmail(pl->email, kPassword);
    ASSERT_TRUE(d.WaitSignedIn());
    EXPECT_TRUE(d.login->userIsVerified);
    PlayAndSave(d, pl == &a ? 11 : 12);
    pl->credits = d.world->current->currentCredits;
    ASSERT_TRUE(d.WaitUploadsIdle(20000));
    GameSave cloud;
    ASSERT_TRUE(GameSaveFromJson(d.CloudText(), &cloud));
    EXPECT_EQ(cloud.c, pl->credits);
    EXPECT_TRUE(cloud.AV);
  }
  EXPECT_NE(a.credits, 0);

  // The second player restarts: both copies carry the same save time and the device one wins.
  LoginWorld d(shared, b.device.path());
  LogCapture logs;
  d.login->LogInWithTypedEmail(b.email, kPassword);
  ASSERT_TRUE(d.WaitSignedIn());
  EXPECT_TRUE(logs.Contains("Using local data file instead of cloud for newest version...Forcing new upload"));
  EXPECT_EQ(d.world->current->currentCredits, b.credits);
  ASSERT_TRUE(d.WaitUploadsIdle(20000));

  // Logout, and the first player on this device sees his own record only.
  d.login->Logout();
  EXPECT_EQ(GameSave::current, nullptr);
  d.login->LogInWithTypedEmail(a.email, kPassword);
  ASSERT_TRUE(d.WaitSignedIn());
  EXPECT_EQ(d.world->current->currentCredits, a.credits);
  EXPECT_EQ(d.login->userEmail, a.email);
  EXPECT_TRUE(d.login->userIsVerified);
  ASSERT_NE(GameSave::current, nullptr);
  EXPECT_EQ(GameSave::current->c, a.credits);
}

}  // namespace
}  // namespace kx::test
