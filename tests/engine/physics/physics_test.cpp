#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace kx {
namespace {

using Log = std::vector<std::string>;

const char* Name(TriggerEvent e) {
  switch (e) {
    case TriggerEvent::Enter: return "enter";
    case TriggerEvent::Stay: return "stay";
    case TriggerEvent::Exit: return "exit";
  }
  return "?";
}

// Records every trigger call as "receiver event other"; may run an action on a call.
class Recorder : public Component {
 public:
  explicit Recorder(Log* log) : log_(log) {}
  std::function<void(TriggerEvent, Component&)> onCall;

 protected:
  void OnTriggerEnter(Component& o) override { Note(TriggerEvent::Enter, o); }
  void OnTriggerStay(Component& o) override { Note(TriggerEvent::Stay, o); }
  void OnTriggerExit(Component& o) override { Note(TriggerEvent::Exit, o); }

 private:
  void Note(TriggerEvent e, Component& o) {
    log_->push_back(gameObject()->name() + " " + Name(e) + " " + o.gameObject()->name());
    if (onCall) onCall(e, o);
  }
  Log* log_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  template <class C = CircleCollider2D>
  C* Make(const std::string& name, Vec2 at, bool trigger = false, int layer = 0) {
    GameObject* o = engine.CreateObject(name);
    o->transform().localPosition = Vec3(at);
    auto* c = o->AddComponent<C>();
    c->isTrigger = trigger;
    c->layer = layer;
    recorders.push_back(o->AddComponent<Recorder>(&log));
    return c;
  }
  Log Frame() {
    log.clear();
    engine.RunFrame();
    return log;
  }
  Engine engine;
  Log log;
  std::vector<Recorder*> recorders;
};

TEST_F(PhysicsTest, EnterStayExitInCreationOrderEveryFixedStep) {
  auto* zone = Make<BoxCollider2D>("zone", {0, 0}, true);
  zone->size = {4, 2};
  auto* b = Make("b", {1, 0});
  Make("c", {-1, 0});
  Make("far", {10, 0});
  EXPECT_EQ(Frame(), (Log{"zone enter b", "b enter zone", "zone enter c", "c enter zone"}));
  EXPECT_EQ(Frame(), (Log{"zone stay b", "b stay zone", "zone stay c", "c stay zone"}));
  b->transform().localPosition = {5, 0};
  EXPECT_EQ(Frame(), (Log{"zone exit b", "b exit zone", "zone stay c", "c stay zone"}));
  // A scaled parent grows the box: b is inside again.
  zone->transform().localScale = {3, 1, 1};
  EXPECT_EQ(Frame(), (Log{"zone enter b", "b enter zone", "zone stay c", "c stay zone"}));
}

TEST_F(PhysicsTest, OnlyPairsWithATriggerOnSeparateObjectsAndLayersThatMeet) {
  Make("solid1", {0, 0});
  Make("solid2", {0.2f, 0});  // two non-triggers: nothing
  auto* t = Make("trigger", {5, 0}, true, 3);
  Make("ghost", {5.2f, 0}, false, 4);
  auto* extra = t->gameObject()->AddComponent<CircleCollider2D>();  // same object as `t`: never paired
  extra->isTrigger = true;
  extra->layer = 3;
  Physics2D::Of(engine).IgnoreLayerCollision(3, 4);
  EXPECT_TRUE(Frame().empty());
  Physics2D::Of(engine).IgnoreLayerCollision(3, 4, false);
  // Two pairs: (t, ghost), then (ghost, extra) since extra was made after ghost.
  EXPECT_EQ(Frame(), (Log{"trigger enter ghost", "ghost enter trigger", "ghost enter trigger", "trigger enter ghost"}));
}

// The pruned pair search hears exactly what testing every pair would, in the same order:
// a crowd of circles and boxes (touching, nested, scaled, children, NaN), moved each step,
// some leaving and coming back.
TEST_F(PhysicsTest, PrunedPairsMatchEveryPairTestedInOrder) {
  std::vector<Collider2D*> all;
  std::uint32_t state = 12345;
  auto next = [&](float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 60; ++i) {
    const std::string name = "o" + std::to_string(i);
    const Vec2 at{next(-6, 6), next(-3, 3)};
    Collider2D* c = i % 3 == 0 ? static_cast<Collider2D*>(Make<BoxCollider2D>(name, at, i % 2 == 0, i % 4))
                               : static_cast<Collider2D*>(Make(name, at, i % 5 < 2, i % 4));
    if (auto* box = dynamic_cast<BoxCollider2D*>(c)) box->size = {next(0.1f, 3), next(0.1f, 2)};
    if (i % 7 == 0) c->transform().localScale = {-2, 1, 1};
    all.push_back(c);
  }
  all[1]->transform().localPosition = {1, 0, 0};  // exactly touching its neighbour: no overlap
  all[2]->transform().localPosition = {2, 0, 0};
  all[4]->transform().localPosition = {std::nanf(""), 0, 0};
  GameObject* parent = engine.CreateObject("parent");
  parent->transform().localPosition = {0.5f, 0.5f, 0};
  parent->transform().localScale = {1.5f, 0.5f, 1};
  all[5]->gameObject()->transform().SetParent(&parent->transform(), false);
  Physics2D::Of(engine).IgnoreLayerCollision(1, 2);
  std::set<std::pair<std::size_t, std::size_t>> before;
  for (int step = 0; step < 8; ++step) {
    std::set<std::pair<std::size_t, std::size_t>> now;
    for (std::size_t i = 0; i < all.size(); ++i)
      for (std::size_t j = i + 1; j < all.size(); ++j) {
        const Collider2D& a = *all[i];
        const Collider2D& b = *all[j];
        if (!a.isActiveAndEnabled() || !b.isActiveAndEnabled()) continue;
        if ((a.isTrigger || b.isTrigger) && !Physics2D::Of(engine).GetIgnoreLayerCollision(a.layer, b.layer) &&
            CollidersOverlap(a, b))
          now.insert({i, j});
      }
    std::set<std::pair<std::size_t, std::size_t>> every = before;
    every.insert(now.begin(), now.end());
    Log want;
    for (auto [i, j] : every) {
      const char* kind = !before.count({i, j}) ? "enter" : !now.count({i, j}) ? "exit" : "stay";
      const std::string a = all[i]->gameObject()->name(), b = all[j]->gameObject()->name();
      want.push_back(a + " " + kind + " " + b);
      want.push_back(b + " " + kind + " " + a);
    }
    EXPECT_EQ(Frame(), want) << "step " << step;
    EXPECT_FALSE(now.empty());
    before = now;
    for (std::size_t i = 6; i < all.size(); i += 2)
      all[i]->transform().localPosition += Vec3(next(-1, 1), next(-1, 1), 0);
    // The taking part changes now and then (the step's kept order must follow): one collider
    // leaves, later another leaves as the first comes back (the same count, others in it).
    if (step == 2) all[9]->SetEnabled(false);
    if (step == 4) {
      all[9]->SetEnabled(true);
      all[13]->SetEnabled(false);
    }
  }
}

TEST_F(PhysicsTest, CallbacksThatChangeObjectsDuringDispatchAreSafe) {
  auto* zone = Make("zone", {0, 0}, true);
  zone->radius = 3;
  auto* b = Make("b", {1, 0});
  auto* c = Make("c", {-1, 0});
  auto* d = Make("d", {0, 1});
  // On entering, the zone destroys c and deactivates d before their own calls come.
  recorders[0]->onCall = [&](TriggerEvent e, Component& other) {
    if (e == TriggerEvent::Enter && other.gameObject()->name() == "b") {
      Destroy(c->gameObject());
      d->gameObject()->SetActive(false);
    }
  };
  // The step's snapshot still holds d: the zone hears it, d (now inactive) does not; c is gone.
  EXPECT_EQ(Frame(), (Log{"zone enter b", "b enter zone", "zone enter d"}));
  EXPECT_EQ(Frame(), (Log{"zone stay b", "b stay zone", "zone exit d"}));
  d->gameObject()->SetActive(true);
  EXPECT_EQ(Frame(), (Log{"zone stay b", "b stay zone", "zone enter d", "d enter zone"}));
  // Disabling a collider ends its pairs with an exit to the partner.
  b->SetEnabled(false);
  EXPECT_EQ(Frame(), (Log{"zone exit b", "b exit zone", "zone stay d", "d stay zone"}));
}

// A frame run from inside a trigger call delivers its own step's calls there, and the outer
// queue then goes on where it was.
TEST_F(PhysicsTest, AFrameRunFromInsideACallbackKeepsTheOuterQueue) {
  Make("zone", {0, 0}, true)->radius = 3;
  Make("b", {1, 0});
  Make("c", {-1, 0});
  bool nested = false;
  recorders[0]->onCall = [&](TriggerEvent e, Component&) {
    if (e != TriggerEvent::Enter || nested) return;
    nested = true;
    engine.RunFrame();
  };
  EXPECT_EQ(Frame(), (Log{"zone enter b", "zone stay b", "b stay zone", "zone stay c", "c stay zone", "b enter zone",
                          "zone enter c", "c enter zone"}));
  EXPECT_EQ(Frame(), (Log{"zone stay b", "b stay zone", "zone stay c", "c stay zone"}));
}

TEST_F(PhysicsTest, OverlapCircleReturnsEveryHitOnTheMaskInCreationOrder) {
  auto* box = Make<BoxCollider2D>("box", {2, 0}, false, 1);
  Make("p1", {0, 1}, false, 2);
  Make("p2", {0, -1}, true, 2);  // triggers are found too
  Make("p3", {0, 5}, false, 2);  // too far
  box->size = {1, 1};
  auto& physics = Physics2D::Of(engine);
  auto names = [](const std::vector<Collider2D*>& cs) {
    Log out;
    for (auto* c : cs) out.push_back(c->gameObject()->name());
    return out;
  };
  EXPECT_EQ(names(physics.OverlapCircleAll({0, 0}, 1.6f)), (Log{"box", "p1", "p2"}));
  EXPECT_EQ(names(physics.OverlapCircleAll({0, 0}, 1.2f, LayerMask::Of(2))), (Log{"p1", "p2"}));
  EXPECT_EQ(names(physics.OverlapCircleAll({0, 0}, 1.2f, LayerMask::Nothing())), Log{});
  EXPECT_EQ(physics.OverlapCircle({0, 0}, 1.2f, LayerMask::Of(2))->gameObject()->name(), "p1");
  // An inactive object is not found.
  box->gameObject()->SetActive(false);
  EXPECT_EQ(names(physics.OverlapCircleAll({0, 0}, 1.6f)), (Log{"p1", "p2"}));
}

TEST_F(PhysicsTest, CircleCastFindsTheNearestHit) {
  auto* near_circle = Make("near", {4, 0});          // radius 0.5: touched at x = 2.5 by a radius-1 cast
  Make("twin", {4, 0});                              // same distance, created later
  auto* wall = Make<BoxCollider2D>("wall", {3, 3});  // corner region for a cast along y = 2.2
  wall->size = {2, 2};
  auto& physics = Physics2D::Of(engine);
  RaycastHit2D hit = physics.CircleCast({0, 0}, 1.f, {2, 0}, 10.f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, near_circle);
  EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
  EXPECT_NEAR(hit.fraction, 0.25f, 1e-5f);
  EXPECT_NEAR(hit.point.x, 3.5f, 1e-5f);
  EXPECT_NEAR(hit.normal.x, -1.f, 1e-5f);
  EXPECT_EQ(physics.CircleCastAll({0, 0}, 1.f, {1, 0}, 10.f).size(), 2u);  // the wall is not on y = 0
  EXPECT_FALSE(physics.CircleCast({0, 0}, 1.f, {1, 0}, 2.f));              // too short
  EXPECT_FALSE(physics.CircleCast({0, 0}, 1.f, {-1, 0}, 10.f));            // wrong way

  // Box face: the wall spans x 2..4, y 2..4; cast along y = 3 hits its left face at x = 2.
  hit = physics.CircleCast({0, 3}, 0.5f, {1, 0}, 10.f);
  EXPECT_EQ(hit.collider, wall);
  EXPECT_NEAR(hit.distance, 1.5f, 1e-5f);
  EXPECT_NEAR(hit.normal.x, -1.f, 1e-5f);
  // Box corner: along y = 1.7 a radius-0.5 circle meets the corner (2, 2) at x = 2 - 0.4.
  hit = physics.CircleCast({0, 1.7f}, 0.5f, {1, 0}, 10.f, LayerMask::Of(0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, wall);
  EXPECT_NEAR(hit.distance, 1.6f, 1e-4f);
  // Just below the rounded corner: a miss of the wall (the circles are far below).
  EXPECT_FALSE(physics.CircleCast({0, 1.45f}, 0.5f, {0, -1}, 0.f));
  // Starting inside: distance 0; a zero direction only tests the start circle.
  hit = physics.CircleCast({3, 3}, 0.1f, {0, 0}, 5.f);
  EXPECT_EQ(hit.collider, wall);
  EXPECT_EQ(hit.distance, 0.f);
  EXPECT_FALSE(physics.CircleCast({0, 1.45f}, 0.5f, {1, 0}, 10.f, LayerMask::Of(5)));
}

}  // namespace
}  // namespace kx
