// The players' animation: the authored animator answers every call the match makes with the
// right clip, the drawn players run it (mirrored when they face -x), animators leave the
// simulation alone, and every formation stands on the field between the sidelines.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "apps/kxgame/asset_types.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/match/animation_names.h"
#include "game/match/headless_match.h"
#include "game/present/player_sprites.h"
#include "tests/game/present/match_fixture.h"
#include "tests/shipped_content.h"

namespace kx {
namespace {

// All of data/, loaded once for the tests that only read it.
class PlayerAnimData : public ::testing::Test {
 protected:
  // Borrows pointers into the one shared load, so tests on this fixture must not change the
  // database: an edit would leak into every later test that reads it. Nothing is freed here
  // because the fixture owns neither object.
  void SetUp() override {
    db = &test::SharedShippedContent().db;
    report = &test::SharedShippedContent().report;
  }
  AssetDatabase* db = nullptr;
  const LoadReport* report = nullptr;
};

// Looks the clip up through the current state's definition instead of asking for the sprite being
// shown. The animator must already have a controller, since the pointer is used unchecked; a state
// that is not found or has no clip gives an empty string.
std::string ClipOf(const AnimatorRuntime& a) {
  const AnimStateDef* s = a.Controller()->FindState(a.CurrentState());
  return s && s->clip ? s->clip->name() : "";
}

// Each case drives a bare AnimatorRuntime with the same Play, SetBool and SetFloat calls, then
// checks where it ended up. No engine or scene takes part, so a failure points at the authored
// controller or the runtime.
TEST_F(PlayerAnimData, EveryCallTheMatchMakesShowsItsClip) {
  ASSERT_TRUE(report->ok()) << report->ToString();
  const auto* controller = db->Get<AnimatorController>(kPlayerAnimatorName);
  ASSERT_NE(controller, nullptr);
  using Steps = std::function<void(AnimatorRuntime&)>;
  // Advances in steps of 0.02 s, the way a running match would, so that transitions needing
  // several updates can happen. The time is a summed float, so 0.1 s is about five updates and
  // rounding may add one; keep expected durations well clear of a transition's edge.
  auto frames = [](AnimatorRuntime& a, float seconds) {
    for (float t = 0; t < seconds; t += 0.02f) a.Update(0.02f);
  };
  // State and clip are checked separately because states can share a clip: Idle and
  // Placeholder_Idle both show player_idle, so the clip alone would not tell them apart.
  struct Case {
    const char* what;
    Steps steps;
    const char* state;
    const char* clip;
  } cases[] = {
      {"idle by default", [](AnimatorRuntime&) {}, "Idle", "player_idle"},
      {"pre-snap pose holds",
       [&](AnimatorRuntime& a) {
         // No parameter is set, so a full second in the pose shows that it does not time out by
         // itself within that span.
         a.Play("Lineman_Presnap");
         frames(a, 1);
       },
       "Lineman_Presnap", "player_stance"},
      {"the snap ends the pose",
       [&](AnimatorRuntime& a) {
         a.Play("Lineman_Presnap");
         a.SetBool("PlayStart", true);
         frames(a, 0.1f);
       },
       "Idle", "player_idle"},
      {"the QB holds the ball at the snap",
       [&](AnimatorRuntime& a) {
         a.Play("Lineman_Presnap");
         // Both flags are set before the first update, so the pose sees them together and must
         // lead to BallIdle. The catch case further down sets HasBall on a runner and expects
         // Catch instead.
         a.SetBool("HasBall", true);
         a.SetBool("PlayStart", true);
         frames(a, 0.1f);
       },
       "BallIdle", "player_ball_idle"},
      {"the kicker walks out of his pose",
       [&](AnimatorRuntime& a) {
         a.Play("Lineman_Presnap");
         // PlayStart is left unset on purpose: movement alone has to release the pose.
         a.SetFloat("horizontal", 1);
         frames(a, 0.1f);
       },
       "Run", "player_run"},
      {"field-goal WR1",
       [&](AnimatorRuntime& a) {
         a.Play("Placeholder_Idle");
         frames(a, 1);
       },
       "Placeholder_Idle", "player_idle"},
      {"run ahead",
       [&](AnimatorRuntime& a) {
         a.SetFloat("horizontal", 1);
         frames(a, 0.1f);
       },
       "Run", "player_run"},
      {"run back (facing the other way)",
       [&](AnimatorRuntime& a) {
         a.SetFloat("horizontal", -1);
         frames(a, 0.1f);
       },
       "RunBack", "player_run_back"},
      {"run up",
       [&](AnimatorRuntime& a) {
         a.SetFloat("vertical", 1);
         frames(a, 0.1f);
       },
       "RunUp", "player_run_up"},
      {"run down",
       [&](AnimatorRuntime& a) {
         a.SetFloat("vertical", -1);
         frames(a, 0.1f);
       },
       "RunDown", "player_run_down"},
      {"diagonal runs sideways",
       [&](AnimatorRuntime& a) {
         // With both axes at 1 the vertical states would fit as well; this pins down that
         // horizontal movement wins.
         a.SetFloat("vertical", 1);
         a.SetFloat("horizontal", 1);
         frames(a, 0.1f);
       },
       "Run", "player_run"},
      {"stopping",
       [&](AnimatorRuntime& a) {
         a.SetFloat("horizontal", 1);
         frames(a, 0.1f);
         a.SetFloat("horizontal", 0);
         frames(a, 0.1f);
       },
       "Idle", "player_idle"},
      {"a catch",
       [&](AnimatorRuntime& a) {
         // He has to be running before the ball arrives, and only 0.1 s may pass afterwards,
         // because Catch is a passing state: the next case shows it gone within a second.
         a.SetFloat("horizontal", 1);
         frames(a, 0.1f);
         a.SetBool("HasBall", true);
         frames(a, 0.1f);
       },
       "Catch", "player_catch"},
      {"running with the ball after the catch",
       [&](AnimatorRuntime& a) {
         a.SetFloat("horizontal", 1);
         a.SetBool("HasBall", true);
         frames(a, 1);
       },
       "BallRun", "player_ball_run"},
      {"the ball carried back",
       [&](AnimatorRuntime& a) {
         a.SetBool("HasBall", true);
         // The second of standing still lets the catch play out. Without it the turn would be
         // tested from Catch and not from carrying the ball.
         frames(a, 1);
         a.SetFloat("horizontal", -1);
         frames(a, 0.1f);
       },
       "BallRunBack", "player_ball_run_back"},
      {"the ball carried up",
       [&](AnimatorRuntime& a) {
         a.SetBool("HasBall", true);
         frames(a, 1);
         a.SetFloat("vertical", 1);
         frames(a, 0.1f);
       },
       "BallRunUp", "player_ball_run_up"},
      {"the ball lost",
       [&](AnimatorRuntime& a) {
         a.SetBool("HasBall", true);
         frames(a, 1);
         a.SetBool("HasBall", false);
         frames(a, 0.1f);
       },
       "Idle", "player_idle"},
      {"the throw",
       [&](AnimatorRuntime& a) {
         // Together with the next case this brackets the throw's length: still playing at 0.2 s,
         // back to Idle by 1 s. The kick cases below do the same.
         a.Play("QB_Throw");
         frames(a, 0.2f);
       },
       "QB_Throw", "player_throw"},
      {"after the throw",
       [&](AnimatorRuntime& a) {
         a.Play("QB_Throw");
         frames(a, 1);
       },
       "Idle", "player_idle"},
      {"a dive",
       [&](AnimatorRuntime& a) {
         // Diving stays true, so 1.5 s later he must still be down. The next case clears the flag
         // and expects Idle within 0.1 s, which makes the flag, not the clip's length, what ends a
         // dive.
         a.Play("Dive");
         a.SetBool("Diving", true);
         frames(a, 1.5f);
       },
       "Dive", "player_dive"},
      {"up from the dive",
       [&](AnimatorRuntime& a) {
         a.Play("Dive");
         a.SetBool("Diving", true);
         frames(a, 1);
         a.SetBool("Diving", false);
         frames(a, 0.1f);
       },
       "Idle", "player_idle"},
      {"an engagement",
       [&](AnimatorRuntime& a) {
         // "Engage" names both a bool parameter and a state. The flag keeps the state going, so it
         // is raised before any update runs; clearing it in the next case ends the engagement.
         a.SetBool("Engage", true);
         a.Play("Engage");
         frames(a, 2);
       },
       "Engage", "player_engage"},
      {"the engagement over",
       [&](AnimatorRuntime& a) {
         a.SetBool("Engage", true);
         a.Play("Engage");
         frames(a, 1);
         a.SetBool("Engage", false);
         frames(a, 0.1f);
       },
       "Idle", "player_idle"},
      // The tackle ends the play at once (PlayStart false): the carrier stays down till the next pose.
      {"tackled stays down",
       [&](AnimatorRuntime& a) {
         a.SetBool("PlayStart", true);
         a.Play("Tackled");
         a.SetBool("PlayStart", false);
         frames(a, 3);
       },
       "Tackled", "player_tackled"},
      {"pushed back",
       [&](AnimatorRuntime& a) {
         // Checked at 1 s here and at 1.6 s in the next case, one on each side of the 1.5 s
         // recovery.
         a.Play("Thrown");
         frames(a, 1);
       },
       "Thrown", "player_thrown"},
      {"up after the 1.5 s recovery",
       [&](AnimatorRuntime& a) {
         a.Play("Thrown");
         frames(a, 1.6f);
       },
       "Idle", "player_idle"},
      {"victory A",
       [&](AnimatorRuntime& a) {
         a.Play("VictoryA");
         frames(a, 5);
       },
       "VictoryA", "player_victory_a"},
      {"victory B",
       [&](AnimatorRuntime& a) {
         a.Play("VictoryB");
         frames(a, 5);
       },
       "VictoryB", "player_victory_b"},
      {"the holder kneels through the snap",
       [&](AnimatorRuntime& a) {
         // Unlike Lineman_Presnap, which PlayStart ends, the kneel has to survive the same flag.
         a.Play("Holder_Kneel");
         a.SetBool("PlayStart", true);
         frames(a, 1);
       },
       "Holder_Kneel", "player_kneel"},
      {"the kick",
       [&](AnimatorRuntime& a) {
         a.Play("Kick");
         frames(a, 0.2f);
       },
       "Kick", "player_kick"},
      {"after the kick",
       [&](AnimatorRuntime& a) {
         a.Play("Kick");
         frames(a, 1);
       },
       "Idle", "player_idle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh runtime for each case keeps parameters and state from carrying over, so the cases
    // can be reordered or extended freely.
    AnimatorRuntime a;
    a.SetController(controller);
    c.steps(a);
    EXPECT_EQ(a.CurrentState(), c.state);
    EXPECT_EQ(ClipOf(a), c.clip);
    // The first case runs no update at all, so setting the controller must by itself enter the
    // default state and supply a sprite.
    EXPECT_NE(a.CurrentSprite(), nullptr);
  }
}

TEST_F(PlayerAnimData, EveryNameTheMatchUsesIsAuthoredAndAnUnknownOneIsReportedOnce) {
  ASSERT_TRUE(report->ok()) << report->ToString();
  // The names are gathered from the loaded content as well as checked against it. The two lookups
  // that follow guard against a collector that finds too little, which would let the check below
  // pass with nothing to compare.
  const AnimationNamesUsed used = CollectAnimationNames(*db);
  EXPECT_TRUE(used.states.contains("Holder_Kneel"));  // from the authored holder state
  EXPECT_TRUE(used.states.contains("Kick"));
  for (const std::string& problem : CheckPlayerAnimator(*db)) ADD_FAILURE() << problem;

  AnimatorRuntime a;
  a.SetController(db->Get<AnimatorController>(kPlayerAnimatorName));
  a.Play("Idle");
  // Capturing starts after the valid Play, so only the two refused calls can add lines. Both must
  // return false, but the second must stay silent.
  LogCapture capture;
  EXPECT_FALSE(a.Play("Moonwalk"));
  EXPECT_FALSE(a.Play("Moonwalk"));
  int warnings = 0;
  for (const auto& line : capture.Lines()) warnings += line.text.find("'Moonwalk'") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(a.CurrentState(), "Idle");  // nothing changed
}

TEST(PlayerAnimatorCheck, NamesTheMissingStatesAndParameters) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  const auto dir = std::filesystem::temp_directory_path() / ("kx_anim_check_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before LoadAll reads it. The controller lacks Engage, gives horizontal the wrong
    // kind and has Idle as its single state.
    std::ofstream(dir / "animator.json") << R"({"type": "AnimatorController", "name": "Player Animator",
      "parameters": [{"name": "horizontal", "kind": "bool"}, {"name": "vertical", "kind": "float"},
                     {"name": "PlayStart", "kind": "bool"}, {"name": "HasBall", "kind": "bool"}, {"name": "Diving", "kind": "bool"}],
      "states": [{"name": "Idle"}]})";
  }
  AssetDatabase db(dir);
  RegisterAnimAssets(db);
  RegisterPlayerStateTypes(db);
  ASSERT_TRUE(db.LoadAll().ok());
  const std::vector<std::string> problems = CheckPlayerAnimator(db);
  auto has = [&](const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("no state \"Dive\""));
  EXPECT_TRUE(has("no state \"VictoryB\""));
  EXPECT_TRUE(has("no bool parameter \"Engage\""));
  EXPECT_TRUE(has("no float parameter \"horizontal\""));  // authored as a bool
  // Authored with the right kind, so its quoted name must not turn up in any problem.
  EXPECT_FALSE(has("\"vertical\""));
  // The exact total also catches false alarms and duplicates. It grows when the match starts using
  // another state or parameter that this small controller does not have.
  EXPECT_EQ(problems.size(), 11u);  // 9 states, one bool, one float

