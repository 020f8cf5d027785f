#pragma once
// The two main-thread queues of the realtime client. Worker threads append; the main
// thread drains each once per frame. Each queue has its own lock; the two are never held
// together and no action runs while a lock is held.
#include <functional>
#include <future>

namespace kx::realtime {

/// Carries the dispatch of every received frame to the main thread.
class Threading {
 public:
  using Action = std::function<void()>;

  /// Any thread. A missing action logs "No action to execute on main thread!" and queues nothing.
  static void ExecuteOnMainThread(Action action);
  /// Main thread, once per frame: runs the actions queued before this call, in order.
  /// Actions queued while it runs wait for the next frame. An action that throws is
  /// logged and the rest of the batch still runs.
  static void UpdateMain();
  /// Actions waiting for the next pass (tests).
  static std::size_t Pending();
  /// Drops every waiting action (tests).
  static void Clear();
};

/// Carries the session's reaction to a disconnect (and other worker-thread work) to the
/// main thread.
class ThreadDispatcher {
 public:
  using Action = std::function<void()>;

  /// Any thread: queues `action` for the next pass.
  static void Enqueue(Action action);
  /// Any thread: queues `action`; the future holds true once it ran, or its error.
  static std::future<bool> EnqueueAsync(Action action);
  /// Main thread, once per frame: runs the queued actions in order, and with them every
  /// action they enqueue (same pass); actions other threads queue meanwhile wait for the
  /// next pass. A failing action is logged and the pass goes on.
  static void Drain();
  static std::size_t Pending();
  static void Clear();
};

}  // namespace kx::realtime
