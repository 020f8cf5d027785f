// OverlayAnimationHandler: showing and clearing scenes, the ribbon and the scoreboard graphic,
// the easter-egg draw, the weather table, the kickoff mirroring and the figures' colours.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/core/content_check.h"
#include "game/palette/palette_swapper.h"
#include "game/present/animation_pm_handler.h"
#include "game/present/overlay_animation_handler.h"
#include "tests/shipped_content.h"

namespace kx {
namespace {

constexpr int kJerseyCell = 4;  // the base palette's primary jersey colour

// The fixture builds a new engine, handler, display and pair of palette managers for each test,
// while the content database is held by reference and outlives them. The teams and their palettes
// come from that database, so tests change the handler's own fields and leave the assets alone.
class OverlayHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so the later pointer uses
    // need no checks of their own. TearDown still runs.
    ASSERT_TRUE(content.report.ok()) << content.report.ToString();
    AssetDatabase::SetCurrent(&db);
    teams = db.All<Team>();
    // The tests take teams[0] as one side and teams[1] as the other.
    ASSERT_GE(teams.size(), 2u);
    const ImageAsset* base = db.Get<ImageAsset>("Base Palette");
    ASSERT_TRUE(base);
    basePalette = LoadPaletteTexture(*base, db);
    ASSERT_TRUE(basePalette);

    display = engine.CreateObject("Display")->AddComponent<UIManager>();
    ribbon = engine.CreateObject("Ribbon");
    scoreboard = engine.CreateObject("Scoreboard");
    // The handler reaches the ribbon through the display, whereas the scoreboard is set on the
    // handler directly.
    display->ribbonGO = ribbon;
    handler = engine.CreateObject("Overlays")->AddComponent<OverlayAnimationHandler>();
    handler->display = display;
    handler->scoreboard = scoreboard;
    handler->palettes = &db;
    handler->random = &random;
    // The callback counts its calls, so a test can tell one bonus from two and not merely that one
    // was given.
    handler->incrementBonusMultiplier = [this] { ++bonus; };
    handler->animCam = engine.CreateObject("Overlay Camera");
    // Both managers get the very texture that Scene takes the figures' fill colour from. The
    // colour swap depends on this: a figure's pixels have to match a cell of the base palette to
    // be redrawn in a team's colour.
    for (auto* pm : {&homePM, &awayPM}) {
      *pm = engine.CreateObject("Overlay Palette")->AddComponent<PaletteManager>();
      (*pm)->basePalette = basePalette;
    }
    handler->homePaletteManager = homePM;
    handler->awayPaletteManager = awayPM;
  }
  // The current database is set through a static call and would otherwise stay set after this
  // test, so it is cleared even if SetUp stopped halfway.
  void TearDown() override { AssetDatabase::SetCurrent(nullptr); }

  // A hidden scene object; with `marker`, an AnimationPMHandler with one home and one away
  // figure (a block of the base jersey colour) and one egg.
  GameObject* Scene(const char* name, bool marker = true) {
    GameObject* o = engine.CreateObject(name);
    if (marker) {
      auto* m = o->AddComponent<AnimationPMHandler>();
      // The sign of x decides both the figure's name and its list: -2 goes to homeSR and 2 to
      // awaySR. The scene stays at the origin, so these are also the world positions that the
      // pixel test relies on.
      for (float x : {-2.f, 2.f}) {
        GameObject* f = engine.CreateObject(std::string(name) + (x < 0 ? " home" : " away"));
        f->transform().SetParent(&o->transform());
        f->transform().localPosition = {x, 0, 0};
        auto* sr = f->AddComponent<SpriteRenderer>();
        auto tex = Texture::Create(4, 4);
        tex->Fill(basePalette->Pixels32()[kJerseyCell]);
        tex->Apply();
        // Four pixels at 2 pixels per unit give a block 2 units wide, so the figures, 4 units
        // apart, don't overlap.
        sr->sprite = Sprite::Create({.texture = tex, .rect = {0, 0, 4, 4}, .pixelsPerUnit = 2.f});
        (x < 0 ? m->homeSR : m->awaySR).push_back(sr);
      }
      GameObject* egg = engine.CreateObject(std::string(name) + " egg");
      egg->transform().SetParent(&o->transform());
      // The egg starts hidden, so one found active was shown by the handler.
      egg->SetActive(false);
      m->easterEggs.push_back(egg);
    }
    o->SetActive(false);
    return o;
  }
  // The scene must have been built with its marker, because the component is dereferenced without
  // a check.
  static GameObject* Egg(GameObject* scene) { return scene->GetComponent<AnimationPMHandler>()->easterEggs[0].Get(); }
  // The returned pointer is borrowed from the team's jersey set. The team needs such a set, as it
  // is dereferenced here.
  const PaletteTexture* Big(const Team* t, bool home) const {
    return (home ? t->jerseySet->bigHomePalette : t->jerseySet->bigAwayPalette).get();
  }