  // Nothing is loaded into this database, so there is no controller to inspect. That must give one
  // problem, not one for every missing name.
  AssetDatabase empty(dir / "none");
  RegisterAnimAssets(empty);
  EXPECT_EQ(CheckPlayerAnimator(empty).size(), 1u);
  std::filesystem::remove_all(dir);
}

TEST_F(PlayerAnimData, EveryFormationStandsBetweenTheSidelinesAndOnTheFieldArt) {
  ASSERT_TRUE(report->ok()) << report->ToString();
  testing::DrawnMatch m;
  ASSERT_TRUE(m.Build());
  // The sideline zones as the match scene places them, the players' collider and the art.
  float inner = 1e9f;
  for (const char* name : {"Out Of Bounds Up", "Out Of Bounds Down"}) {
    GameObject* o = m.engine.Find(name);
    ASSERT_NE(o, nullptr) << name;
    const auto* box = o->GetComponent<BoxCollider2D>();
    // A zone's inner edge is the distance of its centre from y = 0 less half its height: centred
    // at 30 and 4 high, it begins at 28. The smaller of the two edges is kept, so the tighter side
    // sets the limit for both.
    inner = std::min(inner, std::fabs(o->transform().position().y) - box->size.y / 2);
  }
  const float radius = m.engine.FindObjectOfType<StateManager>(true)->gameObject()->GetComponent<CircleCollider2D>()->radius;
  float x0, y0, x1, y1;
  ASSERT_TRUE(m.engine.Find("Field Art")->GetComponent<SpriteRenderer>()->WorldRect(x0, y0, x1, y1));
  EXPECT_NEAR(x1 - x0, 120.f, 0.01f);
  EXPECT_GE(y1, inner);  // the art reaches the sidelines
  EXPECT_LE(y1, inner + 1.f);
  // The art must be centred on y = 0, which lets y1 serve as its half height in the camera check
  // below.
  EXPECT_NEAR(y0, -y1, 0.01f);
  const Camera* camera = m.engine.FindObjectOfType<Camera>();
  EXPECT_GE(camera->orthographicSize, y1) << "the field does not fit the camera";

  int checked = 0;
  for (const Formation* f : db->All<Formation>())
    for (const PositionInfo& p : f->positionsList)
      for (bool flipped : {false, true}) {
        // PlaySetup's spot: y + 0.5, negated as a whole on a flipped play.
        const float y = (p.presnapLocation.y + 0.5f) * (flipped ? -1.f : 1.f);
        // The radius is added so that the whole collider, not just its centre, stays inside. A
        // spot authored at y = -10 becomes -9.5, or 9.5 when flipped, and the absolute value tests
        // either against the same limit.
        EXPECT_LT(std::fabs(y) + radius, inner)
            << f->name() << " " << PositionName(p.position) << (flipped ? " flipped" : "");
        ++checked;
      }
  // Guards against passing on empty content. Each position counts twice, plain and flipped, so at
  // least 51 authored positions are needed.
  EXPECT_GT(checked, 100);
}

