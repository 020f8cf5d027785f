// The two main-thread queues and the event hub, driven from worker threads. Also built
// under the thread sanitizer (tests/game/realtime/tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "game/realtime/event.h"
#include "game/realtime/threading.h"

namespace kx::realtime {
namespace {

// The queues are static and shared by the tests, so they are cleared on both sides. Queued lambdas
// hold references to a test's locals and must not outlive it.
class Handoff : public ::testing::Test {
 protected:
  void SetUp() override {
    Threading::Clear();
    ThreadDispatcher::Clear();
  }
  void TearDown() override {
    Threading::Clear();
    ThreadDispatcher::Clear();
  }
};

TEST_F(Handoff, ThreadingRunsWorkerActionsOnTheMainThreadInOrder) {
  const auto mainThread = std::this_thread::get_id();
  // Not locked: only the actions change it, and they run inside UpdateMain on this thread, which
  // also reads its size in the loop below.
  std::vector<int> ran;
  std::atomic<bool> offMain{false};
  constexpr int kPerWorker = 200;
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < kPerWorker; ++i)
        Threading::ExecuteOnMainThread([&, w, i] {
          if (std::this_thread::get_id() != mainThread) offMain = true;
          // Packs worker and index into one number. Worker 2's action 5 is 405, which splits again
          // as 405 / 200 = 2 and 405 % 200 = 5.
          ran.push_back(w * kPerWorker + i);
        });
    });
  // Drain while the workers are still queueing.
  while (ran.size() < 4u * kPerWorker) {
    Threading::UpdateMain();
    std::this_thread::yield();
  }
  for (auto& t : workers) t.join();
  EXPECT_FALSE(offMain);
  // Each worker's actions keep their order.
  std::vector<int> last(4, -1);
  // Order between workers is left open, as it depends on scheduling. Starting each entry at -1
  // lets index 0 pass as the first.
  for (int v : ran) {
    EXPECT_GT(v % kPerWorker, last[v / kPerWorker]);
    last[v / kPerWorker] = v % kPerWorker;
  }
}

TEST_F(Handoff, ThreadingFailureIsLoggedAndTheBatchGoesOn) {
  LogCapture log;
  std::vector<int> ran;
  Threading::ExecuteOnMainThread([&] { ran.push_back(1); });
  Threading::ExecuteOnMainThread([] { throw std::runtime_error("Could not read value of type 'int'!"); });
  Threading::ExecuteOnMainThread([&] { ran.push_back(3); });
  Threading::UpdateMain();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_TRUE(log.Contains("Could not read value of type 'int'!"));
}

