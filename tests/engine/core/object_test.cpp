/*
 * Drives the engine frame by frame and checks object lifecycle, handles, transforms, lookups,
 * frame phases, services and clocks. Most tests attach Recorder components that append their
 * callbacks to a Journal, which is then compared with the expected order or counted. The journal
 * is cleared between stages so that a check sees just the calls since then. Destroying takes
 * effect at once for lookups and handles, while callbacks and deletion wait for the end of the
 * next RunFrame, and many checks sit on either side of that call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/engine/core/headless.h"
#include "engine/core/log.h"

namespace kx {
namespace {

using Journal = std::vector<std::string>;

// Records every lifecycle call as "<tag>.<call>".
class Recorder : public Component {
 public:
  // The journal is shared by reference so that calls from several recorders land in one sequence.
  // The order is handed back through ExecutionOrder, where lower values run earlier.
  Recorder(Journal& j, std::string tag, int order = 0) : j_(j), tag_(std::move(tag)), order_(order) {}
  int ExecutionOrder() const override { return order_; }
  // These run after the call is logged, so the record is there even when the function throws or
  // changes the scene.
  std::function<void()> onAwake, onUpdate;

 protected:
  void Awake() override {
    Log("Awake");
    if (onAwake) onAwake();
  }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override {
    Log("Update");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
  // Logs the name of the other component's object, so a trigger from "ball" on recorder "x" reads
  // "x.Enter:ball".
  void OnTriggerEnter(Component& other) override { Log("Enter:" + other.gameObject()->name()); }

 private:
  void Log(const std::string& what) { j_.push_back(tag_ + "." + what); }
  // Components still get callbacks while the engine is torn down, so the tests declare the journal
  // before the engine to make it outlive it.
  Journal& j_;
  std::string tag_;
  int order_;
};

using test::Headless;

TEST(Lifecycle, FirstFrameRunsTheDesignOrderAndDestroyEndsWithDisableThenDestroy) {
  Journal j;
  Engine e(Headless());
  std::vector<std::string> phases;
  // The hooks write to the same journal as the component, which makes the order between phases and
  // callbacks visible.
  e.AddHook(FramePhase::Physics, [&] { j.push_back("physics"); });
  e.AddHook(FramePhase::Triggers, [&] { j.push_back("triggers"); });
  e.AddHook(FramePhase::EventBus, [&] { j.push_back("bus"); });
  e.AddHook(FramePhase::MainThreadQueues, [&] { j.push_back("queues"); });
  e.AddHook(FramePhase::Render, [&] { j.push_back("render"); });
  GameObject* o = e.CreateObject("a");
  o->AddComponent<Recorder>(j, "a");
  EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable"}));  // outside a scene build: wakes at once
  j.clear();
  e.RunFrame();
  // A headless frame is one 0.02 s step, so FixedUpdate and the physics phase appear exactly once.
  EXPECT_EQ(
      j, (Journal{"a.Start", "a.FixedUpdate", "physics", "triggers", "a.Update", "a.LateUpdate", "bus", "queues", "render"}));
  j.clear();
  Destroy(o);
  // The pointer may still be read here because the object is deleted during the next frame, not by
  // Destroy.
  EXPECT_TRUE(o->destroyed());
  EXPECT_EQ(e.Find("a"), nullptr);  // gone at once
  EXPECT_TRUE(j.empty());           // callbacks at the end of the frame
  e.RunFrame();
  // The destroyed object gets no further updates; its last two callbacks fall after the queues and
  // before rendering.
  EXPECT_EQ(j, (Journal{"physics", "triggers", "bus", "queues", "a.OnDisable", "a.OnDestroy", "render"}));
  EXPECT_TRUE(e.Objects().empty());
}

TEST(Lifecycle, BatchWakesParentsBeforeChildrenAfterWiring) {
  Journal j;
  Engine e(Headless());
  {
    // Awake is held back until the batch leaves scope, so the inner braces decide when the objects
    // wake.
    Engine::AwakeBatch batch(e);
    // Child built first and then moved under its parent: the parent still wakes first.
    GameObject* child = e.CreateObject("child");
    child->AddComponent<Recorder>(j, "child");
    GameObject* parent = e.CreateObject("parent");
    parent->AddComponent<Recorder>(j, "parent");
    // Waking follows the tree as it stands at the end of the batch, not the order of creation.
    child->transform().SetParent(&parent->transform());
    EXPECT_TRUE(j.empty());
  }
  EXPECT_EQ(j, (Journal{"parent.Awake", "parent.OnEnable", "child.Awake", "child.OnEnable"}));
}

TEST(Lifecycle, InactiveObjectsWakeOnFirstActivationAndToggleEnable) {
  Journal j;
  Engine e(Headless());
  GameObject* parent = e.CreateObject("p");
  GameObject* child = e.CreateObject("c", parent);
  // The parent is switched off before the component is added, so the component has never been
  // active and must not wake yet.
  parent->SetActive(false);
  auto* r = child->AddComponent<Recorder>(j, "c");
  EXPECT_FALSE(child->activeInHierarchy());
  // The child's own switch stays on; just the answer through the hierarchy is false.
  EXPECT_TRUE(child->activeSelf());
  e.RunFrame();
  EXPECT_TRUE(j.empty());
  parent->SetActive(true);
  EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable"}));
  j.clear();
  r->SetEnabled(false);
  r->SetEnabled(true);
  parent->SetActive(false);
  // Awake is not repeated. The last OnDisable comes from the parent, which reaches enabled
  // components below it.
  EXPECT_EQ(j, (Journal{"c.OnDisable", "c.OnEnable", "c.OnDisable"}));
  j.clear();
  e.RunFrame();
  EXPECT_TRUE(j.empty());  // inactive: no Start, no updates
  parent->SetActive(true);
  // Drops the OnEnable just logged, so that the first entry below belongs to the frame.
  j.clear();
  e.RunFrame();
  // Start was still owed, because no frame had run while the component was active.
  EXPECT_EQ(j.front(), "c.Start");
}

TEST(Lifecycle, ExecutionOrderThenCreationOrder) {
  Journal j;
  Engine e(Headless());
  e.CreateObject("x")->AddComponent<Recorder>(j, "late", 10);
  e.CreateObject("y")->AddComponent<Recorder>(j, "b", 0);
  // Created third but run first, since -100 is the lowest order. The two recorders at 0 keep their
  // creation order, b before c.
  e.CreateObject("z")->AddComponent<Recorder>(j, "referee", -100);
  e.CreateObject("w")->AddComponent<Recorder>(j, "c", 0);
  e.RunFrame();
  // Clears the waking and first-frame calls, leaving one plain frame to examine.
  j.clear();
  e.RunFrame();
  Journal updates;
  // The dot in the suffix matters: it leaves out FixedUpdate and LateUpdate, which also end in
  // "Update".
  for (auto& s : j)
    if (s.ends_with(".Update")) updates.push_back(s);
  EXPECT_EQ(updates, (Journal{"referee.Update", "b.Update", "c.Update", "late.Update"}));
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrameAndThrowingCallbacksAreLogged) {
  Journal j;
  Engine e(Headless());
  GameObject* o = e.CreateObject("o");
  auto* r = o->AddComponent<Recorder>(j, "a");
  bool added = false;
  r->onUpdate = [&] {
    if (added) return;
    // Set before the add and the throw, so the callback does its work once although it never
    // returns normally.
    added = true;
    o->AddComponent<Recorder>(j, "b");
    // Thrown after the add, so the test also shows that the new component survives the failure of
    // the callback that made it.
    throw std::runtime_error("boom");
  };
  LogCapture log;
  e.RunFrame();
  EXPECT_TRUE(log.Contains("KX: Update on \"o\" failed: boom"));
  // An entry that is missing gives j.size(), so a missing first event fails the less-than checks
  // below.
  auto pos = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
  // The new component wakes inside the running Update but gets no Update of its own in that frame.
  EXPECT_LT(pos("b.Awake"), pos("a.LateUpdate"));
  EXPECT_EQ(std::count(j.begin(), j.end(), "b.Update"), 0);
  j.clear();
  e.RunFrame();
  // Start comes first even before the fixed step, so FixedUpdate can rely on what Start set up.
  EXPECT_LT(pos("b.Start"), pos("b.FixedUpdate"));
  EXPECT_EQ(std::count(j.begin(), j.end(), "b.Update"), 1);
}

TEST(Objects, HandlesReadEmptyOnceDestroyedAndSlotsAreReused) {
  Journal j;
  Engine e(Headless());
  GameObject* parent = e.CreateObject("p");
  GameObject* child = e.CreateObject("c", parent);
  auto* comp = child->AddComponent<Recorder>(j, "c");
  Handle<GameObject> hp(parent), hc(child);
  Handle<Recorder> hr(comp);
  // A handle converts to a handle of a base type and still finds the same component.
  Handle<Component> hbase = hr;
  ASSERT_EQ(hr.Get(), comp);
  EXPECT_EQ(hbase.Get(), comp);
  e.Destroy(parent);
  EXPECT_FALSE(hp);
  // Destroying the parent empties the handles of its child and the child's component too, before
  // any frame runs.
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hr);
  // The raw pointer is still readable at this point; after RunFrame it must not be used.
  EXPECT_EQ(child->GetComponent<Recorder>(), nullptr);
  e.RunFrame();
  // A new object may take the slot; the old handle must still read empty.
  GameObject* fresh = e.CreateObject("fresh");
  EXPECT_FALSE(hp);
  EXPECT_EQ(Handle<GameObject>(fresh).Get(), fresh);
  EXPECT_FALSE(Handle<GameObject>());
  // The handle table moves as it grows: handles taken before read the same after.
  Handle<GameObject> hf(fresh);
  std::vector<Handle<GameObject>> many;
  // Enough objects to make the table grow while hf and hp are held.
  for (int i = 0; i < 5000; ++i) many.emplace_back(e.CreateObject("n"));
  EXPECT_EQ(hf.Get(), fresh);
  EXPECT_FALSE(hp);
  EXPECT_EQ(many.front()->name(), "n");
  e.Destroy(many.back().Get());
  EXPECT_FALSE(many.back());
  // The neighbour of the destroyed object keeps its handle, so just one entry was emptied.
  EXPECT_TRUE(many[many.size() - 2]);
}

TEST(Objects, DestroyingOneComponentKeepsTheObject) {
  Journal j;
  Engine e(Headless());
  GameObject* o = e.CreateObject("o");
  auto* a = o->AddComponent<Recorder>(j, "a");
  o->AddComponent<Recorder>(j, "b");
  e.RunFrame();
  j.clear();
  Destroy(a);
  // Lookups skip the destroyed component at once; the component list is checked after the frame
  // that deletes it.
  EXPECT_EQ(o->GetComponents<Recorder>().size(), 1u);
  e.RunFrame();
  EXPECT_EQ(o->components().size(), 1u);
  EXPECT_NE(std::find(j.begin(), j.end(), "a.OnDestroy"), j.end());
  // The frame after Destroy runs no Update on it, though it is not deleted until that frame ends.
  EXPECT_EQ(std::count(j.begin(), j.end(), "a.Update"), 0);
}

TEST(Transform, ParentScaleMinusOneMirrorsChildrenAndWorldRoundTrips) {
  Engine e(Headless());
  GameObject* group = e.CreateObject("group");
  GameObject* player = e.CreateObject("player", group);
  group->transform().localPosition = {10, 2};
  player->transform().localPosition = {3, 1};
  EXPECT_EQ(player->transform().position(), Vec3(13, 3));
  group->transform().localScale = {-1, 1, 1};
  // The mirrored parent turns the child's x offset of 3 into -3: 10 - 3 = 7. The y stays 2 + 1 =
  // 3.
  EXPECT_EQ(player->transform().position(), Vec3(7, 3));
  EXPECT_EQ(player->transform().lossyScale().x, -1);
  player->transform().SetPosition({0, 0});
  // Setting a world position goes back through the parent: x is (0 - 10) / -1 = 10 and y is (0 -
  // 2) / 1 = -2.
  EXPECT_EQ(player->transform().localPosition, Vec3(10, -2));
  // Reparenting keeps the world position by default.
  GameObject* other = e.CreateObject("other");
  other->transform().localPosition = {1, 1};
  player->transform().SetParent(&other->transform());
  EXPECT_EQ(player->transform().position(), Vec3(0, 0));
  // The new parent sits at (1, 1) with scale 1, so holding the world origin needs a local (-1,
  // -1).
  EXPECT_EQ(player->transform().localPosition, Vec3(-1, -1));
}

// The one-walk point and scale are bit for bit the separate walks' answers, on chains of
// every depth (beyond the walk's own limit too) with odd scales, mirrors and rotations.
TEST(Transform, PointAndScaleInOneWalkEqualTheSeparateWalks) {
  Engine e(Headless());
  std::vector<GameObject*> chain{e.CreateObject("0")};
  // Scale and rotation vary on different periods so that they combine: level 3 is mirrored, level
  // 4 is rotated, and level 12 is both.
  for (int i = 1; i < 24; ++i) {
    GameObject* o = e.CreateObject(std::to_string(i), chain.back());
    o->transform().localPosition = {0.37f * static_cast<float>(i), -1.3f / static_cast<float>(i), 0.1f};
    o->transform().localScale = {i % 3 == 0 ? -1.1f : 0.9f, 1.0f + 0.07f * static_cast<float>(i), 1};
    o->transform().localRotation = i % 4 == 0 ? 33.f : 0.f;
    chain.push_back(o);
  }
  chain.front()->transform().localScale = {1.3f, -0.7f, 1};
  for (GameObject* o : chain) {
    SCOPED_TRACE(o->name());
    Vec3 point, scale;
    o->transform().TransformPointAndScale({0.25f, -0.5f, 0}, point, scale);
    // Compared without tolerance, so the combined walk has to do the same arithmetic in the same
    // order as the separate ones.
    EXPECT_EQ(point, o->transform().TransformPoint({0.25f, -0.5f, 0}));
    EXPECT_EQ(scale, o->transform().lossyScale());
  }
}

TEST(Transform, ChildrenKeepOrderAndCyclesAreRefused) {
  Engine e(Headless());
  GameObject* root = e.CreateObject("root");
  GameObject* a = e.CreateObject("a", root);
  GameObject* b = e.CreateObject("b", root);
  GameObject* c = e.CreateObject("c", root);
  // Moving c to the front turns a, b, c into c, a, b, which puts b at index 2.
  c->transform().SetSiblingIndex(0);
  ASSERT_EQ(root->transform().childCount(), 3u);
  EXPECT_EQ(&root->transform().GetChild(0)->gameObject(), c);
  EXPECT_EQ(&root->transform().GetChild(1)->gameObject(), a);
  EXPECT_EQ(b->transform().GetSiblingIndex(), 2);
  LogCapture log;
  // Here a is a child of root, so the move would close a loop. It is refused with a log line and
  // root stays at the top.
  root->transform().SetParent(&a->transform());
  EXPECT_EQ(root->transform().parent(), nullptr);
  EXPECT_TRUE(log.Contains("cannot go under itself"));
  Destroy(a);
  // The child is counted out after the frame that deletes it.
  e.RunFrame();
  EXPECT_EQ(root->transform().childCount(), 2u);
}

TEST(Objects, FindAndGetComponentInChildrenSkipInactive) {
  Journal j;
  Engine e(Headless());
  GameObject* root = e.CreateObject("root");
  GameObject* hidden = e.CreateObject("hidden", root);
  GameObject* shown = e.CreateObject("shown", root);
  auto* h = hidden->AddComponent<Recorder>(j, "h");
  auto* s = shown->AddComponent<Recorder>(j, "s");
  hidden->SetActive(false);
  // The hidden child comes first, so the default search has to pass over it to reach the second;
  // with true it is found first.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), s);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), h);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
  // The search upward begins at the object itself.
  EXPECT_EQ(shown->GetComponentInParent<Recorder>(), s);
  EXPECT_EQ(e.Find("hidden"), nullptr);
  EXPECT_EQ(e.Find("shown"), shown);
  EXPECT_EQ(e.FindObjectsOfType<Recorder>().size(), 1u);
  EXPECT_EQ(e.FindObjectsOfType<Recorder>(true).size(), 2u);
}

// The kept active-in-hierarchy answers and the Start pass follow every change: an ancestor
// switched off and on, a move under an inactive parent, a component enabled later, a destroyed
// parent, each after frames in which nothing changed.
TEST(Objects, ActiveInHierarchyAndStartFollowEveryChangeAfterQuietFrames) {
  Journal j;
  Engine e(Headless());
  GameObject* root = e.CreateObject("root");
  GameObject* mid = e.CreateObject("mid", root);
  GameObject* leaf = e.CreateObject("leaf", mid);
  GameObject* other = e.CreateObject("other");
  auto* r = leaf->AddComponent<Recorder>(j, "r");
  auto* late = other->AddComponent<Recorder>(j, "late");
  // It was already awake and enabled when added, but Start had not run. Disabled now, it must not
  // start until it is enabled again.
  late->SetEnabled(false);
  e.RunFrames(3);
  EXPECT_TRUE(leaf->activeInHierarchy());
  EXPECT_EQ(std::count(j.begin(), j.end(), "late.Start"), 0);
  // The switch is two levels above the leaf, so a kept answer has to be dropped for the whole
  // branch and not just for direct children.
  root->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_FALSE(r->isActiveAndEnabled());
  j.clear();
  e.RunFrames(2);
  EXPECT_EQ(std::count(j.begin(), j.end(), "r.Update"), 0);
  root->SetActive(true);
  EXPECT_TRUE(r->isActiveAndEnabled());
  other->SetActive(false);
  // The leaf's own object and its direct parent link do not change; its answer turns false because
  // of the new ancestor above mid.
  mid->transform().SetParent(&other->transform());  // under an inactive parent now
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_TRUE(root->activeInHierarchy());
  other->SetActive(true);
  // With its object active again, this was the last thing holding back Start, which must now run
  // once.
  late->SetEnabled(true);
  j.clear();
  e.RunFrame();
  EXPECT_EQ(std::count(j.begin(), j.end(), "late.Start"), 1);
  EXPECT_EQ(std::count(j.begin(), j.end(), "r.Update"), 1);
  Destroy(other);
  // The leaf now hangs under the destroyed object, so it reads inactive at once, without waiting
  // for a frame.
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_FALSE(r->isActiveAndEnabled());
}

// Who runs in each step is kept from frame to frame, yet a change made during a step still
// reaches the components after it in that step: one switched off is skipped, one switched
// back on or enabled again runs, and the frames after follow the change.
TEST(FrameLoop, ChangesMadeDuringAStepReachTheRestOfThatStep) {
  Journal j;
  Engine e(Headless());
  // Order -1 puts this recorder ahead of the other three, so changes made in its Update come
  // before their turn in the same step. The one with order 1 runs last.
  auto* first = e.CreateObject("first")->AddComponent<Recorder>(j, "first", -1);
  GameObject* b = e.CreateObject("b");
  b->AddComponent<Recorder>(j, "b");
  GameObject* c = e.CreateObject("c");
  c->AddComponent<Recorder>(j, "c");
  auto* d = e.CreateObject("d")->AddComponent<Recorder>(j, "d", 1);
  e.RunFrames(2);
  // Both are off through several frames, so the kept lists have settled without them before the
  // callback brings them back.
  c->SetActive(false);
  d->SetEnabled(false);
  e.RunFrames(3);  // quiet frames
  first->onUpdate = [&] {
    b->SetActive(false);
    c->SetActive(true);
    d->SetEnabled(true);
  };
  j.clear();
  e.RunFrame();
  auto ran = [&](const std::string& s) { return std::count(j.begin(), j.end(), s); };
  // FixedUpdate ran before the callback, so b still had its turn there and c did not; from Update
  // on it is the other way round.
  EXPECT_EQ(ran("b.FixedUpdate"), 1);  // the step before the change
  EXPECT_EQ(ran("c.FixedUpdate"), 0);
  EXPECT_EQ(ran("b.Update"), 0);
  EXPECT_EQ(ran("c.Update"), 1);
  EXPECT_EQ(ran("d.Update"), 1);
  EXPECT_EQ(ran("b.LateUpdate"), 0);
  EXPECT_EQ(ran("c.LateUpdate"), 1);
  // Replaces the earlier callback, so b stays inactive and c active through the next two frames.
  first->onUpdate = [&] { d->SetEnabled(false); };
  j.clear();
  e.RunFrames(2);
  EXPECT_EQ(ran("b.Update"), 0);
  EXPECT_EQ(ran("c.Update"), 2);
  EXPECT_EQ(ran("c.FixedUpdate"), 2);
  EXPECT_EQ(ran("d.FixedUpdate"), 1);  // the first frame's, before the switch-off
  // The recorder that switches it off runs first in Update, so d misses Update even in the first
  // of the two frames.
  EXPECT_EQ(ran("d.Update"), 0);
}

// A kept GetComponent answer never outlives what it found: a later component of the type is
// found where there was none, a destroyed one gives way to the next, and the lookups of
// several types on one object do not mix.
TEST(Objects, GetComponentAnswersFollowAddsAndDestroys) {
  Journal j;
  Engine e(Headless());
  GameObject* o = e.CreateObject("o");
  struct Marker : Component {};
  struct Unused : Component {};
  // Asked before the component exists, so that a remembered empty answer would be caught by the
  // next lookup.
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  auto* first = o->AddComponent<Recorder>(j, "first");
  EXPECT_EQ(o->GetComponent<Recorder>(), first);
  EXPECT_EQ(o->GetComponent<Marker>(), nullptr);
  auto* second = o->AddComponent<Recorder>(j, "second");
  auto* marker = o->AddComponent<Marker>();
  for (int i = 0; i < 6; ++i) {  // more types than kept answers, asked in turn
    EXPECT_EQ(o->GetComponent<Recorder>(), first);
    EXPECT_EQ(o->GetComponent<Marker>(), marker);
    // Asking for the base type gives the first component added, whatever its real type.
    EXPECT_EQ(o->GetComponent<Component>(), first);
    EXPECT_EQ(o->GetComponent<Unused>(), nullptr);
  }
  Destroy(first);
  // The destroyed component is still in memory but must not be found; the next of its type takes
  // over.
  EXPECT_EQ(o->GetComponent<Recorder>(), second);
  e.RunFrame();  // first is deleted now
  EXPECT_EQ(o->GetComponent<Recorder>(), second);
  EXPECT_EQ(o->GetComponent<Component>(), second);
  Destroy(second);
  e.RunFrame();
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  // Removing the recorders does not disturb the answer for another type on the same object.
  EXPECT_EQ(o->GetComponent<Marker>(), marker);
}

TEST(Objects, SendTriggerReachesLiveComponents) {
  Journal j;
  Engine e(Headless());
  GameObject* a = e.CreateObject("a");
  GameObject* ball = e.CreateObject("ball");
  a->AddComponent<Recorder>(j, "x");
  auto* dead = a->AddComponent<Recorder>(j, "y");
  auto* collider = ball->AddComponent<Recorder>(j, "ball");
  // No frame runs before the trigger is sent, so the destroyed component is still attached and has
  // to be skipped.
  Destroy(dead);
  j.clear();
  a->SendTrigger(TriggerEvent::Enter, *collider);
  // The event goes to the live components of the object it is sent to; the collider is passed
  // along and receives nothing itself.
  EXPECT_EQ(j, (Journal{"x.Enter:ball"}));
}

TEST(FrameLoop, HooksRunByOrderAndCanBeRemovedFromInsideAHook) {
  Journal j;
  Engine e(Headless());
  // Declared ahead of the hooks because the removing one captures it by reference; its real value
  // is stored below, before the first frame runs.
  HookId second = 0;
  e.AddHook(
      FramePhase::Render, [&] { j.push_back("late"); }, 5);
  e.AddHook(
      FramePhase::Render,
      [&] {
        j.push_back("first");
        // This hook runs first because of its order of -1, so the removal takes effect within the
        // phase already under way.
        e.RemoveHook(second);
      },
      -1);
  second = e.AddHook(FramePhase::Render, [&] { j.push_back("second"); });
  e.RunFrame();
  EXPECT_EQ(j, (Journal{"first", "late"}));
  // The id is already gone, and a second removal reports that by returning false.
  EXPECT_FALSE(e.RemoveHook(second));
}

TEST(FrameLoop, HeadlessTimeIsFixedWhateverTheClock) {
  auto clock = std::make_shared<ManualClock>();
  EngineConfig c;
  c.clock = clock;
  Engine e(c);
  int steps = 0;
  e.AddHook(FramePhase::Physics, [&] { ++steps; });
  // The real clock jumps 5 s, yet the frames below are still one 0.02 s step each: 50 x 0.02 = 1 s
  // of game time.
  clock->AdvanceReal(5);
  e.RunFrames(50);
  EXPECT_EQ(steps, 50);
  EXPECT_EQ(e.time().frameCount, 50);
  EXPECT_EQ(e.time().ticks, SecondsToTicks(1.0));
  EXPECT_FLOAT_EQ(e.time().deltaTime, 0.02f);
  // Real time is reported from the clock, apart from the fixed game time.
  EXPECT_DOUBLE_EQ(e.time().realtimeSinceStartup, 5.0);
}

TEST(FrameLoop, RealTimeStepsFollowTheClockWithAClampedResidual) {
  auto clock = std::make_shared<ManualClock>();
  EngineConfig c;
  c.clock = clock;
  c.fixedFrameTime = false;
  c.maxFrameTime = 0.1;
  Engine e(c);
  int steps = 0;
  e.AddHook(FramePhase::Physics, [&] {
    ++steps;
    // Inside a fixed step deltaTime is the step length; after the frame it reads as the frame's
    // own length.
    EXPECT_FLOAT_EQ(e.time().deltaTime, 0.02f);
  });
  clock->AdvanceReal(0.05);  // 2 steps, 0.01 left over
  e.RunFrame();
  EXPECT_EQ(steps, 2);
  EXPECT_FLOAT_EQ(e.time().deltaTime, 0.05f);
  clock->AdvanceReal(0.01);  // residual reaches one step
  e.RunFrame();
  EXPECT_EQ(steps, 3);
  clock->AdvanceReal(10);  // a stall counts as 0.1 s
  e.RunFrame();
  // The clamp turns 10 s into 0.1 s, which is five steps: 3 + 5 = 8. Without it the stall would
  // ask for 500.
  EXPECT_EQ(steps, 8);
  EXPECT_FLOAT_EQ(e.time().deltaTime, 0.1f);
}

TEST(FrameLoop, RunStopsOnQuit) {
  Engine e(Headless());
  e.AddHook(FramePhase::EndFrame, [&] {
    if (e.time().frameCount == 3) e.Quit();
  });
  // The hook quits in the third frame, so Run returns 3 and never gets to its limit of 100.
  EXPECT_EQ(e.Run(100), 3);
}

// The local struct below cannot use the test's local variables, so its destructor reaches the
// result list through this pointer.
std::vector<std::string>* g_removedAtTeardown = nullptr;

TEST(FrameLoop, ServicesAreOnePerEngineAndOutliveTheObjects) {
  struct World {
    explicit World(int g) : gravity(g) {}
    // Copied out as the service dies, so the list holds whatever was recorded up to that moment,
    // teardown included.
    ~World() { *g_removedAtTeardown = removed; }
    int gravity;
    std::vector<std::string> removed;
  };
  class Body : public Component {
   protected:
    // The service exists by now, so the argument is not used to build another.
    void OnDisable() override { engine().Service<World>(0).removed.push_back(gameObject()->name()); }
  };
  std::vector<std::string> removed;
  g_removedAtTeardown = &removed;
  {
    Engine e(Headless());
    EXPECT_EQ(e.FindService<World>(), nullptr);
    EXPECT_EQ(e.Service<World>(9).gravity, 9);
    // The argument counts on the first call alone; later calls return the same object with gravity
    // 9.
    EXPECT_EQ(e.Service<World>(1).gravity, 9);  // made once
    e.CreateObject("ball")->AddComponent<Body>();
    Engine other(Headless());
    // Services belong to one engine, so the second engine has none although the first does.
    EXPECT_EQ(other.FindService<World>(), nullptr);
  }
  // The ball's OnDisable at teardown still reached the world.
  EXPECT_EQ(removed, (std::vector<std::string>{"ball"}));
}

TEST(FrameLoop, CurrentIsTheNewestLiveEngineWhateverTheOrderTheyGo) {
  auto a = std::make_unique<Engine>(Headless());
  auto b = std::make_unique<Engine>(Headless());
  EXPECT_EQ(Engine::Current(), b.get());
  // The older engine goes first, so the current one must be unaffected by the loss of an engine
  // beneath it.
  a.reset();
  EXPECT_EQ(Engine::Current(), b.get());
  b.reset();
  EXPECT_EQ(Engine::Current(), nullptr);
}

TEST(Clock, ManualClockMovesRealAndWallTimeAndKeepsTheLocalOffset) {
  ManualClock clock;
  clock.SetLocalOffset(std::chrono::hours(-5));
  // Moves real time and wall time together, which is why both are checked for the same 90 s.
  clock.Advance(90);
  EXPECT_DOUBLE_EQ(clock.RealSeconds(), 90);
  using namespace std::chrono;
  EXPECT_EQ(clock.UtcNow(), ManualClock::DefaultStart() + seconds(90));
  // Local and UTC time points are different types, so the durations since the epoch are compared.
  // The local one is the UTC time less five hours.
  EXPECT_EQ(clock.LocalNow().time_since_epoch(), (ManualClock::DefaultStart() + seconds(90) - hours(5)).time_since_epoch());
}

}  // namespace
}  // namespace kx
