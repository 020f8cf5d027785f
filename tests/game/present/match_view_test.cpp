// A match drawn headless: both teams' jersey colours at the players' positions and the
// scoreboard texts the referee set.
#include <gtest/gtest.h>

#include "tests/game/present/match_fixture.h"

namespace kx {
namespace {

TEST(MatchViewTest, PlayersShowTheirTeamColoursAndTheRibbonTheScore) {
  testing::DrawnMatch m;
  ASSERT_TRUE(m.Build());
  const std::vector<StateManager*> onField = m.RunToTheField();
  ASSERT_EQ(onField.size(), 22u);
  m.engine.RunFrame();
  const FrameBuffer& frame = Renderer2D::Of(m.engine).Frame();
  int checked[2] = {0, 0}, matched[2] = {0, 0};
  m.CountJerseys(
      onField, [&](int x, int y) { return frame.At(x, y); }, checked, matched);
  for (int side = 0; side < 2; ++side) {
    ASSERT_GT(checked[side], 3) << "side " << side;
    EXPECT_GE(matched[side] * 10, checked[side] * 8) << "side " << side << ": " << matched[side] << " of " << checked[side];
  }
  // The two teams really differ on screen.
  EXPECT_NE(m.view->homePalette->targetPalette->Pixels32()[testing::kJerseyCell],
            m.view->awayPalette->targetPalette->Pixels32()[testing::kJerseyCell]);
  // The ribbon shows what the referee set.
  const GameManager& ref = *m.scene->referee;
  ASSERT_TRUE(ref.GetHomeTeam());
  EXPECT_EQ(m.view->ui->homeTeamNameText->text, ref.GetHomeTeam()->CitySchool.substr(0, 3));
  EXPECT_EQ(m.view->ui->homeTeamScoreText->text, std::to_string(ref.GetHomeScore()));
  EXPECT_FALSE(m.view->ui->gameClockText->text.empty());
}

TEST(MatchViewTest, ASecondViewWhileOneShowsIsRefusedAndTheFirstKeepsDrawing) {
  testing::DrawnMatch m;
  ASSERT_TRUE(m.Build());
  std::string error;
  EXPECT_EQ(MatchView::Build(m.engine, *m.scene, m.db, &error), nullptr);
  EXPECT_NE(error.find("already showing"), std::string::npos) << error;
  EXPECT_EQ(UIManager::instance(), m.view->ui);
  m.engine.RunFrame();
  EXPECT_TRUE(m.view->ui->ribbonGO.Get());
}

// The match frame drawn in bands on several threads, in play and with the play-select panel
// up (nobody picks a play), against the same frame drawn on one thread.
TEST(MatchViewTest, TheMatchFrameInBandsHasTheBytesOfOneThread) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "play select" : "in play");
    testing::QuietMatch m;
    ASSERT_TRUE(quiet ? m.BuildQuiet() : m.Build());
    ASSERT_EQ(m.RunToTheField().size(), 22u);
    m.engine.RunFrame();
    Renderer2D& renderer = Renderer2D::Of(m.engine);
    auto draw = [&](int bands) {
      renderer.SetBands(bands);
      renderer.Render();
      const auto px = renderer.Frame().Pixels();
      return std::vector<Color32>(px.begin(), px.end());
    };
    const std::vector<Color32> one = draw(1);
    for (int bands : {2, 3, 4, 7}) {
      const std::vector<Color32> banded = draw(bands);
      std::size_t differing = 0;
      for (std::size_t i = 0; i < one.size(); ++i) differing += banded[i] == one[i] ? 0 : 1;
      EXPECT_EQ(differing, 0u) << bands << " bands";
    }
  }
}

}  // namespace
}  // namespace kx
