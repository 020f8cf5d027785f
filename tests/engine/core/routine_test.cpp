/*
 * Runs coroutines on a headless Engine and checks in which frame each wait ends, how routines are
 * stopped from outside and from within, and what follows when one throws or its owner is
 * destroyed. Start runs the body up to its first wait before it returns; later steps run as the
 * engine advances frames. Where order matters, the routines write to a journal that is compared as
 * a whole, so a missing, extra or misplaced step fails the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "tests/engine/core/headless.h"

namespace kx {
namespace {

using Journal = std::vector<std::string>;

// The order of the members matters, because each initialiser uses an earlier one: the clock goes
// into the engine, the engine creates the object, the object carries the owner, and the owner
// gives the scheduler.
struct Fixture {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  Engine engine{test::Headless(clock)};
  GameObject* object = engine.CreateObject("owner");
  Component* owner = object->AddComponent<Component>();
  RoutineScheduler& routines = owner->routines();
  Journal j;
  // Frame in which each mark was written.
  void Mark(const std::string& s) { j.push_back(s + "@" + std::to_string(engine.time().frameCount)); }
};

// One wait, then a mark: the frame of the mark tells when the wait ended (started in frame 1).
TEST(Routines, WaitsResumeInTheRightFrame) {
  // wait builds the awaited value, eachFrame is an optional hook at the end of each frame, and
  // expected is the mark written after the wait.
  struct Case {
    const char* name;
    std::function<WaitFor(Fixture&)> wait;
    std::function<void(Fixture&)> eachFrame;
    std::string expected;
  };
  bool flag = false;
  // A wait of n frames begun in frame 1 marks at 1 + n: 1.5 s is 75 frames of 0.02 s, hence 76.
  // The clock moves at the end of frame 4 and the flag turns true at the end of frame 6, so those
  // waits end one frame later, in 5 and 7.
  const std::vector<Case> cases = {
      {"next frame", [](Fixture&) { return NextFrame(); }, nullptr, "after@2"},
      {"1.5 s of game time is exactly 75 frames", [](Fixture&) { return WaitSeconds(1.5); }, nullptr, "after@76"},
      {"0 s still waits a frame", [](Fixture&) { return WaitSeconds(0); }, nullptr, "after@2"},
      {"real time follows the clock, not frames", [](Fixture&) { return WaitRealSeconds(1.0); },
       [](Fixture& f) {
         if (f.engine.time().frameCount == 4) f.clock->AdvanceReal(1.0);
       },
       "after@5"},
      {"end of frame resumes in the same frame", [](Fixture&) { return WaitEndOfFrame(); }, nullptr, "after@1"},
      {"condition checked from the next frame", [&](Fixture&) { return WaitUntil([&] { return flag; }); },
       [&](Fixture& f) { flag = f.engine.time().frameCount >= 6; }, "after@7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flag = false;
    Fixture f;
    auto wait = c.wait;
    f.engine.AddHook(FramePhase::BeginFrame, [&] {
      // The hook fires in every frame, so this check is what keeps the routine from being started
      // again.
      if (f.engine.time().frameCount == 1)
        f.routines.Start("r", [&f, wait]() -> Routine {
          f.Mark("before");
          co_await wait(f);
          f.Mark("after");
        });
    });
    if (c.eachFrame) f.engine.AddHook(FramePhase::EndFrame, [&] { c.eachFrame(f); });
    // 100 frames leave room for the longest case, which ends in frame 76, and would show a second
    // mark if there were one.
    f.engine.RunFrames(100);
    EXPECT_EQ(f.j, (Journal{"before@1", c.expected}));
  }
}

TEST(Routines, FirstStepRunsInsideTheCallerAndArgumentsAreCopies) {
  Fixture f;
  std::string text = "kept";
  f.routines.Start(
      "copy",
      [&f](const std::string& s, int n) -> Routine {
        f.j.push_back("first " + s);
        co_await NextFrame();
        f.j.push_back("later " + s + " " + std::to_string(n));
      },
      text, 3);
  EXPECT_EQ(f.j, (Journal{"first kept"}));
  // The routine is suspended and takes s by reference, so it would print "changed" if Start had
  // kept a reference to the caller's string.
  text = "changed";
  f.engine.RunFrame();
  EXPECT_EQ(f.j, (Journal{"first kept", "later kept 3"}));
  EXPECT_EQ(f.routines.Count(), 0);
}

class Referee : public Component {
 public:
  Journal j;
  Routine Flow(std::string tag) {
    j.push_back(tag + " step1");
    co_await NextFrame();
    j.push_back(tag + " step2");
    routines().StopAll();  // asks for the stop itself: finishes this step only
    // Started after StopAll, so the stop does not reach it. Its first step runs inside this call,
    // which puts "next step1" before "flow step2 end".
    routines().Start("Next", &Referee::Flow2, this);
    j.push_back(tag + " step2 end");
    // The requested stop takes hold at this wait, and the routine is not resumed.
    co_await NextFrame();
    j.push_back(tag + " never");
  }
  Routine Flow2() {
    j.push_back("next step1");
    co_await NextFrame();
    j.push_back("next step2");
  }
  // Has no end of its own; it runs one step per frame until it is stopped.
  Routine Ticker() {
    for (;;) {
      j.push_back("tick");
      co_await NextFrame();
    }
  }
};

TEST(Routines, StopAllFromInsideFinishesTheStepAndSparesLaterStarts) {
  Fixture f;
  auto* ref = f.object->AddComponent<Referee>();
  ref->routines().Start("Flow", &Referee::Flow, ref, std::string("flow"));
  ref->routines().Start("Clock", &Referee::Ticker, ref);
  f.engine.RunFrames(3);
  // There is a single "tick": Flow was started first and resumes first, so Clock is stopped before
  // its second step.
  EXPECT_EQ(ref->j, (Journal{"flow step1", "tick", "flow step2", "next step1", "flow step2 end", "next step2"}));
  EXPECT_FALSE(ref->routines().IsRunning("Clock"));
}

TEST(Routines, StopByNameStopsEveryCopyOfThatNameOnly) {
  Fixture f;
  auto* ref = f.object->AddComponent<Referee>();
  ref->routines().Start("RunPlayClock", &Referee::Ticker, ref);
  ref->routines().Start("RunPlayClock", &Referee::Ticker, ref);
  ref->routines().Start("Other", &Referee::Ticker, ref);
  EXPECT_EQ(ref->routines().Stop("RunPlayClock"), 2);
  EXPECT_EQ(ref->routines().Stop("RunPlayClock"), 0);
  // Drops the three ticks written during Start, so the one tick after the next frame can only come
  // from "Other".
  ref->j.clear();
  f.engine.RunFrame();
  EXPECT_EQ(ref->j, (Journal{"tick"}));
  EXPECT_TRUE(ref->routines().IsRunning("Other"));
  EXPECT_EQ(ref->routines().Count(), 1);
}

TEST(Routines, DestroyedOwnerCancelsAtOnceEvenFromItsOwnStep) {
  // The journal and the counter are declared before the fixture, so they are destroyed after the
  // engine whose routine refers to them.
  Journal j;
  int destructed = 0;
  Fixture f;
  auto* ref = f.object->AddComponent<Referee>();
  // Counts destructor runs of a local inside the coroutine, which shows whether its frame was
  // released.
  struct Guard {
    int* n;
    ~Guard() { ++*n; }
  };
  ref->routines().Start("Self", [ref, &j, &destructed]() -> Routine {
    Guard g{&destructed};
    co_await NextFrame();
    Destroy(ref->gameObject());
    j.push_back("rest of step");
    co_await NextFrame();
    j.push_back("never");
  });
  f.engine.RunFrames(3);
  EXPECT_EQ(j, (Journal{"rest of step"}));
  EXPECT_EQ(destructed, 1);  // the frame was destroyed, locals released
}

TEST(Routines, AThrowingRoutineIsLoggedAndEnds) {
  Fixture f;
  LogCapture log;
  f.routines.Start("bad", []() -> Routine {
    // Moves the throw into the second step, so it happens while the engine runs a frame and not
    // inside Start.
    co_await NextFrame();
    throw std::runtime_error("broken");
  });
  f.engine.RunFrames(2);
  EXPECT_TRUE(log.Contains("KX: routine \"bad\" failed: broken"));
  EXPECT_EQ(f.routines.Count(), 0);
}

TEST(Routines, StartOnADestroyedOwnerIsRefused) {
  Fixture f;
  auto* ref = f.object->AddComponent<Referee>();
  Destroy(ref);
  LogCapture log;
  // A refused start returns 0, and even the first step is skipped: Ticker would have written
  // "tick" at once.
  EXPECT_EQ(ref->routines().Start("x", &Referee::Ticker, ref), 0u);
  EXPECT_TRUE(log.Contains("not started"));
  EXPECT_TRUE(ref->j.empty());
}

}  // namespace
}  // namespace kx
