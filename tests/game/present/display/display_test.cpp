// The match display driven as a player and the referee drive it: play buttons clicked through
// the interface, the kick meters' pictures following the referee's meters, the off-screen
// marker at the screen edge, and the players' names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/build.h"
#include "engine/ui/driver.h"
#include "game/core/player_profile.h"
#include "game/core/session_links.h"
#include "tests/game/present/match_fixture.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx {
namespace {

struct QuietMatch : testing::QuietMatch {
  const Team& LocalTeam() const {
    return scene->referee->GetHomeTeam()->controller == Controller::Player1 ? *scene->referee->GetHomeTeam()
                                                                            : *scene->referee->GetAwayTeam();
  }
};

TEST(PlaySelectDisplayTest, ClickingAPlayButtonHandsThatPlayToTheReferee) {
  QuietMatch m;
  ASSERT_TRUE(m.BuildQuiet());
  GameManager& ref = *m.scene->referee;
  UIManager& ui = *m.view->ui;
  const Playbook& book = *m.LocalTeam().playbook;
  ui::UiDriver driver(m.view->uiSystem());
  ui.SetVSScreenPanel(false);  // the referee hides it once the introduction runs
  struct Case {
    bool defense;
    int slot;
  } cases[] = {{false, 3}, {true, 5}, {false, 0}, {true, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.defense ? "defense" : "offense") + " slot " + std::to_string(c.slot));
    ui.SetOffensePlaySelectPanel(!c.defense);
    ui.SetDefensePlaySelectPanel(c.defense);
    RefereeTestAccess(ref).selectedOffensivePlay() = RefereeTestAccess(ref).selectedDefensivePlay() = nullptr;
    const std::string path = std::string("Match UI/") + (c.defense ? "Defense" : "Offense") + " Play Select/Play " +
                             std::to_string(c.slot);
    const Play& expected = *(c.defense ? book.defensivePlays : book.offensivePlays)[static_cast<std::size_t>(c.slot)];
    // The button shows the play's name and its authored picture.
    EXPECT_EQ(driver.ReadText(path), expected.playName);
    const ui::Image* picture = ui::FindChild<ui::Image>(driver.Find(path), "Picture");
    ASSERT_TRUE(picture && picture->sprite);
    ASSERT_TRUE(driver.Click(path)) << driver.error();
    EXPECT_EQ(c.defense ? ref.GetSelectedDefensivePlay() : ref.GetSelectedOffensivePlay(), &expected);
    EXPECT_EQ(c.defense ? ref.GetSelectedOffensivePlay() : ref.GetSelectedDefensivePlay(), nullptr)
        << "the other side's choice is left alone";
  }
  // A hidden panel takes no clicks.
  ui.SetDefensePlaySelectPanel(false);
  RefereeTestAccess(ref).selectedDefensivePlay() = nullptr;
  EXPECT_FALSE(driver.Click("Match UI/Defense Play Select/Play 1"));
  EXPECT_EQ(ref.GetSelectedDefensivePlay(), nullptr);
}