TEST(PlayerSprites, DrawnPlayersRunTheirAnimatorMirroredWhenFacingLeft) {
  testing::DrawnMatch m;
  ASSERT_TRUE(m.Build());
  const std::vector<StateManager*> players = m.RunToTheField();
  ASSERT_EQ(players.size(), 22u);
  int left = 0, right = 0;
  for (StateManager* p : players) {
    SCOPED_TRACE(p->gameObject()->name());
    ASSERT_NE(p->anim, nullptr);
    auto* animator = p->gameObject()->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    auto* sr = p->gameObject()->GetComponent<SpriteRenderer>();
    ASSERT_NE(sr->sprite, nullptr);
    float x0, y0, x1, y1;
    ASSERT_TRUE(sr->WorldRect(x0, y0, x1, y1));
    // WorldRect keeps the flip: a mirrored sprite comes back with its left and right edges
    // swapped, so x0 > x1 is the sign of mirroring.
    const bool mirrored = x0 > x1;
    EXPECT_EQ(mirrored, p->PlayerFacingDirection == FacingDirection::Left);
    (mirrored ? left : right) += 1;
    // Registered by the referee's set-up with his own side's palette manager.
    const PaletteManager* own = p->homeAway == HomeAway::Home ? m.view->homePalette : m.view->awayPalette;
    const PaletteManager* other = p->homeAway == HomeAway::Home ? m.view->awayPalette : m.view->homePalette;
    // Counts entries instead of just finding one, so a renderer registered twice with its palette
    // manager fails just like one left out.
    auto listed = [&](const PaletteManager* pm) {
      return std::count_if(pm->spriteRenders.begin(), pm->spriteRenders.end(),
                           [&](const auto& h) { return h.Get() == sr; });
    };
    EXPECT_EQ(listed(own), 1);
    EXPECT_EQ(listed(other), 0);
    // Depth: the field's sorting rule, lower on the screen in front.
    ASSERT_NE(p->gameObject()->GetComponent<SpriteSortingOrder>(), nullptr);
    EXPECT_EQ(sr->sortingOrder, SortingOrderForWorldY(p->WorldPosition().y));
    // A call of the match reaches the sprite at once.
    p->PlayAnimation("Tackled");
    // No frame is run between the call and these checks, so PlayAnimation itself has to change the
    // state and hand the new sprite to the renderer.
    EXPECT_EQ(animator->CurrentState(), "Tackled");
    EXPECT_EQ(sr->sprite, animator->runtime().CurrentSprite());
  }
  EXPECT_EQ(left, 11);
  EXPECT_EQ(right, 11);
}