TEST_F(Handoff, ThreadingPassStopsAtItsBudgetAndCarriesTheRestAheadOfNewerActions) {
  Threading::SetBudget(std::chrono::milliseconds(5));
  std::vector<int> ran;
  for (int i = 0; i < 20; ++i)
    Threading::ExecuteOnMainThread([&, i] {
      ran.push_back(i);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  std::vector<std::size_t> perPass;
  // 21 actions are expected in the end: the 20 queued above and the one added after the first
  // pass. The limit of 40 leaves room for passes that run a single action, yet ends the loop if
  // the queue stops moving.
  for (int pass = 0; pass < 40 && ran.size() < 21; ++pass) {
    const std::size_t before = ran.size();
    Threading::UpdateMain();
    perPass.push_back(ran.size() - before);
    // At most five of the 20 have run by now, so this one is queued while older actions are still
    // being carried over. It must come out last.
    if (pass == 0) Threading::ExecuteOnMainThread([&] { ran.push_back(100); });
  }
  // The budget is static state too, so it is set to 0 before the checks.
  Threading::SetBudget(std::chrono::microseconds(0));
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  expected.push_back(100);
  EXPECT_EQ(ran, expected) << "carried actions keep their place ahead of newer ones";
  EXPECT_GE(perPass[0], 1u);
  for (std::size_t n : perPass) EXPECT_LE(n, 5u) << "each action takes at least 1 ms of a 5 ms budget";
  EXPECT_EQ(Threading::Pending(), 0u);
}

TEST_F(Handoff, ThreadingRefusesAMissingActionAndDefersNestedOnes) {
  LogCapture log;
  Threading::ExecuteOnMainThread(nullptr);
  EXPECT_TRUE(log.Contains("No action to execute on main thread!"));
  EXPECT_EQ(Threading::Pending(), 0u);

  int runs = 0;
  // The inner action is queued while the batch runs. It waits for the next UpdateMain, so an
  // action that keeps queueing itself cannot hold up a frame.
  Threading::ExecuteOnMainThread([&] {
    ++runs;
    Threading::ExecuteOnMainThread([&] { ++runs; });
  });
  Threading::UpdateMain();
  EXPECT_EQ(runs, 1) << "queued during the batch: next frame";
  Threading::UpdateMain();
  EXPECT_EQ(runs, 2);
}

TEST_F(Handoff, DispatcherRunsNestedEnqueuesInTheSamePassAndSurvivesFailures) {
  LogCapture log;
  std::vector<int> ran;
  // Action 3 is queued while 1 runs and lands behind the failing action and 2, hence the order 1,
  // 2, 3. Unlike Threading, a single Drain also runs what was queued during it.
  ThreadDispatcher::Enqueue([&] {
    ran.push_back(1);
    ThreadDispatcher::Enqueue([&] { ran.push_back(3); });
  });
  ThreadDispatcher::Enqueue([] { throw std::runtime_error("session gone"); });
  ThreadDispatcher::Enqueue([&] { ran.push_back(2); });
  ThreadDispatcher::Drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(log.Contains("session gone"));
  EXPECT_EQ(ThreadDispatcher::Pending(), 0u);
}

TEST_F(Handoff, DispatcherWorkerEnqueueWhileDrainingAndAsyncResult) {
  std::atomic<bool> stop{false};
  std::atomic<int> queued{0};
  // A plain int is enough because the actions run only in Drain, on this thread. The worker
  // touches just the atomic counter.
  int ran = 0;
  std::thread worker([&] {
    while (!stop) {
      ThreadDispatcher::Enqueue([&] { ++ran; });
      ++queued;
    }
  });
  // Each action, while running, also enqueues from the main thread through the other queue.
  for (int frame = 0; frame < 200; ++frame) {
    // The action queued here reaches Threading during Drain, so the next round's UpdateMain runs
    // it. The one from the last round stays queued until TearDown clears it.
    ThreadDispatcher::Enqueue([] { Threading::ExecuteOnMainThread([] {}); });
    Threading::UpdateMain();
    ThreadDispatcher::Drain();
  }
  stop = true;
  worker.join();
  // Picks up whatever the worker queued after the last round. Only after the join are both counts
  // final and fit to compare.
  ThreadDispatcher::Drain();
  EXPECT_EQ(ran, queued.load());

  auto ok = ThreadDispatcher::EnqueueAsync([] {});
  auto bad = ThreadDispatcher::EnqueueAsync([] { throw std::runtime_error("no"); });
  // Drain has to come before get: nothing else runs the queue, so waiting on the futures first
  // would block this thread for good.
  ThreadDispatcher::Drain();
  EXPECT_TRUE(ok.get());
  EXPECT_THROW(bad.get(), std::runtime_error);
}

// Each call leaves a number that tells who was called: tag 1 with value 5 logs 105 from On, while
// Other logs -5 whatever the tag.
struct Listener {
  std::vector<int>* log;
  int tag;
  void On(int v) { log->push_back(tag * 100 + v); }
  void Other(int v) { log->push_back(-v); }
};

TEST(RealtimeEvent, SubscriptionOrderAndRemovalOfTheLastMatch) {
  Event<int> e;
  std::vector<int> calls;
  Listener a{&calls, 1}, b{&calls, 2};
  e.Subscribe(&a, &Listener::On);
  e.Subscribe(&b, &Listener::On);
  // The same object and method a second time. Duplicates are kept, so a single Raise calls it
  // twice.
  e.Subscribe(&a, &Listener::On);
  e.Subscribe(&a, &Listener::Other);
  const auto token = e.Subscribe([&](int v) { calls.push_back(1000 + v); });
  e.Raise(5);
  EXPECT_EQ(calls, (std::vector<int>{105, 205, 105, -5, 1005}));

  calls.clear();
  // Leaves a.On, b.On and a.Other in that order, so Raise(1) gives 101, 201, -1. Removing the
  // first match instead would give 201, 101, -1.
  e.Unsubscribe(&a, &Listener::On);  // the last (a, On) only
  e.Unsubscribe(token);
  e.Unsubscribe(&b, &Listener::Other);  // never subscribed: nothing changes
  e.Unsubscribe(SubscriptionToken{999999});
  e.Raise(1);
  EXPECT_EQ(calls, (std::vector<int>{101, 201, -1}));
}

TEST(RealtimeEvent, ConcurrentSubscribersAreNeverLost) {
  Event<int> e;
  std::atomic<int> sum{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        e.Subscribe([&](int v) { sum += v; });
        // Adds a million per call, so a temporary subscription that survived its removal would
        // stand out in the final sum.
        const auto temp = e.Subscribe([&](int) { sum += 1000000; });
        e.Raise(0);
        e.Unsubscribe(temp);
      }
    });
  for (auto& t : threads) t.join();
  // Throws away what the concurrent raises added. The last Raise(1) then counts the permanent
  // subscribers: 4 threads times 100 makes 400, and a lost one would make it less.
  sum = 0;
  e.Raise(1);
  EXPECT_EQ(sum.load(), 400);
}

}  // namespace
}  // namespace kx::realtime
