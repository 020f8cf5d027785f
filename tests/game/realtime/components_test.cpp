// The realtime client's objects in the engine: the dispatcher made at start-up, the client
// made on first use, the queues drained by the frame loop.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/engine.h"
#include "game/realtime/client.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/threading.h"

namespace kx::realtime {
namespace {

// Each test gets its own Engine, but both queues are static and outlive it. They are emptied
// before and after every test, because a leftover action would run in a later test with references
// to locals that are gone.
class RealtimeObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    Threading::Clear();
    ThreadDispatcher::Clear();
    engine.scenes().Register("A", [](Engine& e) { e.CreateObject("Scene A thing"); });
    engine.scenes().Register("B", [](Engine& e) { e.CreateObject("Scene B thing"); });
    engine.scenes().SetBuildList({"A", "B"});
  }
  void TearDown() override {
    Threading::Clear();
    ThreadDispatcher::Clear();
  }
  // Runs one frame after asking for the scene, so callers can check the result of the load
  // straight away.
  void Load(const char* scene) {
    engine.scenes().LoadScene(scene);
    engine.RunFrame();
  }
  Engine engine;
};

TEST_F(RealtimeObjects, DispatcherIsMadeOnceAfterTheFirstSceneAndSurvivesLoads) {
  InstallThreadDispatcherAtStartup(engine);
  engine.RunFrames(2);
  EXPECT_EQ(ThreadDispatcher::instance(), nullptr) << "no scene has loaded yet";
  Load("A");
  ThreadDispatcher* first = ThreadDispatcher::instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->name(), "ThreadDispatcher");
  ThreadDispatcher::Initialize(engine);  // a later call changes nothing
  Load("B");
  EXPECT_EQ(ThreadDispatcher::instance(), first);
  EXPECT_EQ(engine.FindObjectsOfType<ThreadDispatcher>().size(), 1u);

  // A second copy stays but is not the instance.
  auto* second = engine.CreateObject("Another")->AddComponent<ThreadDispatcher>();
  // The frame gives the second copy time to run any start-up code before the instance is checked
  // again.
  engine.RunFrame();
  EXPECT_EQ(ThreadDispatcher::instance(), first);
  EXPECT_NE(engine.Find("Another"), nullptr);
  (void)second;

  // No frame runs between the destroy and the check, so the record has to clear at once.
  Destroy(first->gameObject());
  EXPECT_EQ(ThreadDispatcher::instance(), nullptr) << "the record clears with the instance";
}

TEST_F(RealtimeObjects, FrameLoopDrainsBothQueuesOnTheMainThread) {
  ThreadDispatcher::Initialize(engine);
  Client& client = Client::instance();  // installs the Threading component
  (void)client;
  const auto mainThread = std::this_thread::get_id();
  // -1 means "has not run". Two queues that never ran would also compare equal, so frameRan is
  // checked against -1 before the two frame numbers are compared.
  int frameRan = -1, dispatcherRan = -1, routineSteps = 0;
  bool onMain = true;
  std::thread worker([&] {
    Threading::ExecuteOnMainThread([&] {
      frameRan = static_cast<int>(engine.time().frameCount);
      onMain = onMain && std::this_thread::get_id() == mainThread;
    });
    ThreadDispatcher::Enqueue([&] {
      dispatcherRan = static_cast<int>(engine.time().frameCount);
      onMain = onMain && std::this_thread::get_id() == mainThread;
    });
    ThreadDispatcher::EnqueueRoutine([&]() -> Routine {
      ++routineSteps;
      co_await NextFrame();
      ++routineSteps;
    });
  });
  // Joining first guarantees that all three items are queued before the frame starts. Without it
  // the frame could see only some of them.
  worker.join();
  engine.RunFrame();
  EXPECT_NE(frameRan, -1);
  EXPECT_EQ(frameRan, dispatcherRan) << "both queues run in the same frame";
  EXPECT_TRUE(onMain);
  EXPECT_EQ(routineSteps, 1) << "the routine's first step runs in the pass";
  engine.RunFrames(2);
  EXPECT_EQ(routineSteps, 2);
}

TEST_F(RealtimeObjects, ClientIsMadeOnFirstUseWithExactlyOneThreadingAndSurvivesLoads) {
  Load("A");
  // This Threading exists before the client does. Making the client must leave just one in the
  // engine, the one on the client's own object.
  auto* stray = engine.CreateObject("Stray")->AddComponent<Threading>();
  (void)stray;
  Client& client = Client::instance();
  EXPECT_EQ(client.gameObject()->name(), "Client");
  EXPECT_EQ(&Client::instance(), &client);
  EXPECT_TRUE(client.settings().has_value()) << "the settings asset was read";
  // The count is taken after a frame, so a removal that only takes effect during the frame is
  // included.
  engine.RunFrame();
  const auto threadings = engine.FindObjectsOfType<Threading>();
  ASSERT_EQ(threadings.size(), 1u);
  EXPECT_EQ(threadings[0]->gameObject(), client.gameObject());

  Load("B");
  EXPECT_EQ(&Client::instance(), &client);
  EXPECT_EQ(engine.FindObjectsOfType<Client>().size(), 1u);

  // A client already in the scene is found rather than made; a second one is not recorded.
  Destroy(client.gameObject());
  // The old client must be gone before the next part, which checks that a client placed by hand
  // becomes the instance.
  engine.RunFrame();
  auto* placed = engine.CreateObject("Placed")->AddComponent<Client>();
  auto* extra = engine.CreateObject("Extra")->AddComponent<Client>();
  EXPECT_EQ(&Client::instance(), placed);
  EXPECT_NE(&Client::instance(), extra);
}

}  // namespace
}  // namespace kx::realtime
