#pragma once
// A few threads kept for the life of their owner that run one job split into parts: part 0 on
// the calling thread, the others on the workers, and the call returns when every part is done.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kx::detail {

class WorkerPool {
 public:
  /// Starts `workers` threads (0: every part runs on the caller).
  explicit WorkerPool(int workers);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Workers() const { return static_cast<int>(threads_.size()); }
  /// Runs job(i) for every i in [0, parts), at most Workers() + 1 parts; part 0 on this thread.
  /// Returns when all are done; an exception of any part is thrown here after the others end.
  void Run(int parts, const std::function<void(int)>& job);

 private:
  void Work(int index);

  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  std::uint64_t generation_ = 0;  // counts jobs handed out
  int parts_ = 0;
  int running_ = 0;  // worker parts of the current job not finished yet
  bool stop_ = false;
  const std::function<void(int)>* job_ = nullptr;
  std::exception_ptr error_;
  std::vector<std::thread> threads_;
};

}  // namespace kx::detail
