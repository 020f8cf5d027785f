#include "game/device/store_review_manager.h"

#include "engine/core/log.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"

namespace kx {

namespace {
ReviewProvider* g_review = nullptr;
}  // namespace

ReviewProvider* ReviewProvider::Current() { return g_review; }
void ReviewProvider::SetCurrent(ReviewProvider* provider) { g_review = provider; }

ReviewErrorCode ReviewOperation::Error() const {
  std::lock_guard guard(lock_);
  return error_;
}

std::optional<ReviewInfo> ReviewOperation::Result() const {
  std::lock_guard guard(lock_);
  return result_;
}

void ReviewOperation::Finish(ReviewErrorCode error, std::optional<ReviewInfo> result) {
  std::lock_guard guard(lock_);
  if (done_.load(std::memory_order_relaxed)) return;
  error_ = error;
  result_ = result;
  done_.store(true, std::memory_order_release);
}

void StoreReviewManager::StartInAppReviewProcess() {
  routines().Start("RequestReview", &StoreReviewManager::RequestReview, this);
}

Routine StoreReviewManager::RequestReview() {
  ReviewProvider* provider = ReviewProvider::Current();
  if (!provider) {
    LogError("KX: no review service; the rating prompt is not offered");
    co_return;
  }
  _reviewManager = provider->CreateReviewManager();
  LogInfo("Requesting InApp Review");
  const std::shared_ptr<ReviewOperation> request = _reviewManager ? _reviewManager->RequestReviewFlow() : nullptr;
  if (!request) co_return;
  // The waits capture plain pointers: the locals keep the operations alive across them, and
  // a shared pointer captured in a co_await temporary was released twice under GCC 12.
  const ReviewOperation* requested = request.get();
  co_await WaitUntil([requested] { return requested->IsDone(); });
  const std::optional<ReviewInfo> info = request->Result();
  if (request->Error() != ReviewErrorCode::NoError || !info) co_return;
  _reviewInfo = info;
  // A later request may have replaced the manager meanwhile; the launch goes through the
  // current one, as the service expects one manager at a time.
  const std::shared_ptr<ReviewOperation> launch = _reviewManager->LaunchReviewFlow(*_reviewInfo);
  const ReviewOperation* launched = launch.get();
  if (launched) co_await WaitUntil([launched] { return launched->IsDone(); });
  _reviewInfo.reset();
}

bool OfferReviewAfterGameOver(int32_t localGamesPlayed) {
  StoreReviewManager* manager = StoreReviewManager::instance();
  if (localGamesPlayed <= 0 || localGamesPlayed % 10 != 0 || !manager) return false;
  manager->StartInAppReviewProcess();
  return true;
}

bool OfferReviewForCurrentProfile() {
  SessionManager* hub = SessionManager::instance();
  const PlayerProfile* profile = hub ? hub->currentPlayerProfile : nullptr;
  return profile && OfferReviewAfterGameOver(profile->localGamesPlayed);
}

}  // namespace kx