TEST(KickMeterDisplayTest, ThePicturesFollowTheRefereesMeters) {
  QuietMatch m;
  ASSERT_TRUE(m.BuildQuiet());
  GameManager& ref = *m.scene->referee;
  UIManager& ui = *m.view->ui;
  ui.SetVSScreenPanel(false);
  KickPowerBar& bar = *ref.kickPowerBar;
  KickDirectionMeter& meter = *ref.kickDirectionMeter;
  GameObject* barView = ui.kickPowerBar.Get();
  GameObject* meterView = ui.kickDirectionMeter.Get();
  ASSERT_TRUE(barView && meterView);
  EXPECT_FALSE(barView->activeSelf());
  EXPECT_FALSE(meterView->activeSelf());

  // Power: the fill shows the bar's value, drawn from the bottom of the frame.
  ui.SetKickPowerBar(true);
  bar.SetFill(false);
  bar.fillAmount = 0.6f;
  m.engine.RunFrame();
  const auto* fill = ui::FindChild<ui::Image>(barView, "Fill");
  ASSERT_TRUE(fill);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.6f);
  const FrameBuffer& frame = Renderer2D::Of(m.engine).Frame();
  const ui::Rect r = fill->rectTransform()->CanvasRect();
  auto lit = [&](float share) {
    const Color32 c = frame.At(static_cast<int>(r.center().x), static_cast<int>(r.y + r.height * share));
    return c.r + c.g > 250;
  };
  EXPECT_TRUE(lit(0.3f)) << "below the fill line";
  EXPECT_FALSE(lit(0.8f)) << "above the fill line";
  bar.fillAmount = 0.9f;
  m.engine.RunFrame();
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.9f);
  EXPECT_TRUE(lit(0.8f));

  // Direction: showing the meter starts the referee's swing; the needle shows its angle, toward
  // -x for a kicker facing left; hiding it stops the swing.
  ui.SetKickDirectionMeter(true);
  EXPECT_TRUE(meter.shouldRotate);
  // The window of angles that reach the target: 5 degrees above straight down to 5 below.
  meter.sliderRotation = 5;
  meter.sliderValue = 10.f / 360.f;
  const GameObject* upper = ui::FindChild(meterView, "Window Upper");
  const GameObject* lower = ui::FindChild(meterView, "Window Lower");
  ASSERT_TRUE(upper && lower);
  const GameObject* needle = ui::FindChild(meterView, "Needle");
  const auto* dial = ui::FindChild<ui::Image>(meterView, "Dial");
  ASSERT_TRUE(needle && dial);
  for (float facing : {0.05f, -0.05f}) {
    meter.transform().localScale.x = facing;
    for (int i = 0; i < 7; ++i) {
      m.engine.RunFrame();
      ASSERT_LE(std::abs(meter.arrowAngle), 20.f);
      const float expected = facing > 0 ? meter.arrowAngle : 180.f - meter.arrowAngle;
      EXPECT_FLOAT_EQ(needle->transform().localRotation, expected) << "facing " << facing << " frame " << i;
    }
    EXPECT_EQ(dial->gameObject()->transform().localScale.x, facing > 0 ? 1.f : -1.f);
    EXPECT_NEAR(upper->transform().localRotation, facing > 0 ? 5.f : 175.f, 1e-4f);
    EXPECT_NEAR(lower->transform().localRotation, facing > 0 ? -5.f : 185.f, 1e-4f);
  }
  ui.SetKickDirectionMeter(false);
  ui.SetKickPowerBar(false);
  EXPECT_FALSE(meter.shouldRotate);
  EXPECT_FALSE(meterView->activeSelf());
  EXPECT_FALSE(barView->activeSelf());
}

