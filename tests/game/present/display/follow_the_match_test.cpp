// What a person needs to follow a match on screen: the ball wherever it is, cards that differ
// and show the pick, a ribbon that reads, announcements that clear, on-screen controls for the
// mouse only, a camera that stays over the field, and the box score with its way out.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/render/texture_cache.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/driver.h"
#include "engine/ui/text_raster.h"
#include "game/core/registries.h"
#include "game/present/display_keys.h"
#include "game/present/field_ball.h"
#include "game/present/play_diagram.h"
#include "tests/game/present/match_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx {
namespace {

using testing::QuietMatch;

// The match ends in two steps: GameOver only opens the box score, and GetGameEnded stays false
// until Continue is clicked. The test checks the flag on both sides of that click and, in between,
// refills the window with made-up teams to check the name plates.
TEST(BoxScoreTest, GameOverShowsTheBoxScoreWhoseButtonLeavesTheMatch) {
  QuietMatch m;
  ASSERT_TRUE(m.BuildQuiet());
  GameManager& ref = *m.scene->referee;
  UIManager& ui = *m.view->ui;
  ui.SetVSScreenPanel(false);
  // Set before GameOver so that the later check has something to clear; without an announcement on
  // screen, finding it inactive would prove nothing.
  ui.SetAnnouncement("End of Quarter 4");
  RefereeTestAccess(ref).homeScore() = 17;
  RefereeTestAccess(ref).awayScore() = 3;
  ref.GameOver();
  m.engine.RunFrame();
  ASSERT_TRUE(ui.gameOverObj->activeInHierarchy()) << "the window never showed the box score";
  EXPECT_EQ(ui.homeScoreBS->text, "17");
  EXPECT_EQ(ui.winnerText->text, ref.GetHomeTeam()->CitySchool + " Wins!");
  EXPECT_FALSE(ui.announcement->gameObject()->activeSelf()) << "the last announcement stays over the box score";
  EXPECT_FALSE(ref.GetGameEnded());
  ui::UiDriver driver(m.view->uiSystem());
  EXPECT_EQ(driver.ReadText("Match UI/Box Score/passingAtt"), "Completions / att.") << "rows are labelled for a person";

  // A name in a text colour too dark for the panel gets a light plate under it, as wide as
  // the name; a light one gets none.
  JerseySet dark, light;
  // The jerseys are declared before the teams that point at them, so they outlive both teams.
  dark.textColor = {0.3f, 0.15f, 0.1f, 1};
  light.textColor = {1, 0.9f, 0.6f, 1};
  Team home, away;
  home.CitySchool = "Redwood Valley";
  home.jerseySet = &light;
  away.CitySchool = "Embertown";
  away.jerseySet = &dark;
  // The away side wins 10 to 0, so the winner line carries the away team's name in its dark
  // colour. That is why the winner and away plates are expected and the home plate is not.
  ui.SetGameOverScreen(home, 0, away, 10);
  struct Plate {
    Handle<ui::Image> plate;
    Handle<ui::Text> text;
    bool shown;
  } plates[] = {{ui.winnerPlateBS, ui.winnerText, true},
                {ui.homeNamePlateBS, ui.homeNameBS, false},
                {ui.awayNamePlateBS, ui.awayNameBS, true}};
  for (const Plate& p : plates) {
    ASSERT_TRUE(p.plate.Get() && p.text.Get());
    EXPECT_EQ(p.plate->gameObject()->activeInHierarchy(), p.shown) << p.text->text;
    if (!p.shown) continue;
    const float width = p.plate->gameObject()->GetComponent<ui::RectTransform>()->sizeDelta.x;
    // The text is measured with the rasterizer at the label's own font size, so the bound follows
    // each name's length instead of a fixed width.
    EXPECT_GT(width, static_cast<float>(TextRasterizer::Main().Measure(p.text->text, p.text->fontSize).width)) << p.text->text;
    EXPECT_LT(p.plate->gameObject()->transform().GetSiblingIndex(), p.text->gameObject()->transform().GetSiblingIndex())
        << "the plate is drawn under its text";
  }
  // The click comes after the window was refilled by hand, and must still reach the referee and
  // the host. A count of exactly 1 also catches a return reported twice.
  ASSERT_TRUE(driver.Click("Match UI/Box Score/Continue")) << driver.error();
  EXPECT_TRUE(ref.GetGameEnded());
  EXPECT_EQ(m.host.returns, 1);
}

// Each row sets the play flag, the carrier and the two loose balls, then asks CarriedBallSpot
// whether and where to draw the ball. The function returns false when there is nothing to draw,
// and the position is read only when it returned true.
TEST(CarriedBallTest, TheBallShowsAtTheSpotInTheHandsOrNotAtAllWhenAnotherBallFlies) {
  QuietMatch m;
  ASSERT_TRUE(m.BuildQuiet());
  GameManager& ref = *m.scene->referee;
  m.RunToTheField();
  ref.SetupPossessionPlayerParentGroups();
  StateManager* carrier = nullptr;
  // There is no break, so the last active player who is not the kicker becomes the carrier. Which
  // one it is doesn't matter, since positions are compared with that same player.
  for (StateManager* p : ref.allPlayersList)
    if (p->ActiveInHierarchy() && p->PlayerPosition != Position::K) carrier = p;
  ASSERT_TRUE(carrier);
  if (ref.kickBall) ref.kickBall->SetActive(false);
  // The first row has a carrier as well, yet expects x = -12.5 and y = 0: before the snap the spot
  // decides, not where the carrier stands.
  ref.currentLOS = -12.5f;
  struct Case {
    const char* name;
    bool inPlay, withCarrier, passBall, kickBall, shown;
  } cases[] = {
      {"before the snap: at the spot", false, true, false, false, true},
      {"during the play: in the hands", true, true, false, false, true},
      {"a pass in flight", true, false, true, false, false},
      {"a kick set up", false, false, false, true, false},
      {"in play with no carrier", true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ref.inPlay = c.inPlay;
    ref.currentBallCarrier = c.withCarrier ? carrier : nullptr;
    ref.passBall->SetActive(c.passBall);
    ref.kickBall->SetActive(c.kickBall);
    Vec2 at;
    ASSERT_EQ(CarriedBallSpot(ref, at), c.shown);
    if (!c.shown) continue;
    if (c.inPlay) {
      // Half a unit of slack on each axis leaves room for the ball to sit beside the player's own
      // position, as it does in his hands.
      EXPECT_NEAR(at.x, carrier->WorldPosition().x, 0.5f);
      EXPECT_NEAR(at.y, carrier->WorldPosition().y, 0.5f);
    } else {
      EXPECT_FLOAT_EQ(at.x, -12.5f);
      EXPECT_FLOAT_EQ(at.y, 0.f);
    }
  }
  RefereeTestAccess(ref).gameOver() = true;
  Vec2 at;
  EXPECT_FALSE(CarriedBallSpot(ref, at)) << "after the match";
}

// The last two arguments of Confined are half the view's width and height, and the centre may move
// only as far as keeps the whole view in the rectangle. With x from -60 to 60 and a half width of
// 21.3 the limit is 60 - 21.3 = 38.7, so -55 becomes -38.7 while 20 stays. Vertically 12 - 12
// leaves only 0.
TEST(CameraConfineTest, TheViewStaysInsideTheField) {
  VirtualCamera rig;
  rig.confine = true;
  rig.confineMin = {-60, -12};
  rig.confineMax = {60, 12};
  struct Case {
    Vec2 at, want;
  } cases[] = {
      {{0, 3}, {0, 0}},         // a view as tall as the rectangle is centred on it
      {{-55, 0}, {-38.7f, 0}},  // a kickoff from deep: the end line is the view's edge
      {{58, -2}, {38.7f, 0}},
      {{20, 0}, {20, 0}},
  };
  for (const Case& c : cases) {
    const Vec2 got = rig.Confined(c.at, 21.3f, 12.f);
    EXPECT_NEAR(got.x, c.want.x, 1e-3f) << c.at.x;
    EXPECT_NEAR(got.y, c.want.y, 1e-3f) << c.at.x;
  }
  rig.confine = false;
  // With the flag off the same kind of request passes through unchanged, even though -55 is beyond
  // the 38.7 limit.
  EXPECT_EQ(rig.Confined({-55, 3}, 21.3f, 12.f).x, -55.f);
}

// The distance runs from the ball to a point 10 yards from the chains, in the direction given by
// the sign of scale, and a started yard counts as a whole one. From -16.5 with chains at -20 the
// target is -10, so 6.5 reads as 7, and 0.2 reads as 1. With scale -1, chains at 25 give 15, which
// is 5 from 20. Chains at 42 would give 52, and the text says Goal instead.
TEST(RibbonTest, DistanceToGoAndReadableAbbreviations) {
  struct Case {
    float los, chains, scale;
    const char* want;
  } cases[] = {
      {-20, -20, 1, "& 10"}, {-16.5f, -20, 1, "& 7"}, {-10.2f, -20, 1, "& 1"},
      {20, 25, -1, "& 5"},   {45, 42, 1, "& Goal"},
  };
  for (const Case& c : cases) EXPECT_EQ(DistanceText(c.los, c.chains, c.scale), c.want) << c.los;
  {
    QuietMatch m;
    ASSERT_TRUE(m.BuildQuiet());
    GameManager& ref = *m.scene->referee;
    // The same numbers as the second row above, now taken from the chains' transform: its position
    // gives the start and the sign of its scale the direction. The frame has to run before the
    // label is read.
    ref.chains->transform().localPosition.x = -20;
    ref.chains->transform().localScale.x = 1;
    ref.currentLOS = -16.5f;
    m.engine.RunFrame();
    ui::UiDriver driver(m.view->uiSystem());
    EXPECT_EQ(driver.ReadText("Match UI/Ribbon/Distance"), "& 7") << "the ribbon says the distance to go";
  }

  // Every prebuilt team's abbreviation reads on the ribbon (or on the plate it gets).
  const AssetDatabase& db = test::SharedShippedContent().db;
  const TeamsDatabase* teams = db.Get<TeamsDatabase>("Prebuilt Teams");
  ASSERT_TRUE(teams);
  const ColorRGBA ribbon{28 / 255.f, 36 / 255.f, 72 / 255.f, 1}, plate{0.93f, 0.93f, 0.9f, 1};
  for (const auto& t : teams->teamsList) {
    ASSERT_TRUE(t && t->jerseySet);
    const ColorRGBA text = t->jerseySet->textColor;
    // The contrast is taken against the background the name really gets: the plate if
    // NeedsNamePlate asks for one, otherwise the ribbon. A wrong answer from NeedsNamePlate
    // therefore shows up here as a contrast below 3.
    const float c = ContrastRatio(text, NeedsNamePlate(text) ? plate : ribbon);
    EXPECT_GE(c, 3.f) << t->name();
  }
  EXPECT_FALSE(NeedsNamePlate({1, 1, 1, 1}));
  EXPECT_TRUE(NeedsNamePlate({0.3f, 0.1f, 0.4f, 1}));
}

TEST(PlayCardsTest, EachPlaysDiagramIsDrawnFromItsRoutesAndTheNoteSaysWhatTheCardsCannotDo) {
  const AssetDatabase& db = test::SharedShippedContent().db;
  // Plays that send their players differently (another formation, or another state for a
  // position) draw different cards; plays authored alike draw alike.
  auto sends = [](const Play& p) {
    // A play's signature is its formation's name followed by each position's initial state in
    // authored order. A missing formation or state adds an empty name, so such plays can still be
    // compared.
    std::string s = p.formation ? p.formation->name() : "";
    for (const PlayData& d : p.positions) s += "|" + (d.initialPlayState ? d.initialPlayState->name() : std::string());
    return s;
  };
  for (const Playbook* book : db.All<Playbook>()) {
    for (const auto* side : {&book->offensivePlays, &book->defensivePlays}) {
      // A new map for each side of each book, so a picture is compared only with the others on
      // that side, not across offense and defense or between books.
      std::map<std::string, std::string> drawnBy;  // picture -> how the play sends its players
      for (const auto& play : *side) {
        ASSERT_TRUE(play);
        const TexturePtr t = DrawPlayDiagram(*play);
        const auto px = t->Pixels32();
        const std::string bytes(reinterpret_cast<const char*>(px.data()), px.size() * sizeof(Color32));
        // emplace keeps the first entry when the picture is already known, so it->second is the
        // signature of the first play that drew it. A repeated picture passes only if both plays
        // send their players the same way.
        const auto [it, fresh] = drawnBy.emplace(bytes, sends(*play));
        EXPECT_TRUE(fresh || it->second == sends(*play))
            << book->name() << ": \"" << play->name() << "\" draws another play's card";
      }
    }
  }
  // A pass play's receivers run past the line; a drop leaves the quarterback behind it.
  const Play* slants = db.Get<Play>("Slants");
  ASSERT_TRUE(slants);
  bool receiverDownfield = false;
  for (const DiagramMark& mk : DiagramMarks(*slants)) {
    // Downfield is +x in the diagram, so the route must end more than 3 units beyond the player's
    // starting spot. The flag starts false, so a diagram without this receiver fails too.
    if (mk.position == Position::WR1) receiverDownfield = mk.path.back().x > mk.spot.x + 3;
    if (mk.position == Position::QB) {
      EXPECT_LE(mk.path.back().x, mk.spot.x);
    }
  }
  EXPECT_TRUE(receiverDownfield);

  struct Case {
    bool offense, tryPending;
    int down;
    bool hasNote;
  } notes[] = {{true, false, 1, false}, {true, false, 4, true}, {true, true, 1, true}, {false, false, 4, false}};
  for (const Case& c : notes) EXPECT_EQ(!PlaySelectNote(c.offense, c.tryPending, c.down).empty(), c.hasNote) << c.down;
}

// Visibility needs both the referee's request and a suitable last-used device. The steps build on
// each other without releasing anything: the key is still held when the touch begins, so the
// latest input decides. Shown and hidden alternate, so every step after the first must change the
// state, and reordering them would weaken that.
TEST(OnScreenControlsTest, ShownForTouchAndTheMouseHiddenForKeysAndTheGamepad) {
  QuietMatch m;
  ASSERT_TRUE(m.BuildQuiet());
  UIManager& ui = *m.view->ui;
  Input& in = m.scene->input();
  ui.SetMobileControls(true);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool shown;
  } steps[] = {
      {"nothing used yet", [] {}, true},
      {"a key", [&] { in.SetKey(Key::Space, true); }, false},
      {"a touch", [&] { in.BeginTouch(3, 100, 100); }, true},
      {"the stick of a gamepad", [&] { in.SetPadStick(0.9f, 0); }, false},
      {"the mouse moved", [&] { in.SetPointerPosition(400, 300); }, true},
      {"a gamepad button", [&] { in.SetPadButton(PadButton::A, true); }, false},
  };
  for (const Step& s : steps) {
    s.act();
    m.engine.RunFrame();
    EXPECT_EQ(ui.mobileControls->activeSelf(), s.shown) << s.what;
  }
  in.ReleaseAll();
  // Moving the pointer makes the mouse the latest device, which alone would show the controls, so
  // their absence below comes from the referee's request.
  in.SetPointerPosition(10, 10);
  ui.SetMobileControls(false);
  m.engine.RunFrame();
  EXPECT_FALSE(ui.mobileControls->activeSelf()) << "the referee hid them";
  // Each button names its key.
  ui::UiDriver driver(m.view->uiSystem());
  EXPECT_EQ(driver.ReadText("Match UI/Mobile Controls/Action/Key"), "Space");
  EXPECT_EQ(driver.ReadText("Match UI/Mobile Controls/PassB/Key"), "J");
  EXPECT_EQ(driver.ReadText("Match UI/Mobile Controls/PassY/Key"), "L");
}

TEST(FieldArtTest, TheYardNumbersArePaintedAtEveryTenYardLine) {
  const AssetDatabase& db = test::SharedShippedContent().db;
  const ImageAsset* image = db.Get<ImageAsset>("Field");
  ASSERT_TRUE(image);
  std::string error;
  const TexturePtr field = LoadSharedTexture(db.root() / image->file_path, &error);
  ASSERT_TRUE(field) << error;
  // 4 texels a yard: the ten-yard lines of the field (goal lines at 10 and 110 yards).
  auto litNear = [&](int yard, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = yard * 4 - 9; x <= yard * 4 + 9; ++x) {
        const Color32 c = field->GetPixel32(x, y);
        // The centre column is left out because the painted yard line itself would count as lit.
        // For yard 20 the scan covers x 71 to 89 without 80, so only paint beside the line is
        // counted.
        n += c.r > 200 && c.g > 200 && c.b > 200 && x != yard * 4;
      }
    return n;
  };
  for (int yard = 20; yard <= 100; yard += 10) {
    EXPECT_GT(litNear(yard, 6, 15), 20) << "numbers by one sideline at yard " << yard;
    // These rows mirror 6 to 15 from the opposite edge: Height - 1 - 15 and Height - 1 - 6.
    EXPECT_GT(litNear(yard, field->Height() - 16, field->Height() - 7), 20) << "numbers by the other at yard " << yard;
  }
  EXPECT_EQ(litNear(15, 6, 15), 0) << "no number between the lines";
}

TEST(AnnouncementTest, TheNextPlayClearsTheLastAnnouncement) {
  QuietMatch m;
  ASSERT_TRUE(m.BuildQuiet());
  GameManager& ref = *m.scene->referee;
  UIManager& ui = *m.view->ui;
  ui.SetAnnouncement("Penalty!");
  m.engine.RunFrame();
  EXPECT_TRUE(ui.announcement->gameObject()->activeSelf()) << "shown until the next play";
  // Raising the count of plays stands in for the next play; nothing asks the display to clear. The
  // frame run before it shows that time passing alone doesn't remove the text.
  ++RefereeTestAccess(ref).playsRun();
  m.engine.RunFrame();
  EXPECT_FALSE(ui.announcement->gameObject()->activeSelf());
}

}  // namespace
}  // namespace kx