TEST(PlayerSprites, AreRefusedOnceThePlayersAreSetUp) {
  testing::DrawnMatch m;
  ASSERT_TRUE(m.Build());  // the first frame has run: the referee set up the players
  std::string error;
  EXPECT_FALSE(AddPlayerSprites(m.engine, *m.scene->referee, m.db, nullptr, nullptr, &error));
  EXPECT_NE(error.find("before the match's first frame"), std::string::npos) << error;
  // A refused call must leave no trace: the referee keeps the palette manager he had, and the
  // animator count stays at 88, the number a single successful call gives in the next test.
  EXPECT_EQ(m.scene->referee->homePM, m.view->homePalette);  // the view's wiring stays
  EXPECT_EQ(m.engine.FindObjectsOfType<Animator>(true).size(), 88u);
}

// Also: over a whole match no player is asked for a state or parameter his animator lacks.
TEST(PlayerSprites, AnimatorsDoNotChangeTheMatch) {
  // Plays the same seeded match twice, first bare and then with animators added, and compares the
  // outcomes. The shortened clocks and delays fit enough plays into the frame limit for a
  // difference to show.
  HeadlessMatchOptions o;
  o.seed = 5;
  o.adjustRules = [](GameConfiguration& r) {
    r.quarterLength = 0.25f;
    r.playSelectTimer = 1;
    r.presnapDelay = 0.5f;
    r.endOfQuarterDelay = 1;
  };
  o.maxFrames = 12'000;  // a score or two and a few dozen plays; the box score shows them
  const MatchResult plain = RunHeadlessMatch(KX_DATA_DIR, &RegisterGameAssetTypes, o);
  int animated = 0;
  // Set only after the plain run, so the options of the two runs differ in nothing but this hook.
  o.decorateScene = [&](Engine& engine, MatchScene& scene, const AssetDatabase& content) {
    Renderer2D::Of(engine).SetAutoRender(false);
    std::string error;
    // A failed ASSERT inside the lambda leaves only the lambda, not the test. The count then stays
    // 0 and the check for 88 below fails too.
    ASSERT_TRUE(AddPlayerSprites(engine, *scene.referee, content, nullptr, nullptr, &error)) << error;
    animated = static_cast<int>(engine.FindObjectsOfType<Animator>(true).size());
  };
  LogCapture capture;
  const MatchResult drawn = RunHeadlessMatch(KX_DATA_DIR, &RegisterGameAssetTypes, o);
  ASSERT_TRUE(plain.error.empty()) << plain.error;
  // Two matches in which nothing happened would also be equal, so the comparison needs proof that
  // plays were run.
  EXPECT_GT(plain.plays, 10);
  for (const auto& line : capture.Lines()) EXPECT_EQ(line.text.find("animator"), std::string::npos) << line.text;
  EXPECT_EQ(animated, 88);
  EXPECT_EQ(FormatBoxScore(drawn), FormatBoxScore(plain));
  // Equal box scores could hide a shift in timing; the frame count would show it.
  EXPECT_EQ(drawn.frames, plain.frames);
}

}  // namespace
}  // namespace kx