TEST(OffScreenMarkerDisplayTest, TheArrowSitsInsideTheEdgeNearestThePlayerAndHidesWhenHeIsBack) {
  QuietMatch m;
  ASSERT_TRUE(m.BuildQuiet());
  const std::vector<StateManager*> onField = m.RunToTheField();
  ASSERT_FALSE(onField.empty());
  UIManager& ui = *m.view->ui;
  GameObject* arrow = ui::FindChild(m.engine.Find("Match UI"), "Off Screen Marker/Arrow");
  ASSERT_TRUE(arrow);
  EXPECT_FALSE(arrow->activeSelf());
  // Freeze the match: the referee hides the marker when a play ends, and players run.
  GameManager& ref = *m.scene->referee;
  ref.SetEnabled(false);
  for (StateManager* s : onField) s->SetEnabled(false);
  // One without the ball: off the top or bottom edge is past a sideline.
  StateManager* p = *std::find_if(onField.begin(), onField.end(), [](StateManager* s) { return !s->hasBall; });
  const Camera* camera = m.engine.FindObjectOfType<Camera>();
  const float w = kMatchWidth, h = kMatchHeight, pad = 10;
  // Screen points (pixels, origin bottom-left) the player is put at; where the arrow goes.
  struct Case {
    const char* edge;
    Vec2 at;
    float facing;
  } cases[] = {{"left", {-200, 500}, -1},
               {"right", {w + 300, 300}, 1},
               {"top", {700, h + 200}, 1},
               {"bottom", {1200, -150}, 1},
               {"top left corner", {-50, h + 90}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    const Vec3 world = camera->ScreenToWorldPoint({c.at.x, c.at.y, 0});
    p->transform().SetPosition({world.x, world.y, p->transform().position().z});
    ui.SetOSI(p, true);
    m.engine.RunFrame();
    m.engine.RunFrame();
    ASSERT_TRUE(arrow->activeInHierarchy());
    const Vec3 s = camera->WorldToScreenPoint(p->transform().position());
    auto edge = [pad](float v, float max) { return v < 0 ? pad : v > max ? max - pad : v; };
    const Vec2 placed = arrow->GetComponent<ui::RectTransform>()->anchoredPosition;
    EXPECT_NEAR(placed.x, edge(s.x, w), 6.f);
    EXPECT_NEAR(placed.y, edge(s.y, h), 6.f);
    EXPECT_EQ(arrow->transform().localScale.x, c.facing);
  }
  // Back in view: the player's own visibility call hides the marker (he is the steered one).
  ref.currentControlledDefender = p;
  const Vec3 middle = camera->ScreenToWorldPoint({w / 2, h / 2, 0});
  p->transform().SetPosition({middle.x, middle.y, p->transform().position().z});
  m.engine.RunFrame();
  m.engine.RunFrame();
  EXPECT_FALSE(arrow->activeInHierarchy());
  // No player, or a hidden one: hidden.
  ui.SetOSI(p, true);
  m.engine.RunFrame();
  ASSERT_TRUE(arrow->activeInHierarchy());
  ui.SetOSI(nullptr, true);
  m.engine.RunFrame();
  EXPECT_FALSE(arrow->activeInHierarchy());
  // The referee's hide (end of a play, start of a selection) reaches the marker.
  ui.SetOSI(p, true);
  m.engine.RunFrame();
  ASSERT_TRUE(arrow->activeInHierarchy());
  m.view->ui->SetOSI(nullptr, false);
  m.engine.RunFrame();
  EXPECT_FALSE(arrow->activeInHierarchy());
  ref.currentControlledDefender = nullptr;
}

class FriendBackend : public BackendLink {
 public:
  bool userIsVerified() const override { return false; }
  std::string GetDisplayName() const override { return "Player"; }
  std::string player4digitID() const override { return "0000"; }
  bool ServerClockKnown() const override { return false; }
  int32_t ServerMonth() const override { return 1; }
  DateTime savedUTCTime() const override { return DateTime::MinValue(); }
  void AddTimeFirstSavedListener(std::function<void()>) override {}
  std::string networkPlayerDisplayName() const override { return "Robin"; }
  void StartMultiplayerSearch() override {}
};

TEST(MatchNamesDisplayTest, TheLocalTeamShowsTheProfilesNameAndTheOtherAIOrTheFriend) {
  struct Case {
    GameType type;
    const char* other;
  } cases[] = {{GameType::Exhibition, "AI"}, {GameType::FriendlyChallenge, "Robin"}};
  FriendBackend backend;
  SessionLinks::Get().backend = &backend;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    QuietMatch m;
    PlayerProfile profile;
    profile.userDisplayName = "Casey";
    m.host.profile = &profile;
    m.host.gameType = c.type;
    ASSERT_TRUE(m.BuildQuiet());
    const GameManager& ref = *m.scene->referee;
    const bool localHome = ref.GetHomeTeam()->controller == Controller::Player1;
    const UIManager& ui = *m.view->ui;
    EXPECT_EQ(ui.homeUsernameTxt->text, localHome ? "Casey" : c.other);
    EXPECT_EQ(ui.awayUsernameTxt->text, localHome ? c.other : "Casey");
    // The versus screen shows both logos.
    EXPECT_TRUE(ui.homeHelmetSprite->sprite && ui.awayHelmetSprite->sprite);
  }
  SessionLinks::Get().backend = nullptr;
}

TEST(MatchNamesDisplayTest, LocalNameFallsBackToTheAuthoredProfileThenPlayer) {
  test::ShippedContent content;  // the authored profile is changed below
  AssetDatabase& db = content.db;
  PlayerProfile* authored = db.Get<PlayerProfile>(kCurrentPlayerProfileName);
  ASSERT_TRUE(authored);
  authored->userDisplayName = "Dana";
  PlayerProfile own;
  own.userDisplayName = "Casey";
  LocalMatchHost host, emptyHost;
  host.profile = &own;
  EXPECT_EQ(LocalDisplayName(&host, &db), "Casey");
  EXPECT_EQ(LocalDisplayName(&emptyHost, &db), "Dana");
  EXPECT_EQ(LocalDisplayName(nullptr, nullptr), "Player");
}

}  // namespace
}  // namespace kx
