// The overlays the referee plays: which teams, palettes, direction and skin tones it hands them.
#include "referee_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx::test {
namespace {

// The palette `t` wears in overlays: big home as the home team, else big away.
const PaletteTexture* Big(GameManager* r, const Team* t) {
  // The draw decides who is home, so expectations built through this hold either way. The pointer
  // is borrowed from the team's jersey set and is compared by identity with the ones the overlays
  // received.
  return (t == r->GetHomeTeam() ? t->jerseySet->bigHomePalette : t->jerseySet->bigAwayPalette).get();
}

// Builds the exact text the recording presentation stores, so Skin("home", SkinColor::Dark) gives
// "SetOverlaySkinColor(home Dark)". Any tone other than Light or Dark is written as Random.
std::string Skin(const char* manager, SkinColor c) {
  return std::string("SetOverlaySkinColor(") + manager +
         (c == SkinColor::Light  ? " Light)"
          : c == SkinColor::Dark ? " Dark)"
                                 : " Random)");
}

// The last skin tone given to an overlay palette manager; empty when none.
std::string LastSkinCall(const RecordingPresentation& ui) {
  // Searches from the newest call back, so the first match is the latest one.
  for (auto it = ui.calls.rbegin(); it != ui.calls.rend(); ++it)
    if (it->starts_with("SetOverlaySkinColor(")) return *it;
  return "";
}

TEST_F(RefereeTest, TheIntroductionAndTossOverlaysShowTheDrawnTeamsAndTheKickoffFacesAwayFromTheReceiver) {
  // If both teams wore the same palette, the checks on which comes first would pass even with the
  // teams swapped.
  ASSERT_NE(Big(ref, ref->GetHomeTeam()), Big(ref, ref->GetAwayTeam()));
  EXPECT_TRUE(ui.Has("SetOverlaySkinColor(home Random)"));  // overlay figures get mixed skins
  ref->StartTeamIntro();
  Seconds(2.1);
  const OverlayCall* weather = ui.LastOverlay("Weather");
  ASSERT_TRUE(weather);
  EXPECT_EQ(weather->condition, ref->weatherCondition);
  Seconds(4);
  const OverlayCall* intro = ui.LastOverlay("TeamIntro");
  ASSERT_TRUE(intro);
  EXPECT_EQ(intro->home, ref->GetHomeTeam());
  EXPECT_EQ(intro->away, ref->GetAwayTeam());
  // The coin toss and the kickoff are both read at the end of this wait, about 22 seconds after
  // the introduction started.
  Seconds(6 + 7 + 3 + 0.1);
  const OverlayCall* coin = ui.LastOverlay("CoinFlip");
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->home, ref->GetHomeTeam());
  EXPECT_EQ(coin->away, ref->GetAwayTeam());
  EXPECT_TRUE(ui.LastOverlay(RefereeTestAccess(*ref).coinFlipActualIsHeads() ? "Heads" : "Tails"));
  // The other side must not have been shown at all, or a toss that played both would pass.
  EXPECT_FALSE(ui.LastOverlay(RefereeTestAccess(*ref).coinFlipActualIsHeads() ? "Tails" : "Heads"));
  const OverlayCall* kickoff = ui.LastOverlay("Kickoff");
  ASSERT_TRUE(kickoff);
  const Team* receiving = ref->GetWhoHasPossession();
  EXPECT_EQ(kickoff->direction, FacingDirection::Right);  // the opening receiver attacks +x
  EXPECT_EQ(kickoff->first, Big(ref, ref->OtherTeam(receiving)));
  EXPECT_EQ(kickoff->second, Big(ref, receiving));
}