  test::ShippedContent& content = test::SharedShippedContent();
  AssetDatabase& db = content.db;
  Engine engine;
  // A fixed seed repeats the same draws from run to run, so the test that counts eggs gives the
  // same result each time.
  Random random{7};
  std::vector<Team*> teams;
  TexturePtr basePalette;
  UIManager* display = nullptr;
  GameObject *ribbon = nullptr, *scoreboard = nullptr;
  OverlayAnimationHandler* handler = nullptr;
  PaletteManager *homePM = nullptr, *awayPM = nullptr;
  int bonus = 0;
};

// Scenes played one after the other collect in activeAnim until a single clean-up hides them all,
// shows the ribbon and empties the list. The championship scene follows other rules: it leaves the
// ribbon visible and hides the scoreboard.
TEST_F(OverlayHandlerTest, TwoScenesAreClearedByOneCleanupAndTheChampionshipHidesOnlyTheScoreboard) {
  GameObject* good = Scene("FG Good");
  GameObject* penalty = Scene("Penalty", false);
  handler->fieldGoalGoodParent = good;
  handler->penaltyParent = penalty;
  handler->easterEggProbabilityPercentage = -1;  // no eggs here
  handler->PlayFGGoodAnimation();
  handler->PlayPenaltyAnimation();
  EXPECT_TRUE(good->activeSelf());
  EXPECT_TRUE(penalty->activeSelf());
  EXPECT_FALSE(ribbon->activeSelf());
  EXPECT_EQ(handler->activeAnim.size(), 2u);
  // The camera is turned first so that the later check for 0 proves a reset and not just an
  // untouched default.
  handler->animCam->transform().localRotation = 12;
  handler->CleanupActiveAnim();
  EXPECT_FALSE(good->activeSelf());
  EXPECT_FALSE(penalty->activeSelf());
  EXPECT_TRUE(ribbon->activeSelf());
  EXPECT_TRUE(handler->activeAnim.empty());
  EXPECT_EQ(handler->animCam->transform().localRotation, 0);

  GameObject* champ = Scene("Champion");
  handler->emberCupChampAnimParent = champ;
  handler->PlayEmberCupChampionAnimation(Big(teams[0], true), Big(teams[1], false));
  EXPECT_TRUE(champ->activeSelf());
  EXPECT_TRUE(ribbon->activeSelf());  // left as it was
  EXPECT_FALSE(scoreboard->activeSelf());
  handler->CleanupActiveAnim();
  EXPECT_FALSE(champ->activeSelf());
  EXPECT_TRUE(ribbon->activeSelf());
  EXPECT_FALSE(scoreboard->activeSelf());  // not shown again by the clean-up

  // A missing scene changes nothing, not even the ribbon.
  handler->safetyParent = Handle<GameObject>();
  handler->PlaySafetyAnimation();
  EXPECT_TRUE(ribbon->activeSelf());
  EXPECT_TRUE(handler->activeAnim.empty());
}

