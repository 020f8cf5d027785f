#pragma once
// The app store's in-app review service as the game sees it. On a phone the store stands
// behind it; here PanelReviewProvider does. Each flow is an operation the game polls.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace kx {

/// How a review flow ended.
enum class ReviewErrorCode : int32_t { NoError = 0, ServiceUnavailable = 1, InternalError = 2 };

/// The ticket of a successful request flow, needed to launch the prompt.
struct ReviewInfo {
  std::uint64_t ticket = 0;
};

/// One asynchronous flow. The service finishes it (on any thread); the game reads it once
/// `IsDone` is true.
class ReviewOperation {
 public:
  /// True once the service has finished the flow.
  bool IsDone() const { return done_.load(std::memory_order_acquire); }
  /// The outcome; meaningful once done.
  ReviewErrorCode Error() const;
  /// The review info of a successful request flow.
  std::optional<ReviewInfo> Result() const;
  /// Ends the flow (first call wins).
  void Finish(ReviewErrorCode error, std::optional<ReviewInfo> result = std::nullopt);

 private:
  mutable std::mutex lock_;
  ReviewErrorCode error_ = ReviewErrorCode::NoError;
  std::optional<ReviewInfo> result_;
  std::atomic<bool> done_{false};
};

/// A review manager of the service, made for each request.
class ReviewManager {
 public:
  virtual ~ReviewManager() = default;
  /// Asks whether the prompt may be shown; success carries a review info.
  virtual std::shared_ptr<ReviewOperation> RequestReviewFlow() = 0;
  /// Shows the prompt (the service decides whether it really appears).
  virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

class ReviewProvider {
 public:
  virtual ~ReviewProvider() = default;
  /// A new review manager.
  virtual std::shared_ptr<ReviewManager> CreateReviewManager() = 0;

  /// The service the running app uses (null: absent).
  static ReviewProvider* Current();
  static void SetCurrent(ReviewProvider* provider);
};

}  // namespace kx
