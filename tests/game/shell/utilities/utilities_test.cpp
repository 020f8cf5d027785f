/*
 * Checks the small moving and timed parts of the shell by running a headless engine frame by frame
 * and comparing the result with sums done by hand. The usual path is to create an object or canvas
 * node, add the component, set its fields directly and run a fixed number of frames, so the
 * expected values depend on the frame length. The loading spinner is reached through static calls
 * and one shared instance, which has to be gone again when its scene ends, because a later test
 * expects none.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "game/shell/animation_randomizer.h"
#include "game/shell/loading_spinner.h"
#include "game/shell/rotators.h"
#include "game/shell/timed_objects.h"
#include "game/shell/ui_effects.h"

namespace kx {
namespace {

// Headless frames are 0.02 s.
TEST(RotatorTest, FlagsAddUpAndOppositesCancel) {
  Engine engine;
  struct Case {
    const char* what;
    bool fz, rz;
    float expected;  // degrees after 10 frames at 90 deg/s
  };
  // Ten frames make 0.2 s, and 0.2 x 90 gives 18 degrees. With both flags set, +18 and -18 add up
  // to 0.
  const Case cases[] = {{"forward", true, false, 18.f}, {"reverse", false, true, -18.f}, {"both", true, true, 0.f}};
  for (const Case& c : cases) {
    GameObject* o = engine.CreateObject(c.what);
    Rotator* r = o->AddComponent<Rotator>();
    r->speed = 90;
    r->ForwardZ = c.fz;
    r->ReverseZ = c.rz;
    engine.RunFrames(10);
    EXPECT_NEAR(o->transform().localRotation, c.expected, 1e-3) << c.what;
    EXPECT_EQ(o->transform().localScale, (Vec3{1, 1, 1})) << "no x or y turn, scale untouched";
    Destroy(o);
  }
  // A turn about y shows as the width foreshortened: 60 degrees halves it.
  GameObject* card = engine.CreateObject("Card");
  // The starting width of 2 shows that the cosine scales the original width: 300 x 0.2 s is 60
  // degrees, and 2 x 0.5 gives 1. Writing the bare cosine would leave 0.5.
  card->transform().localScale = {2, 1, 1};
  Rotator* r = card->AddComponent<Rotator>();
  r->speed = 300;
  r->ForwardY = true;
  engine.RunFrames(10);
  EXPECT_NEAR(card->transform().localScale.x, 1.f, 1e-4);
  EXPECT_FLOAT_EQ(card->transform().localScale.y, 1.f);
}

TEST(RotaterTest, TurnsItsOwnNodeByAnglePerAxisTimesSpeed) {
  Engine engine;
  ui::Canvas* canvas = ui::CreateCanvas(engine, "Canvas");
  ui::RectTransform* node = ui::CreateNode(canvas->gameObject(), "Spinner");
  Rotater* r = node->gameObject()->AddComponent<Rotater>();
  EXPECT_EQ(r->t, &node->transform()) << "taken when it wakes";
  // The default speed is checked because the sum below relies on it; the test sets only the angle.
  EXPECT_EQ(r->speed, 5);
  r->angle = {0, 0, -36};
  engine.RunFrames(5);  // -36 x 5 x 0.1 s
  EXPECT_NEAR(node->transform().localRotation, -18.f, 1e-3);
}

TEST(AnimationRandomizerTest, CopiesStartOutOfStep) {
  // Declared before the engine so that it outlives the animators that are given its address.
  AnimatorController controller;
  controller.parameters = {{"offset", AnimParamKind::Float, 0.f}};
  Engine engine;
  std::vector<Animator*> animators;
  for (int i = 0; i < 20; ++i) {
    GameObject* o = engine.CreateObject("Crowd" + std::to_string(i));
    Animator* a = o->AddComponent<Animator>();
    a->SetController(&controller);
    o->AddComponent<AnimationRandomizer>();
    animators.push_back(a);
  }
  GameObject* bare = engine.CreateObject("NoAnimator");
  AnimationRandomizer* lone = bare->AddComponent<AnimationRandomizer>();
  engine.RunFrame();
  EXPECT_EQ(lone->animator, nullptr) << "nothing to set, nothing fails";
  // Both start outside the allowed range of 0 to 1.1, so the first offset read replaces them.
  float lo = 2, hi = -1;
  for (Animator* a : animators) {
    const float v = a->GetFloat("offset");
    EXPECT_GE(v, 0.f);
    EXPECT_LE(v, 1.1f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GT(hi - lo, 0.1f) << "twenty copies do not share one offset";
}

TEST(TimedObjectsTest, DestroyAfterSecondsCountsFromStart) {
  Engine engine;
  GameObject* o = engine.CreateObject("Toast");
  o->AddComponent<DestroyAfterSeconds>()->waitTime = 0.1f;
  // The handle turns false once its object is destroyed, so the object's end can be seen without
  // touching the raw pointer.
  Handle<GameObject> h(o);
  engine.RunFrames(5);
  EXPECT_TRUE(h) << "started in the first frame, due after its fifth";
  engine.RunFrames(1);
  EXPECT_FALSE(h);
}

TEST(TimedObjectsTest, DisableAfterSecondsRestartsWhenShownAgain) {
  Engine engine;
  GameObject* o = engine.CreateObject("Notice");
  DisableAfterSeconds* d = o->AddComponent<DisableAfterSeconds>();
  d->waitTime = 0.1f;
  // Adding the component to an active object comes before waitTime is set, so the timer is filled
  // by hand for the first round. Five frames of 0.02 s use up 0.1 s, and the fifth switches the
  // object off.
  d->timer = 0.1f;
  engine.RunFrames(4);
  EXPECT_TRUE(o->activeSelf());
  engine.RunFrames(1);
  EXPECT_FALSE(o->activeSelf());
  o->SetActive(true);
  EXPECT_FLOAT_EQ(d->timer, 0.1f) << "a full waitTime again";
  engine.RunFrames(4);
  EXPECT_TRUE(o->activeSelf());
  engine.RunFrames(1);
  EXPECT_FALSE(o->activeSelf());
}

// The spinner node sits between two siblings, so moving it to the front shows as its index going
// from 1 to 2. The engine comes first among the members because the canvas and nodes are created
// from it.
struct SpinnerScene {
  Engine engine;
  ui::Canvas* canvas = ui::CreateCanvas(engine, "Canvas");
  ui::RectTransform* before = ui::CreateNode(canvas->gameObject(), "Menu");
  ui::RectTransform* node = ui::CreateNode(canvas->gameObject(), "Spinner");
  ui::RectTransform* after = ui::CreateNode(canvas->gameObject(), "Window");
  Loading* loading = nullptr;
  std::vector<SpritePtr> pictures;

  SpinnerScene() {
    for (int i = 0; i < 3; ++i) pictures.push_back(Sprite::FromTexture(Texture::Create(1, 1)));
    // The batch lasts until the constructor returns, so the elements, image, pictures and speed
    // are all filled in by the time it closes.
    Engine::AwakeBatch batch(engine);
    loading = node->gameObject()->AddComponent<Loading>();
    loading->_elements = ui::CreateNode(node->gameObject(), "Elements")->gameObject();
    loading->_image = ui::AddNode<ui::Image>(loading->_elements, "Image");
    loading->_sprites = pictures;
    loading->_speed = 0.03f;
    loading->_elements->SetActive(false);
  }
};

TEST(LoadingTest, OpenShowsInFrontAndStepsOncePerFrameAtMost) {
  SpinnerScene s;
  EXPECT_EQ(Loading::instance(), s.loading);
  EXPECT_FALSE(Loading::isActive());
  Loading::Open();
  EXPECT_TRUE(Loading::isActive());
  EXPECT_TRUE(s.loading->_elements->activeSelf());
  EXPECT_EQ(s.node->transform().GetSiblingIndex(), 2) << "in front of its siblings";

  std::vector<int> shown;
  for (int f = 0; f < 8; ++f) {
    s.engine.RunFrame();
    const SpritePtr& now = s.loading->_image->sprite;
    // Sprites are told apart by pointer, and -1 means none of the three is showing yet. The eight
    // frames cover two changes, in the third and sixth, so a picture stays for three frames.
    shown.push_back(now == s.pictures[0] ? 0 : now == s.pictures[1] ? 1 : now == s.pictures[2] ? 2 : -1);
  }
  // 0.03 s per picture at 0.02 s frames: the timer passes 0.03 after two frames, the change
  // takes one more frame; the first change shows the second picture.
  EXPECT_EQ(shown, (std::vector<int>{-1, -1, 1, 1, 1, 2, 2, 2}));

  Loading::Close();
  EXPECT_FALSE(Loading::isActive());
  EXPECT_FALSE(s.loading->_elements->activeSelf());
  // Five frames are more than the three a change needs, so a timer still running while closed
  // would show.
  s.engine.RunFrames(5);
  EXPECT_EQ(s.loading->_image->sprite, s.pictures[2]) << "stands still while closed";

  s.loading->_sprites.clear();  // a spinner without pictures must not fail
  Loading::Open();
  s.engine.RunFrames(5);
  EXPECT_TRUE(Loading::isActive());
}

TEST(LoadingTest, StaticCallsWithoutASpinnerDoNothing) {
  ASSERT_EQ(Loading::instance(), nullptr);
  Loading::Open();
  Loading::Close();
  EXPECT_FALSE(Loading::isActive());
}

TEST(ScrollTest, MovesTheTextureRectangleOnly) {
  Engine engine;
  ui::Canvas* canvas = ui::CreateCanvas(engine, "Canvas");
  ui::RawImage* img = ui::AddNode<ui::RawImage>(canvas->gameObject(), "Clouds");
  img->uvRect = {0.1f, 0, 2, 1};
  Scroll* s = img->gameObject()->AddComponent<Scroll>();
  s->_img = img;
  s->_x = 0.5f;
  s->_y = -0.25f;
  engine.RunFrames(10);  // 0.2 s
  // Starting at 0.1, x gains 0.5 x 0.2 to reach 0.2. From 0, y goes to -0.05 and stays negative
  // instead of wrapping round to 0.95.
  EXPECT_NEAR(img->uvRect.x, 0.2f, 1e-5);
  EXPECT_NEAR(img->uvRect.y, -0.05f, 1e-5);
  EXPECT_EQ(img->uvRect.width, 2);
  EXPECT_EQ(img->uvRect.height, 1);
}

TEST(ShowSliderValueTest, RoundsHalvesToEven) {
  // Ties go to the even neighbour, on the negative side too: 2.5 gives 2 and 3.5 gives 4. The
  // entries 2.4999 and 2.51 check that values just off a tie go to the nearest number.
  const std::pair<double, long long> table[] = {{2.5, 2},  {3.5, 4},   {0.5, 0},   {1.5, 2},     {2.4999, 2},
                                                {2.51, 3}, {-2.5, -2}, {-3.5, -4}, {100.0, 100}, {0.0, 0}};
  for (auto [v, r] : table) EXPECT_EQ(RoundHalfToEven(v), r) << v;

  Engine engine;
  ui::Canvas* canvas = ui::CreateCanvas(engine, "Canvas");
  ui::Slider* slider = ui::AddNode<ui::Slider>(canvas->gameObject(), "Volume");
  slider->SetRange(0, 100);
  ui::Text* label = ui::AddNode<ui::Text>(canvas->gameObject(), "Percent");
  label->text = "-";
  ShowSliderValue* show = label->gameObject()->AddComponent<ShowSliderValue>();
  show->textUpdate(12);  // before it starts: no text yet, nothing happens
  EXPECT_EQ(label->text, "-");
  slider->onValueChanged.AddPersistentListener([show](float v) { show->textUpdate(v); }, show);
  engine.RunFrame();
  EXPECT_EQ(show->percentageText, label);
  // Setting the slider calls the listener, and the label is read without running another frame.
  // Floats hold 42.5 and 43.5 exactly, so both are true ties; rounding halves up would give 43 for
  // the first.
  slider->SetValue(42.5f);
  EXPECT_EQ(label->text, "42");
  slider->SetValue(43.5f);
  EXPECT_EQ(label->text, "44");
}

}  // namespace
}  // namespace kx
