/*
 * Splits a job over waiting threads and the calling one. Run publishes the job under the mutex
 * with a new generation number, does part 0 itself and waits for the rest; each worker runs the
 * part matching its index.
 */
#include "engine/render/src/worker_pool.h"

#include <algorithm>

namespace kx::detail {

WorkerPool::WorkerPool(int workers) {
  threads_.reserve(static_cast<std::size_t>(std::max(0, workers)));
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this, i] { Work(i + 1); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  start_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Run(int parts, const std::function<void(int)>& job) {
  parts = std::min(parts, Workers() + 1);
  if (parts <= 0) return;
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    parts_ = parts;
    running_ = parts - 1;
    error_ = nullptr;
    ++generation_;
  }
  if (parts > 1) start_.notify_all();
  std::exception_ptr mine;
  try {
    job(0);
  } catch (...) {
    mine = std::current_exception();
  }
  // Waits even if part 0 threw, because workers still use the caller's job through a pointer.
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
  // The caller's own exception wins; otherwise the first one a worker stored is rethrown.
  if (!mine) mine = error_;
  error_ = nullptr;
  lock.unlock();
  if (mine) std::rethrow_exception(mine);
}

void WorkerPool::Work(int index) {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    start_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    // With 2 parts only worker 1 takes part; the others were not counted in running_ and must not
    // decrement it.
    if (index >= parts_) continue;
    const std::function<void(int)>* job = job_;
    lock.unlock();
    std::exception_ptr error;
    try {
      (*job)(index);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && !error_) error_ = error;
    if (--running_ == 0) done_.notify_one();
  }
}

}  // namespace kx::detail
