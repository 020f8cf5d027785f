/*
 * Carries work from any thread to the frame loop: Post queues an action under the lock, and the
 * engine hook drains the queue in the MainThreadQueues phase. A full queue refuses new actions,
 * and the next drain logs that once.
 */
#include "game/device/main_thread_queue.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace kx {
MainThreadQueue::~MainThreadQueue() { Detach(); }

void MainThreadQueue::AttachTo(Engine& engine) {
  Detach();
  engine_ = &engine;
  std::weak_ptr<State> weak = state_;
  hook_ = engine.AddHook(FramePhase::MainThreadQueues, [this, weak] {
    // The weak state expires with the queue, so a hook that outlives it does nothing.
    if (weak.lock()) Drain();
  });
}

void MainThreadQueue::Detach() {
  // An engine that is no longer current may be gone, so it is not touched.
  if (engine_ && Engine::Current() == engine_) engine_->RemoveHook(hook_);
  engine_ = nullptr;
  hook_ = 0;
}

bool MainThreadQueue::Post(std::function<void()> action) {
  if (!action) return false;
  std::lock_guard guard(state_->lock);
  if (state_->queued.size() >= kCapacity) {
    state_->dropped = true;
    return false;
  }
  state_->queued.push_back(std::move(action));
  return true;
}

void MainThreadQueue::Drain() {
  std::deque<std::function<void()>> batch;
  bool dropped = false;
  {
    std::lock_guard guard(state_->lock);
    // Actions run unlocked, and any they post wait for the next drain.
    batch.swap(state_->queued);
    dropped = std::exchange(state_->dropped, false);
  }
  if (dropped) LogWarning("KX: device services' main-thread queue was full; some work was dropped");
  for (auto& action : batch) {
    try {
      action();
    } catch (const std::exception& e) {
      LogError(std::string("KX: device main-thread action failed: ") + e.what());
    }
  }
}

std::size_t MainThreadQueue::Pending() const {
  std::lock_guard guard(state_->lock);
  return state_->queued.size();
}

}  // namespace kx