// The egg draw doesn't depend on the marker: at 100 per cent the bonus rises even though there is
// no egg to show. The palettes do depend on it, so the managers keep what they had.
TEST_F(OverlayHandlerTest, ASceneWithoutMarkerShowsUncolouredWithoutEggsButItsDrawStillRaisesTheBonus) {
  GameObject* plain = Scene("Touchdown", false);
  handler->touchDownSeqParent = plain;
  handler->easterEggProbabilityPercentage = 100;  // every draw succeeds
  // One unrelated renderer is listed beforehand. If the handler replaced the list with an empty
  // one, the size would drop from 1 to 0 and the test would notice.
  homePM->spriteRenders.push_back(engine.CreateObject("Elsewhere")->AddComponent<SpriteRenderer>());
  handler->PlayTouchdownSequence(Big(teams[0], true), Big(teams[1], false));
  EXPECT_TRUE(plain->activeSelf());
  EXPECT_EQ(bonus, 1);
  EXPECT_EQ(homePM->spriteRenders.size(), 1u);  // the palette managers were left alone
  EXPECT_FALSE(homePM->targetPalette);
  EXPECT_FALSE(homePM->storedLut);
}

TEST_F(OverlayHandlerTest, AboutThreeDrawsInAHundredAndOneShowTheEggsAndEachAddsOne) {
  GameObject* safety = Scene("Safety");
  handler->safetyParent = safety;
  // A multiple of 101 makes the expected count a whole number: 10100 * 3 / 101 = 300.
  constexpr int kDraws = 10100;
  int shown = 0;
  for (int i = 0; i < kDraws; ++i) {
    // The bonus is compared with its value before this draw, since it keeps adding up over the
    // loop.
    const int before = bonus;
    handler->PlaySafetyAnimation();
    const bool egg = Egg(safety)->activeSelf();
    ASSERT_EQ(bonus - before, egg ? 1 : 0) << "draw " << i;
    shown += egg;
    // Without this clean-up an egg from one draw would still be active in the next and be counted
    // again.
    handler->CleanupActiveAnim();
    ASSERT_FALSE(Egg(safety)->activeSelf());
  }
  // The tolerance is more than four standard deviations, yet narrow enough to rule out 2 or 4
  // draws in 101, which would give about 200 or 400.
  EXPECT_NEAR(shown, kDraws * 3 / 101, 75);  // 300 expected, sd about 17
  EXPECT_GT(shown, 0);

  // The introduction and the coin toss never draw.
  handler->easterEggProbabilityPercentage = 100;
  handler->teamIntroParent = Scene("Intro");
  handler->coinFlipAnimParent = Scene("Coin Flip");
  bonus = 0;
  handler->PlayTeamIntro(teams[0], teams[1]);
  handler->PlayCoinFlipSequence(teams[0], teams[1]);
  // At 100 per cent any draw would have succeeded, so a bonus of 0 shows that neither scene made
  // one.
  EXPECT_EQ(bonus, 0);
  // The coin's face does, and hides the other face.
  GameObject* heads = Scene("Heads");
  GameObject* tails = Scene("Tails");
  handler->coinHeads = heads;
  handler->coinTails = tails;
  // Scene returns its objects hidden, so tails is shown by hand to give the call something to
  // hide.
  tails->SetActive(true);
  handler->ShowHeadsOrTails(true);
  EXPECT_TRUE(heads->activeSelf());
  EXPECT_FALSE(tails->activeSelf());
  EXPECT_TRUE(Egg(heads)->activeSelf());
  EXPECT_EQ(bonus, 1);
}

TEST_F(OverlayHandlerTest, WeatherReportsByCondition) {
  GameObject* clearCalm = Scene("clearCalm", false);
  GameObject* clearMed = Scene("clearMed", false);
  GameObject* clearFast = Scene("clearFast", false);
  GameObject* overcastCalm = Scene("overcastCalm", false);
  GameObject* overcastMed = Scene("overcastMed", false);
  GameObject* overcastFast = Scene("overcastFast", false);
  handler->clearCalm = clearCalm;
  handler->clearMed = clearMed;
  handler->clearFast = clearFast;
  handler->overcastCalm = overcastCalm;
  handler->overcastMed = overcastMed;
  handler->overcastFast = overcastFast;
  // Values 0 to 2 pick the clear scenes in the order calm, medium, fast. Both 3 to 5 and 6 to 8
  // pick the overcast ones in that order, so 4 and 7 share overcastMed. Values outside 0 to 8 fall
  // back to clearCalm.
  const std::pair<int, GameObject*> cases[] = {
      {0, clearCalm},    {1, clearMed},    {2, clearFast},    {3, overcastCalm}, {4, overcastMed}, {5, overcastFast},
      {6, overcastCalm}, {7, overcastMed}, {8, overcastFast}, {-1, clearCalm},   {9, clearCalm},   {1000, clearCalm}};
  for (auto [value, expected] : cases) {
    SCOPED_TRACE(value);
    handler->PlayWeatherAnim(static_cast<WeatherCondition>(value));
    EXPECT_TRUE(expected->activeSelf());
    for (GameObject* o : {clearCalm, clearMed, clearFast, overcastCalm, overcastMed, overcastFast})
      if (o != expected) {
        EXPECT_FALSE(o->activeSelf()) << o->name();
      }
    // Scenes stay visible until cleaned up, so without this the next condition would find the
    // previous scene still showing.
    handler->CleanupActiveAnim();
  }
}

