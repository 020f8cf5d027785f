// The marks a person steers by and the kicks he watches: the user's marker over his player,
// the computer carrier's marker, the pass hints with their buttons and keys, a defender picked
// by a tap, the coin-toss text with its result, the kick and catch sounds, the power bar behind
// the kicker, the down marker over the line to gain and the home logo at midfield.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/ui/driver.h"
#include "game/match/autopilot.h"
#include "game/present/display_parts.h"
#include "game/present/player_markers.h"
#include "tests/game/match/recording_presentation.h"
#include "tests/game/present/match_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx {
namespace {

using testing::QuietMatch;

// Checks what a person sees and hears during a match by putting the referee or a player into a
// known state, running frames and reading the display back. The tests with a drawn match use a
// fixture whose autopilot is removed, so no computer input disturbs the state they set. A state
// change has to come before RunFrame, and the check after it. The sound test draws nothing: it
// builds its own scene, lets an autopilot play and searches a recording of the presentation calls.
TEST(PlayerMarkersTest, MarkersFollowTheFlagsAndHintsNameTheirButtons) {
  const InputBindings keys = InputBindings::Defaults();
  struct Hint {
    Position p;
    const char* want;
  } hints[] = {
      {Position::WR1, "A Space"}, {Position::WR2, "B J"}, {Position::WR3, "X K"}, {Position::TE, "Y L"}, {Position::QB, ""}};
  // The expected text is the button, a space, then the key from the default bindings; the
  // quarterback expects an empty hint.
  for (const Hint& h : hints) EXPECT_EQ(PassHintText(h.p, keys), h.want);

  QuietMatch m;
  ASSERT_TRUE(m.BuildQuiet());
  GameManager& ref = *m.scene->referee;
  m.RunToTheField();
  ref.SetupPossessionPlayerParentGroups();
  m.engine.RunFrame();
  StateManager* qb = nullptr;
  // Only a quarterback active in the hierarchy will do, and a later match in the list replaces an
  // earlier one.
  for (StateManager* p : ref.allPlayersList)
    if (p->ActiveInHierarchy() && p->PlayerPosition == Position::QB) qb = p;
  ASSERT_TRUE(qb);
  auto* marks = qb->gameObject()->GetComponent<PlayerMarkers>();
  ASSERT_TRUE(marks && marks->userMarker && marks->aiCarrierMarker);
  struct Case {
    bool user, ai, wantUser, wantAi;
  } cases[] = {{true, false, true, false}, {false, true, false, true}, {false, false, false, false}, {true, true, true, false}};
  // With both flags set the user's marker wins: {true, true} expects the user's marker on and the
  // computer carrier's off.
  for (const Case& c : cases) {
    qb->userControlledPlayerIndicator.shown = c.user;
    qb->aiBallCarrierIndicator.shown = c.ai;
    m.engine.RunFrame();
    EXPECT_EQ(marks->userMarker->enabled(), c.wantUser);
    EXPECT_EQ(marks->aiCarrierMarker->enabled(), c.wantAi);
  }
  // The user's marker is drawn over the player, in front of everyone.
  EXPECT_GT(marks->userMarker->transform().position().y, qb->WorldPosition().y);
  EXPECT_GT(marks->userMarker->sortingOrder, 1000);
}

TEST(DefenderPickTest, ATapOnOneOfHisDefendersHandsHimControl) {
  QuietMatch m;
  ASSERT_TRUE(m.BuildQuiet());
  GameManager& ref = *m.scene->referee;
  m.RunToTheField();
  // The local team defends.
  RefereeTestAccess(ref).whoHasPossession() = ref.OtherTeam(ref.localPlayerTeam);
  RefereeTestAccess(ref).kick() = KickKind::None;
  ref.SetupPossessionPlayerParentGroups();
  m.engine.RunFrame();
  m.engine.RunFrame();
  RefereeTestAccess(ref).canChangeDefensePlayer() = true;
  StateManager* target = nullptr;
  // Skipping the defender already under control matters, since a tap on him would pass the final
  // check without any change.
  for (StateManager* p : ref.UserDefenseGroup())
    if (p->ActiveInHierarchy() && p != ref.currentControlledDefender && !target) target = p;
  ASSERT_TRUE(target);
  const Camera* camera = Camera::Main(m.engine);
  const Vec3 s = camera->WorldToScreenPoint({target->WorldPosition().x, target->WorldPosition().y, 0});
  Input& in = m.scene->input();
  // The camera measures y up from the bottom and touches measure it down from the top, so y is
  // flipped: a point 100 pixels up is touched at kMatchHeight - 100.
  in.BeginTouch(7, s.x, static_cast<float>(kMatchHeight) - s.y);
  m.engine.RunFrame();
  EXPECT_EQ(ref.currentControlledDefender, target) << "a finger on a defender picks him";
  in.EndTouch(7, s.x, static_cast<float>(kMatchHeight) - s.y);
  m.engine.RunFrame();
}

TEST(CoinTossTextTest, TheResultIsAppendedToTheCall) {
  QuietMatch m;
  ASSERT_TRUE(m.BuildQuiet());
  GameManager& ref = *m.scene->referee;
  ref.StartCoinFlip();
  // The call shows for 7 s, then the result joins it.
  for (int i = 0; i < 400; ++i) m.engine.RunFrame();
  // At 0.02 s a frame, 400 frames make 8 s, one second past the wait for the result.
  const std::string text = m.view->ui->coinTossTxt->text;
  EXPECT_NE(text.find(" selected \""), std::string::npos) << text;
  EXPECT_NE(text.find("\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" will receive the kick!"), std::string::npos) << text;
  // A missing text gives npos, the largest value, so this order check would pass without the
  // result if the checks above did not demand it.
  EXPECT_LT(text.find(" selected \""), text.find(" will receive the kick!"));
}

TEST(KickDisplayTest, ThePowerBarSitsBehindTheKickerAndTheDownMarkerOverTheLineToGain) {
  QuietMatch m;
  ASSERT_TRUE(m.BuildQuiet());
  GameManager& ref = *m.scene->referee;
  m.RunToTheField();
  UIManager& ui = *m.view->ui;
  ui.SetKickPowerBar(true);
  ref.homeTeamKickParent->SetActive(true);
  ref.awayTeamKickParent->SetActive(false);
  StateManager* kicker = ref.GetPlayerByPosition(Position::K);
  ASSERT_TRUE(kicker);
  auto* bar = ui.kickPowerBar->GetComponent<ui::RectTransform>();
  for (FacingDirection f : {FacingDirection::Right, FacingDirection::Left}) {
    kicker->PlayerFacingDirection = f;
    m.engine.RunFrame();
    // Facing right needs a negative x; facing left accepts zero or more.
    EXPECT_EQ(bar->anchoredPosition.x < 0, f == FacingDirection::Right) << "the bar sits behind the kicker";
  }
  // The down marker: the down over the chains' line to gain.
  RefereeTestAccess(ref).kick() = KickKind::None;
  // With the chains at x = -5 and scale 1, the line to gain is expected ten units along, at x = 5,
  // the point projected below.
  ref.chains->transform().localPosition.x = -5;
  ref.chains->transform().localScale.x = 1;
  RefereeTestAccess(ref).downMarkerIndex() = 3;
  m.engine.RunFrame();
  ui::UiDriver driver(m.view->uiSystem());
  EXPECT_EQ(driver.ReadText("Match UI/Down Marker"), "3");
  const Camera* camera = Camera::Main(m.engine);
  const Vec3 v = camera->WorldToViewportPoint({5, 9.1f, 0});
  const GameObject* marker = driver.Find("Match UI/Down Marker");
  ASSERT_TRUE(marker);
  // The viewport x is a fraction of the screen, so it is multiplied by the width before comparing,
  // within one pixel.
  EXPECT_NEAR(marker->GetComponent<ui::RectTransform>()->anchoredPosition.x, v.x * kMatchWidth, 1.f);
  // The home team's logo lies at midfield.
  ASSERT_TRUE(m.view->midfieldLogo);
  EXPECT_TRUE(m.view->midfieldLogo->sprite);
  EXPECT_EQ(m.view->midfieldLogo->transform().position().x, 0.f);
}

TEST(BallSoundsTest, KicksAndCatchesAreHeardOverAMatch) {
  const AssetDatabase& db = test::SharedShippedContent().db;
  TwoTeamHost host;
  ASSERT_TRUE(host.SetFromContent(db));
  host.config.quarterLength = 0.5f;
  RecordingPresentation heard;
  Engine engine;
  MatchSceneConfig sc;
  sc.host = &host;
  sc.presentation = heard.Modules();
  sc.assets = &db;
  sc.seed = 3;
  std::string error;
  auto scene = MatchScene::Build(engine, sc, &error);
  ASSERT_TRUE(scene) << error;
  Autopilot pilot(*scene->referee, 9);
  scene->input().AddSource(&pilot);
  engine.RunFrame();
  scene->referee->StartTeamIntro();
  // Runs while either sound is still missing, and gives up at game over or after 200000 frames, so
  // a silent match fails below instead of hanging.
  for (int i = 0; i < 200000 && !scene->referee->GetGameOver() &&
                  (!heard.Has("PlayClip(kickBallClip)") || !heard.Has("PlayClip(catchClip)"));
       ++i)
    engine.RunFrame();
  // The pilot is declared after the scene and so destroyed first; removing it here keeps the input
  // from holding a pointer to a dead source.
  scene->input().RemoveSource(&pilot);
  EXPECT_TRUE(heard.Has("PlayClip(kickBallClip)")) << "no kick was heard";
  EXPECT_TRUE(heard.Has("PlayClip(catchClip)")) << "no catch was heard";
}

}  // namespace
}  // namespace kx
