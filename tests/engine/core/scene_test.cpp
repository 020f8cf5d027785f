/*
 * Checks how scenes are requested, built and swapped. A registered builder creates a scene's
 * objects, while a load request leaves the active scene alone until a frame is run, so the tests
 * ask, run a frame and then look. Tracked components write their callbacks to a journal, which
 * shows the order of waking, starting and destroying across a swap. Background loads take the same
 * route, but their activation can be held back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/engine/core/headless.h"

namespace kx {
namespace {

using Journal = std::vector<std::string>;

class Tracked : public Component {
 public:
  // Holds only a reference to the journal, which must therefore outlive the component.
  Tracked(Journal& j, std::string tag) : j_(j), tag_(std::move(tag)) {}
  std::string wired;  // set by the builder after AddComponent

 protected:
  void Awake() override { j_.push_back(tag_ + ".Awake wired=" + wired); }
  void Start() override { j_.push_back(tag_ + ".Start"); }
  void OnDestroy() override { j_.push_back(tag_ + ".OnDestroy"); }

 private:
  Journal& j_;
  std::string tag_;
};

// The journal is declared before the engine and so is destroyed after it, which keeps it valid for
// components that still write while the engine goes down.
struct Scenes {
  Journal j;
  Engine e{test::Headless()};
  Scenes() {
    // Positions in this list are the build indices: "first" is 0 and "second" is 1.
    e.scenes().SetBuildList({"first", "second"});
    for (std::string name : {"first", "second"})
      e.scenes().Register(name, [this, name](Engine& engine) {
        auto* t = engine.CreateObject(name + " object")->AddComponent<Tracked>(j, name);
        // Set after AddComponent has returned, so Awake can only report "yes" if waking waits for
        // the builder to finish.
        t->wired = "yes";
      });
  }
};

TEST(Scenes, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsPersistentRoots) {
  Scenes s;
  GameObject* keep = s.e.CreateObject("keep");
  GameObject* keptChild = s.e.CreateObject("kept child", keep);
  s.e.DontDestroyOnLoad(keptChild);  // marks the root
  ASSERT_TRUE(s.e.scenes().LoadScene("first"));
  EXPECT_EQ(s.e.scenes().activeSceneName(), "");
  s.e.RunFrame();
  EXPECT_EQ(s.e.scenes().activeSceneName(), "first");
  EXPECT_EQ(s.e.scenes().activeSceneIndex(), 0);
  EXPECT_EQ(s.j, (Journal{"first.Awake wired=yes"}));  // woke after the builder wired it
  s.e.RunFrame();
  ASSERT_TRUE(s.e.scenes().LoadScene(1));
  s.e.RunFrame();
  // Start comes in the frame after the load, and the old scene's OnDestroy runs before the new
  // scene wakes.
  EXPECT_EQ(s.j, (Journal{"first.Awake wired=yes", "first.Start", "first.OnDestroy", "second.Awake wired=yes"}));
  EXPECT_EQ(s.e.Find("first object"), nullptr);
  EXPECT_EQ(s.e.Find("kept child"), keptChild);
  EXPECT_TRUE(keep->persistent());
}

TEST(Scenes, TheLastRequestOfAFrameWinsAndUnknownScenesAreRefused) {
  Scenes s;
  LogCapture log;
  EXPECT_FALSE(s.e.scenes().LoadScene("nowhere"));
  EXPECT_FALSE(s.e.scenes().LoadScene(7));
  EXPECT_EQ(s.e.scenes().LoadSceneAsync("nowhere"), nullptr);
  EXPECT_TRUE(log.Contains("KX: unknown scene \"nowhere\""));
  EXPECT_TRUE(log.Contains("KX: no scene at build index 7"));
  s.e.scenes().LoadScene("first");
  s.e.scenes().LoadScene("second");
  s.e.RunFrame();
  EXPECT_EQ(s.e.scenes().activeSceneName(), "second");
  // Two requests in one frame cost one load; "first" is not loaded on the way.
  EXPECT_EQ(s.e.scenes().loadCount(), 1);
}

TEST(Scenes, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  Scenes s;
  auto op = s.e.scenes().LoadSceneAsync(1);
  ASSERT_NE(op, nullptr);
  // Must be set before a frame runs, since a background load that is not held back can finish
  // within a single frame, as the next test shows.
  op->SetAllowSceneActivation(false);
  EXPECT_EQ(op->progress(), 0.0f);
  s.e.RunFrames(5);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(s.e.scenes().activeSceneName(), "");
  op->SetAllowSceneActivation(true);
  s.e.RunFrame();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(s.e.scenes().activeSceneName(), "second");
}

TEST(Scenes, ADirectLoadDropsABackgroundLoadHeldBackByAScreenThatIsGone) {
  Scenes s;
  auto stale = s.e.scenes().LoadSceneAsync("second");
  stale->SetAllowSceneActivation(false);
  s.e.RunFrame();
  s.e.scenes().LoadScene("first");  // e.g. a logout while the loading bar runs
  s.e.RunFrame();
  EXPECT_EQ(s.e.scenes().activeSceneName(), "first");
  EXPECT_FALSE(s.e.scenes().loadPending());
  auto fresh = s.e.scenes().LoadSceneAsync("second");
  s.e.RunFrame();
  EXPECT_TRUE(fresh->isDone());
  // The dropped load stays unfinished even though another request has since loaded the same scene.
  EXPECT_FALSE(stale->isDone());
  EXPECT_EQ(s.e.scenes().activeSceneName(), "second");
}

TEST(Scenes, LoadedListenersRunAfterTheSceneIsAwake) {
  Scenes s;
  Journal seen;
  std::uint64_t id = s.e.scenes().AddLoadedListener(
      [&](const std::string& name) { seen.push_back(name + " after " + s.j.back()); });
  s.e.scenes().LoadScene("first");
  s.e.RunFrame();
  ASSERT_TRUE(s.e.scenes().RemoveLoadedListener(id));
  s.e.scenes().LoadScene("second");
  s.e.RunFrame();
  EXPECT_EQ(seen, (Journal{"first after first.Awake wired=yes"}));
  // The id was used up by the first removal, so a second one reports false.
  EXPECT_FALSE(s.e.scenes().RemoveLoadedListener(id));
}

TEST(Scenes, AThrowingBuilderIsReportedAndWhatItBuiltStillWakes) {
  Scenes s;
  // This scene is not in the build list; registering it is enough to load it by name.
  s.e.scenes().Register("broken", [&](Engine& engine) {
    engine.CreateObject("half")->AddComponent<Tracked>(s.j, "half");
    throw std::runtime_error("bad wiring");
  });
  LogCapture log;
  s.e.scenes().LoadScene("broken");
  s.e.RunFrame();
  EXPECT_TRUE(log.Contains("KX: scene \"broken\" failed to build: bad wiring"));
  // The object made before the throw is kept and wakes, with wired still empty because nothing set
  // it. The exception does not leave RunFrame.
  EXPECT_EQ(s.j, (Journal{"half.Awake wired="}));
}

}  // namespace
}  // namespace kx