TEST_F(OverlayHandlerTest, TheKickoffSceneFacesAwayFromTheReceiver) {
  GameObject* kickoff = Scene("Kickoff");
  kickoff->transform().localScale = {1.5f, 1.5f, 1};
  handler->preKickoffParent = kickoff;
  // Each direction is played twice in a row because the sign has to be set from the direction and
  // not toggled. A toggle would turn -1.5 back into 1.5 on the second Right. The size 1.5 also
  // shows that the scale's magnitude is kept.
  const std::pair<FacingDirection, float> cases[] = {{FacingDirection::Right, -1.5f},
                                                     {FacingDirection::Right, -1.5f},
                                                     {FacingDirection::Left, 1.5f},
                                                     {FacingDirection::Left, 1.5f}};
  for (auto [facing, x] : cases) {
    handler->PlayKickoffAnimation(facing, Big(teams[0], true), Big(teams[1], false));
    EXPECT_FLOAT_EQ(kickoff->transform().localScale.x, x);
    EXPECT_FLOAT_EQ(kickoff->transform().localScale.y, 1.5f);
    handler->CleanupActiveAnim();
  }
}

// This follows a scene through to the pixels: the handler passes the marker's figures and the two
// palettes to the managers, and a rendered frame must show the team colours in place of the base
// colour.
TEST_F(OverlayHandlerTest, FiguresAreDrawnInTheGivenTeamsBigPalettes) {
  GameObject* sack = Scene("Sack");
  handler->qbSackSeqParent = sack;
  auto* cam = engine.CreateObject("Camera")->AddComponent<Camera>();
  cam->orthographicSize = 4;
  handler->impulseSource.camera = cam;
  Renderer2D::Of(engine).SetResolution(64, 64);
  const Team* defence = teams[0];
  const Team* offence = teams[1];
  handler->PlayQBSackAnimation(Big(defence, true), Big(offence, false));
  engine.RunFrame();
  EXPECT_NE(cam->ShakeOffset().x, 0.f);  // the sack shakes the camera
  auto cell = [&](const PaletteTexture* p) { return LoadPaletteTexture(*p, db)->Pixels32()[kJerseyCell]; };
  const Color32 home = cell(Big(defence, true)), away = cell(Big(offence, false));
  // With equal colours, a mix-up of the two sides would go unnoticed.
  ASSERT_NE(home, away);
  // Let the shake fade before looking at the figures.
  for (int i = 0; i < 60; ++i) engine.RunFrame();
  const FrameBuffer& frame = Renderer2D::Of(engine).Frame();
  // An orthographic size of 4 shows 8 units over 64 pixels, or 8 pixels a unit. World x -2 is
  // therefore column 32 - 16 = 16, and x 2 is column 48. A remaining shake would shift the figures
  // from these columns.
  EXPECT_EQ(frame.At(16, 32), home);  // world x -2: the first (home) figure
  EXPECT_EQ(frame.At(48, 32), away);
  // A new scene takes the managers' figure lists over.
  EXPECT_EQ(homePM->spriteRenders, sack->GetComponent<AnimationPMHandler>()->homeSR);
  EXPECT_EQ(awayPM->spriteRenders, sack->GetComponent<AnimationPMHandler>()->awaySR);
}

}  // namespace
}  // namespace kx
