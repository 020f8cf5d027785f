/*
 * Checks the range and repeatability of the seeded random generator, and the rule that decides
 * which component a class's static instance() returns. The singleton tests run a headless Engine,
 * add two components of one class on separate objects, then look at instance() and at the
 * destroyed flags of those objects. Destroy acts on both at once, while RunFrame lets the engine
 * go on before the next look.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/core/engine.h"
#include "tests/engine/core/headless.h"
#include "engine/core/random.h"
#include "engine/core/singleton.h"

namespace kx {
namespace {

TEST(Random, IntNeverDrawsTheUpperBoundAndCoversTheRest) {
  Random r(42);
  std::map<int, int> seen;
  // The range is half-open: -1, 0, 1 and 2 can come up, 3 cannot. The fixed seed makes the 2000
  // draws repeatable.
  for (int i = 0; i < 2000; ++i) ++seen[r.Int(-1, 3)];
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen.begin()->first, -1);
  EXPECT_EQ(seen.rbegin()->first, 2);
  // An empty range (5, 5) and a reversed one (5, 2) both give back the first argument.
  for (auto [a, b] : {std::pair{5, 5}, {5, 2}}) EXPECT_EQ(r.Int(a, b), a);
  EXPECT_EQ(r.Int(INT32_MIN, INT32_MIN + 1), INT32_MIN);  // no overflow at the extremes
  // The span is 2^32 - 1, which does not fit in an int, so plain int subtraction would overflow
  // here.
  int v = r.Int(INT32_MIN, INT32_MAX);
  EXPECT_LT(v, INT32_MAX);
}

TEST(Random, FloatStaysInsideBothEndsAndCircleInsideRadiusOne) {
  Random r(7);
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    float f = r.Float(0.25f, 0.75f);
    ASSERT_GE(f, 0.25f);
    ASSERT_LE(f, 0.75f);
    float t = r.Value();
    lo = std::min(lo, t);
    hi = std::max(hi, t);
    ASSERT_LE(r.InsideUnitCircle().SqrLength(), 1.0f);
  }
  // If the draws are uniform, about 20 of the 20000 fall in the lowest thousandth and as many in
  // the highest.
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_EQ(r.Float(2, 2), 2);
}

TEST(Random, SameSeedSameSequenceAndStreamsAreIndependent) {
  Random a(99), b(99);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Int(0, 1000), b.Int(0, 1000));
  // Both parents have made the same 100 draws by now, so their streams must match.
  Random match = a.Stream();
  Random matchAgain = b.Stream();
  std::vector<int> first, second;
  for (int i = 0; i < 50; ++i) first.push_back(match.Int(0, 1 << 30));
  // Draws on the parent do not disturb the stream.
  for (int i = 0; i < 50; ++i) (void)b.Int(0, 10);
  for (int i = 0; i < 50; ++i) second.push_back(matchAgain.Int(0, 1 << 30));
  EXPECT_EQ(first, second);
  // Shows that the stream is not just a copy of its parent's sequence.
  EXPECT_NE(first[0], a.Int(0, 1 << 30));
}

class Keeper : public Singleton<Keeper, SingletonPolicy::KeepFirst> {
 public:
  int state = 0;
};
class Newest : public Singleton<Newest, SingletonPolicy::TakeNewest> {
 public:
  int awakes = 0;

 protected:
  void Awake() override { ++awakes; }
};

using test::Headless;

TEST(Singleton, FirstCopyWinsAndLaterCopiesDestroyTheirWholeObject) {
  Engine e(Headless());
  auto* first = e.CreateObject("first")->AddComponent<Keeper>();
  first->state = 5;
  GameObject* dup = e.CreateObject("dup");
  // The child shows that losing the claim destroys the whole tree under the object, not only the
  // second Keeper.
  GameObject* dupChild = e.CreateObject("child", dup);
  dup->AddComponent<Keeper>();
  EXPECT_EQ(Keeper::instance(), first);
  EXPECT_TRUE(dup->destroyed());
  EXPECT_TRUE(dupChild->destroyed());
  EXPECT_EQ(Keeper::instance()->state, 5);
  Destroy(first->gameObject());
  EXPECT_EQ(Keeper::instance(), nullptr);  // cleared at once
  e.RunFrame();
  auto* next = e.CreateObject("next")->AddComponent<Keeper>();
  EXPECT_EQ(Keeper::instance(), next);
  Destroy(next);
  e.RunFrame();
  EXPECT_EQ(Keeper::instance(), nullptr);
}

TEST(Singleton, NewestCopyTakesTheInstance) {
  Engine e(Headless());
  auto* a = e.CreateObject("a")->AddComponent<Newest>();
  auto* b = e.CreateObject("b")->AddComponent<Newest>();
  EXPECT_EQ(Newest::instance(), b);
  EXPECT_FALSE(a->gameObject()->destroyed());
  EXPECT_EQ(a->awakes + b->awakes, 2);
  Destroy(b);
  e.RunFrame();
  // The older copy was not destroyed, yet the instance does not fall back to it.
  EXPECT_EQ(Newest::instance(), nullptr);
}

// A window base class of its own: the slot gives it the same rule.
class WindowBase : public Component {};
class TrainWindow : public WindowBase {
 public:
  static TrainWindow* instance() { return slot.get(); }

 protected:
  // The result of the claim is handed on as the result of BeforeAwake; for the second window the
  // outcome is a destroyed object.
  bool BeforeAwake() override { return slot.Claim(this, SingletonPolicy::KeepFirst); }
  void AfterDestroy() override { slot.Release(this); }

 private:
  static inline SingletonSlot<TrainWindow> slot;
};

TEST(Singleton, ASlotGivesTheRuleToClassesWithAnotherBase) {
  Engine e(Headless());
  auto* first = e.CreateObject("a")->AddComponent<TrainWindow>();
  auto* second = e.CreateObject("b")->AddComponent<TrainWindow>();
  EXPECT_EQ(TrainWindow::instance(), first);
  EXPECT_TRUE(second->gameObject()->destroyed());
}

}  // namespace
}  // namespace kx
