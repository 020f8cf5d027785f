/*
 * Moves work from other threads to the main thread through two separate queues, both drained by
 * hooks in FramePhase::MainThreadQueues. Threading runs at most what was queued when its pass
 * began and can stop early on a time budget. ThreadDispatcher takes its whole queue and runs it to
 * the end, along with what those actions enqueue. The queues are function statics rather than
 * component members, so work can be queued before a component is enabled. Actions run outside the
 * queue locks.
 */
#include "game/realtime/threading.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/realtime/repeated_log.h"

namespace kx::realtime {
namespace {

struct ThreadingQueue {
  std::mutex lock;
  std::deque<Threading::Action> queued;  // carried-over actions first, then newer ones
  // Lets UpdateMain skip the lock on idle frames. It is changed under lock together with the
  // queue, so the two agree.
  std::atomic<bool> hasActions{false};
  std::atomic<std::int64_t> budgetUs{0};
};

ThreadingQueue& MainQueue() {
  static ThreadingQueue queue;
  return queue;
}

struct DispatcherQueue {
  std::mutex lock;
  std::deque<ThreadDispatcher::Action> queued;
};

DispatcherQueue& Dispatcher() {
  static DispatcherQueue queue;
  return queue;
}

RepeatedLog& FailureLog() {
  static RepeatedLog log;
  return log;
}

// Keeps one throwing action from ending the pass; failures with the same what() text share one
// throttled log entry.
void RunLogged(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    FailureLog().Error(e.what(), std::string("KX: main-thread action failed: ") + e.what());
  } catch (...) {
    FailureLog().Error("main-thread action", "KX: main-thread action failed");
  }
}

}  // namespace

void Threading::ExecuteOnMainThread(Action action) {
  if (!action) {
    LogError("No action to execute on main thread!");
    return;
  }
  auto& q = MainQueue();
  std::lock_guard guard(q.lock);
  q.queued.push_back(std::move(action));
  q.hasActions.store(true, std::memory_order_release);
}

void Threading::UpdateMain() {
  auto& q = MainQueue();
  if (!q.hasActions.load(std::memory_order_acquire)) return;
  using Clock = std::chrono::steady_clock;
  const auto budget = std::chrono::microseconds(q.budgetUs.load(std::memory_order_relaxed));
  const auto start = Clock::now();
  std::size_t left;
  {
    std::lock_guard guard(q.lock);
    left = q.queued.size();  // what came later waits for the next pass
  }
  for (; left > 0; --left) {
    Action next;
    {
      std::lock_guard guard(q.lock);
      next = std::move(q.queued.front());
      q.queued.pop_front();
      if (q.queued.empty()) q.hasActions.store(false, std::memory_order_relaxed);
    }
    RunLogged(next);
    next = nullptr;  // what it held (a received frame) is released inside the pass
    // Checked after an action, so a pass with work runs at least one. With a budget of 2000 µs and
    // actions of 1500 µs, the second ends at 3000 and the rest stay queued. A budget of 0 or less
    // means no limit.
    if (budget.count() > 0 && Clock::now() - start >= budget) break;
  }
}

void Threading::SetBudget(std::chrono::microseconds budget) {
  MainQueue().budgetUs.store(budget.count(), std::memory_order_relaxed);
}

void Threading::OnEnable() {
  hook_ = engine().AddHook(FramePhase::MainThreadQueues, [] { UpdateMain(); });
}

void Threading::OnDisable() { engine().RemoveHook(hook_); }

std::size_t Threading::Pending() {
  auto& q = MainQueue();
  std::lock_guard guard(q.lock);
  return q.queued.size();
}

void Threading::Clear() {
  auto& q = MainQueue();
  std::lock_guard guard(q.lock);
  q.queued.clear();
  q.hasActions.store(false);
}

// The batch the dispatcher pass is running on this thread, if any: the main thread's own
// enqueues during a pass join it, so they run in the same pass.
thread_local std::deque<ThreadDispatcher::Action>* t_runningBatch = nullptr;

