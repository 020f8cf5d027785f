#pragma once
// The shop's two windows: the item view (title, descriptions, price; buys after a
// confirmation) and the preview (every picture of a jersey-set or logo bundle).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/render/sprite.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/core/content.h"

namespace kx {

class ShopItemButton;

/// The main menu's shared yes/no dialog and its warning popup, as the shop uses them.
class MenuDialogs {
 public:
  virtual ~MenuDialogs() = default;
  /// Shows `text`; `onConfirm` runs when the player confirms.
  virtual void Confirm(const std::string& text, std::function<void()> onConfirm) = 0;
  /// The popup an unverified account sees when it buys.
  virtual void ShowWarningPopup() = 0;
  /// The open main menu's dialogs; null when none.
  static MenuDialogs* Current();
  static void SetCurrent(MenuDialogs* dialogs);
};

class ShopItemPreviewWindow : public Component {
 public:
  ShopItemButton* activeItem = nullptr;
  Handle<GameObject> contentParentGO;
  ui::Template previewIconPref;  ///< an icon node with an Image
  std::vector<const ImageAsset*> allSprites;

  /// Collects the bundle's pictures (logos; home and away samples of jersey sets) and makes
  /// one icon each. A second Init without a close appends.
  void Init(ShopItemButton* tile);
  /// Forgets the pictures and destroys the icons.
  void CloseWindow();
};

class ShopItemViewWindow : public Component {
 public:
  Handle<ui::Text> titleText, shortDescText, longDescText;
  Handle<ui::Button> buyBtn, previewBtn;
  Handle<GameObject> alreadyOwnedObject;
  Handle<ui::Image> currencyIcon;
  Handle<ui::Text> currencyText;
  Handle<ShopItemPreviewWindow> shopItemPreviewWindow;
  ShopItemButton* activeItem = nullptr;

  /// Opens on `tile` (ignored when null).
  void Initialize(ShopItemButton* tile);
  void OnPreviewButtonClicked();
  /// Warns an unverified account, then asks to confirm the price.
  void OnBuyButtonClick();
  /// The balance check of the tile's currency; on success the purchase. Closes in every case.
  void ConfirmPurchase();
  void CloseWindow();
};

}  // namespace kx
