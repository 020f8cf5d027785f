// The review prompt's count is the profile's quick-play count: it grows at each quick-play
// coin toss, is saved with the profile and comes back after a restart, so the prompt is asked
// for after every tenth quick-play match however the matches spread over runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/device/store_review_manager.h"
#include "tests/game/core/profile/profile_world.h"

namespace kx {
namespace {

class CountingReviewService : public ReviewProvider {
 public:
  struct Manager : ReviewManager {
    std::shared_ptr<ReviewOperation> RequestReviewFlow() override {
      auto op = std::make_shared<ReviewOperation>();
      op->Finish(ReviewErrorCode::ServiceUnavailable);
      return op;
    }
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo&) override { return nullptr; }
  };
  std::shared_ptr<ReviewManager> CreateReviewManager() override {
    ++asked;
    return std::make_shared<Manager>();
  }
  int asked = 0;
};

// One run of the game: sign in (a new account, or the text saved by the last run), then
// `matches` games of `type`, each counted at its coin toss, saved, and its game-over handled
// by the main menu. Returns the cloud text of the last save and the number of prompts.
struct GameRun {
  std::string cloudText;
  int asked = 0;
  int32_t count = 0;
};

GameRun PlayRun(const std::filesystem::path& app, const std::optional<std::string>& cloudText, int matches,
                GameType type = GameType::Exhibition) {
  CountingReviewService service;
  ReviewProvider::SetCurrent(&service);
  GameRun run;
  {
    test::ProfileWorld w(app);
    w.backend.verified = true;  // the cloud text of every save is handed over
    w.engine->CreateObject("StoreReviewManager")->AddComponent<StoreReviewManager>();
    w.SignIn(cloudText);
    EXPECT_TRUE(w.hub->isPlayerAuthenticated);
    for (int i = 0; i < matches; ++i) {
      if (type == GameType::Exhibition) w.current->IncrementLocalGamesPlayed();  // the coin toss
      w.hub->SavePlayerProfile();
      OfferReviewForCurrentProfile();  // the main menu's game-over step
      w.engine->RunFrame();
    }
    run.count = w.current->localGamesPlayed;
    run.cloudText = w.uploader.uploads.empty() ? std::string() : w.uploader.uploads.back();
  }
  ReviewProvider::SetCurrent(nullptr);
  run.asked = service.asked;
  return run;
}

TEST(ReviewCount, EveryTenthQuickPlayMatchAcrossRestartsAsks) {
  test::TempDir app;
  const GameRun first = PlayRun(app.path(), std::nullopt, 7);
  EXPECT_EQ(first.count, 7);
  EXPECT_EQ(first.asked, 0);
  ASSERT_FALSE(first.cloudText.empty());

  const GameRun second = PlayRun(app.path(), first.cloudText, 5);  // 8 .. 12: the tenth asks
  EXPECT_EQ(second.count, 12);
  EXPECT_EQ(second.asked, 1);

  const GameRun third = PlayRun(app.path(), second.cloudText, 8);  // 13 .. 20
  EXPECT_EQ(third.count, 20);
  EXPECT_EQ(third.asked, 1);

  // A season game leaves the count at 20: its game-over asks again.
  const GameRun fourth = PlayRun(app.path(), third.cloudText, 1, GameType::SeasonMode);
  EXPECT_EQ(fourth.count, 20);
  EXPECT_EQ(fourth.asked, 1);
}

}  // namespace
}  // namespace kx
