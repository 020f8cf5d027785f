#pragma once
// The review service on this machine: the launch flow shows a small panel over the game that
// offers to open the store page (through the app's link opener) or to close. Only one panel
// shows at a time; a launch while one shows ends at once without a second panel.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "game/device/review_provider.h"

namespace kx {

/// Asset name of the review panel's look and texts.
inline constexpr const char* kReviewPanelStyleAsset = "Review Panel Style";

/// The review panel's texts and art (asset type "ReviewPanelStyle").
class ReviewPanelStyle : public Asset {
 public:
  std::string title = "Enjoying the game?";
  std::string message = "Tell other coaches what you think in the store.";
  std::string rateText = "Rate";
  std::string laterText = "Not now";
  std::string storeURL;              ///< store page the rate button opens: the shell's `storeURL`, set by the app
  AssetRef<ImageAsset> panelImage;   ///< the panel's background
  AssetRef<ImageAsset> buttonImage;  ///< both buttons' background
  std::array<float, 2> panelSize{760, 420};  ///< canvas units (1920 x 1080 reference)
  std::array<float, 2> buttonSize{300, 96};
  int32_t titleFontSize = 52;
  int32_t fontSize = 36;
};

/// Registers "ReviewPanelStyle".
void RegisterReviewPanelStyleType(AssetDatabase& db);

class PanelReviewProvider : public ReviewProvider {
 public:
  /// `style` is copied; its pictures are read from `db`'s folder when a panel is built.
  PanelReviewProvider(const AssetDatabase& db, const ReviewPanelStyle& style);
  /// The engine the panel shows in; without one every request flow fails.
  void AttachTo(Engine& engine) { engine_ = &engine; }
  std::shared_ptr<ReviewManager> CreateReviewManager() override;

  /// The panel's root while it shows, else null.
  GameObject* Panel() const { return panel_.Get(); }

 private:
  friend class PanelReviewManager;
  /// Builds and shows the panel; it finishes `launch` when it closes (or its scene goes).
  void Show(std::shared_ptr<ReviewOperation> launch);

  const AssetDatabase& db_;
  ReviewPanelStyle style_;
  Engine* engine_ = nullptr;
  Handle<GameObject> panel_;
  std::uint64_t nextTicket_ = 1;
};

}  // namespace kx
