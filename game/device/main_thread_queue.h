#pragma once
// Work handed to the main thread by the device services' own threads (the push and review
// providers), run once per frame in the engine's main-thread pass. Bounded: a full queue
// refuses more work (logged once per pass) instead of growing without end.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/core/engine.h"

namespace kx {

class MainThreadQueue {
 public:
  /// Most actions waiting at once.
  static constexpr std::size_t kCapacity = 1024;

  MainThreadQueue() = default;
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  /// Runs the queue in `engine`'s main-thread pass from now on (once; a second engine
  /// replaces the first).
  void AttachTo(Engine& engine);
  /// Stops running in the attached engine's pass.
  void Detach();
  /// Queues `action` for the main thread; any thread. False (and dropped) when full.
  bool Post(std::function<void()> action);
  /// Runs every action queued before the call, in order, outside the lock (main thread).
  void Drain();
  /// Actions waiting.
  std::size_t Pending() const;

 private:
  struct State {
    std::mutex lock;
    std::deque<std::function<void()>> queued;
    bool dropped = false;
  };
  // The engine's hook holds the state weakly: a hook left behind in another engine is a no-op.
  std::shared_ptr<State> state_ = std::make_shared<State>();
  Engine* engine_ = nullptr;
  HookId hook_ = 0;
};

}  // namespace kx