TEST_F(RefereeTest, ScoringOverlaysPutTheScorerFirstAndTheNextKickoffFacesTheNewReceiver) {
  for (Team* scorer : {&local, &opponent}) {
    SCOPED_TRACE(scorer->CitySchool);
    // Empties the record so that the second scorer's checks cannot find the first one's overlays.
    ui.overlays.clear();
    RefereeTestAccess(*ref).extraPointTry() = false;
    // The scorer attacks -x here, so the Right expected of the kickoff cannot simply be left over
    // from the scoring play.
    Possess(scorer, false, -40);  // attacking -x
    RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("HB Dive");
    ref->inPlay = true;
    StateManager* rb = Player(Position::RB);
    // Each scorer gets a different tone because the recorded calls, unlike the overlays, are kept
    // between passes; a stale call from the first pass would not match in the second.
    const SkinColor skin = scorer == &local ? SkinColor::Dark : SkinColor::Light;
    rb->playerData.c = skin;
    ref->ScoreTouchdown(rb);
    EXPECT_EQ(LastSkinCall(ui), Skin("home", skin));  // the scorer's skin on the first figures
    Seconds(0.1);
    const OverlayCall* td = ui.LastOverlay("Touchdown");
    ASSERT_TRUE(td);
    EXPECT_EQ(td->first, Big(ref, scorer));
    EXPECT_EQ(td->second, Big(ref, ref->OtherTeam(scorer)));
    // The try kicked good: the scorer kicks off to the other team, which attacks +x.
    ref->StopAllRoutines();
    ref->ScoreXP(scorer);
    // Covers the pause after the try and the wait before the snap, after which the kickoff overlay
    // has been played.
    Seconds(2 + rules.presnapDelay + 0.1);
    const OverlayCall* kickoff = ui.LastOverlay("Kickoff");
    ASSERT_TRUE(kickoff);
    EXPECT_EQ(kickoff->direction, FacingDirection::Right);
    EXPECT_EQ(kickoff->first, Big(ref, scorer));
    EXPECT_EQ(kickoff->second, Big(ref, ref->OtherTeam(scorer)));
    ref->StopAllRoutines();
  }
}

TEST_F(RefereeTest, ASackOverlayShowsTheDefenceFirstWithTheTacklersSkinAndTheQuarterbacksSecond) {
  Possess(&local, true, 0);
  RefereeTestAccess(*ref).selectedOffensivePlay() = PlayNamed("Slants");
  StateManager* qb = Player(Position::QB);
  qb->playerData.c = SkinColor::Dark;
  StateManager* tackler = nullptr;
  // Any opposing defender will do; the loop ends up with the last one in the list.
  for (StateManager* p : ref->allPlayersList)
    if (p->team == &opponent && p->possession == SideOfBall::Defense) tackler = p;
  ASSERT_TRUE(tackler);
  tackler->playerData.c = SkinColor::Light;
  // The quarterback must be downed behind the line for the tackle to be a sack, here six yards
  // back on a pass play.
  qb->SetLocalPosition({-6, 0});
  ref->inPlay = true;
  ref->BallCarrierTackled(qb, tackler);
  const OverlayCall* sack = ui.LastOverlay("QBSack");
  ASSERT_TRUE(sack);
  EXPECT_EQ(sack->first, Big(ref, &opponent));
  EXPECT_EQ(sack->second, Big(ref, &local));
  // In these calls home and away name the first and second figures of the overlay, not the teams'
  // roles in the match. The quarterback is therefore on away and the tackler on home, whoever
  // hosts.
  EXPECT_TRUE(ui.Has(Skin("away", SkinColor::Dark)));
  EXPECT_TRUE(ui.Has(Skin("home", SkinColor::Light)));
}

TEST_F(RefereeTest, TheChampionshipOverlayShowsTheWinnerFirst) {
  RefereeTestAccess(*ref).isChampionshipGame() = true;
  (ref->GetHomeTeam() == &local ? RefereeTestAccess(*ref).homeScore() : RefereeTestAccess(*ref).awayScore()) = 14;
  // The winner is worked out from the score, 14 to nothing for local, and the overlay is played
  // during this call, before another frame runs.
  ref->GameOver();
  const OverlayCall* champ = ui.LastOverlay("EmberCupChampion");
  ASSERT_TRUE(champ);
  EXPECT_EQ(champ->first, Big(ref, &local));
  EXPECT_EQ(champ->second, Big(ref, &opponent));
}

}  // namespace
}  // namespace kx::test
