#pragma once
// The two main-thread queues of the realtime client. Worker threads append; the main
// thread drains each once per frame (the engine's main-thread-queues phase). Each queue
// has its own lock; the two are never held together and no action runs under a lock.
#include <chrono>
#include <functional>
#include <future>

#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace kx::realtime {

/// Carries the dispatch of every received frame to the main thread. The queue is static;
/// the one component `Client::Initialize` installs runs the pass every frame.
class Threading : public Component {
 public:
  using Action = std::function<void()>;

  /// Any thread. A missing action logs "No action to execute on main thread!" and queues nothing.
  static void ExecuteOnMainThread(Action action);
  /// Main thread, once per frame: runs the actions queued before this call, in order, for
  /// at most the budget (at least one action runs); the rest are carried to the next pass
  /// ahead of newer ones. Actions queued while it runs wait for the next frame. An action
  /// that throws is logged (repeats at most once a second) and the rest still run.
  static void UpdateMain();
  /// Time one pass may spend running actions; zero (the start value) means no limit.
  static void SetBudget(std::chrono::microseconds budget);
  /// Actions waiting for the next pass (tests).
  static std::size_t Pending();
  /// Drops every waiting action (tests).
  static void Clear();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  HookId hook_ = 0;
};

/// Carries the session's reaction to a disconnect (and other worker-thread work) to the
/// main thread. The queue is static; every enabled dispatcher component drains it.
class ThreadDispatcher : public Component {
 public:
  using Action = std::function<void()>;

  /// The recorded dispatcher (null before start-up or after it was destroyed).
  static ThreadDispatcher* instance() { return instance_.Get(); }
  /// Start-up step, once the first scene has loaded: when no instance is recorded, makes
  /// an object "ThreadDispatcher" carrying the component (it becomes the instance).
  static void Initialize(Engine& engine);

  /// Any thread: queues `action` for the next pass.
  static void Enqueue(Action action);
  /// Any thread: queues the start of a routine on the dispatcher's object (dropped when
  /// there is no dispatcher by then).
  static void EnqueueRoutine(std::function<Routine()> routine);
  /// Any thread: queues `action`; the future holds true once it ran, or its error.
  static std::future<bool> EnqueueAsync(Action action);
  /// Main thread, once per frame: runs the queued actions in order, and with them every
  /// action they enqueue (same pass); actions other threads queue meanwhile wait for the
  /// next pass. A failing action is logged and the pass goes on.
  static void Drain();
  static std::size_t Pending();
  static void Clear();

 protected:
  /// The first dispatcher to wake becomes the instance and survives scene loads; a later
  /// copy stays, but is not the instance.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void AfterDestroy() override;

 private:
  static inline Handle<ThreadDispatcher> instance_;
  HookId hook_ = 0;
};

/// Calls `ThreadDispatcher::Initialize` once, at the end of the frame in which the
/// engine's first scene has loaded.
void InstallThreadDispatcherAtStartup(Engine& engine);

}  // namespace kx::realtime