void ThreadDispatcher::Enqueue(Action action) {
  if (!action) return;
  // No lock is needed: the pointer is thread-local and the batch belongs to the Drain call on this
  // same thread.
  if (t_runningBatch) {
    t_runningBatch->push_back(std::move(action));
    return;
  }
  auto& q = Dispatcher();
  std::lock_guard guard(q.lock);
  q.queued.push_back(std::move(action));
}

void ThreadDispatcher::EnqueueRoutine(std::function<Routine()> routine) {
  if (!routine) return;
  Enqueue([routine = std::move(routine)] {
    // The dispatcher is looked up when the action runs, not when it is queued; with no instance by
    // then, the routine is dropped.
    if (ThreadDispatcher* d = instance()) d->routines().Start("ThreadDispatcher", routine);
  });
}

std::future<bool> ThreadDispatcher::EnqueueAsync(Action action) {
  // Shared because std::function needs a copyable callable and std::promise can only be moved. If
  // Clear drops the action, the future reports a broken promise. The main thread must not block on
  // the future, since it is the one that drains the queue.
  auto done = std::make_shared<std::promise<bool>>();
  auto future = done->get_future();
  Enqueue([done, action = std::move(action)] {
    try {
      if (action) action();
      done->set_value(true);
    } catch (...) {
      // The exception goes to whoever holds the future, so RunLogged never sees it. An empty
      // action completes with true.
      done->set_exception(std::current_exception());
    }
  });
  return future;
}

void ThreadDispatcher::Drain() {
  std::deque<Action> batch;
  {
    std::lock_guard guard(Dispatcher().lock);
    batch.swap(Dispatcher().queued);
  }
  // Run outside the lock. Worker threads that enqueue meanwhile wait for the next pass,
  // so a busy worker cannot keep the pass from ending.
  auto* outer = t_runningBatch;
  t_runningBatch = &batch;
  while (!batch.empty()) {
    Action next = std::move(batch.front());
    batch.pop_front();
    RunLogged(next);
  }
  // Restores the outer batch when an action itself calls Drain; otherwise that outer pass would
  // lose its same-pass enqueues.
  t_runningBatch = outer;
}

std::size_t ThreadDispatcher::Pending() {
  auto& q = Dispatcher();
  std::lock_guard guard(q.lock);
  return q.queued.size();
}

void ThreadDispatcher::Clear() {
  auto& q = Dispatcher();
  std::lock_guard guard(q.lock);
  q.queued.clear();
}

void ThreadDispatcher::Initialize(Engine& engine) {
  if (instance()) return;
  engine.CreateObject("ThreadDispatcher")->AddComponent<ThreadDispatcher>();
}

void ThreadDispatcher::Awake() {
  // The first instance stays registered; a later one neither replaces it nor is kept across scene
  // loads.
  if (instance()) return;
  instance_ = this;
  engine().DontDestroyOnLoad(gameObject());
}

void ThreadDispatcher::OnEnable() {
  hook_ = engine().AddHook(FramePhase::MainThreadQueues, [] { Drain(); });
}

void ThreadDispatcher::OnDisable() { engine().RemoveHook(hook_); }

void ThreadDispatcher::AfterDestroy() {
  // Checked so that destroying a duplicate doesn't clear the registered instance.
  if (instance_.Refers(this)) instance_.reset();
}

void InstallThreadDispatcherAtStartup(Engine& engine) {
  // The ID is known only after AddHook returns, yet the callback needs it to remove itself, so
  // both share one heap value.
  auto hook = std::make_shared<HookId>(0);
  *hook = engine.AddHook(FramePhase::EndFrame, [&engine, hook] {
    // Retries at each frame's end until a scene load has been counted, then creates the dispatcher
    // once.
    if (engine.scenes().loadCount() < 1) return;
    ThreadDispatcher::Initialize(engine);
    engine.RemoveHook(*hook);
  });
}

}  // namespace kx::realtime
