#pragma once
// StoreReviewManager asks the store's review service for its rating prompt. The main menu
// asks for it after a game-over while the player's quick-play count is a positive multiple
// of 10 (OfferReviewAfterGameOver). The outcome is the service's; the game keeps none.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "game/device/review_provider.h"

namespace kx {

/// Single instance (first copy wins).
class StoreReviewManager : public Singleton<StoreReviewManager, SingletonPolicy::KeepFirst> {
 public:
  std::shared_ptr<ReviewManager> _reviewManager;  ///< made anew for every request
  std::optional<ReviewInfo> _reviewInfo;          ///< the ticket between request and launch

  /// Starts the routine RequestReview (each call its own).
  void StartInAppReviewProcess();
  /// Request flow, then (on success) launch flow; a failed request ends silently.
  Routine RequestReview();
};

/// The main menu's game-over step: asks for the prompt when `localGamesPlayed` is above 0 and
/// a multiple of 10 and a StoreReviewManager exists. True when it asked.
bool OfferReviewAfterGameOver(int32_t localGamesPlayed);
/// The same with the session's current profile's quick-play count (nothing without one).
bool OfferReviewForCurrentProfile();

}  // namespace kx
