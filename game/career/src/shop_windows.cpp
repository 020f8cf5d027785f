/*
 * Shows a shop tile in detail, previews its pictures and leads the player through a purchase.
 * Initialize fills the window from a tile and wires the buttons; the buy button asks for
 * confirmation through the current MenuDialogs, and only the answer reaches ConfirmPurchase, which
 * checks the balance and lets the tile complete the sale. Both windows remember the tile as
 * activeItem, and the detail window drops it on closing.
 */
#include "game/career/shop_windows.h"

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "game/career/shop_item.h"
#include "game/core/global_sprites.h"
#include "game/core/registries.h"
#include "career_support.h"
#include "sprite_of.h"

namespace kx {

namespace {
// Hands out the static pointer by reference, so Current and SetCurrent share one slot. The slot
// does not own the dialogs; whoever set it must clear it before they go away.
MenuDialogs*& DialogSlot() {
  static MenuDialogs* dialogs = nullptr;
  return dialogs;
}
void SetText(const Handle<ui::Text>& t, const std::string& s) {
  if (ui::Text* p = t.Get()) p->text = s;
}
}  // namespace

MenuDialogs* MenuDialogs::Current() { return DialogSlot(); }
void MenuDialogs::SetCurrent(MenuDialogs* dialogs) { DialogSlot() = dialogs; }

void ShopItemViewWindow::Initialize(ShopItemButton* tile) {
  if (!tile) return;
  activeItem = tile;
  SetText(titleText, tile->itemTitle);
  SetText(shortDescText, tile->shortDesc);
  SetText(longDescText, tile->longDesc);
  SetText(currencyText, fmt::format("{}", tile->currencyCost));
  // A tile without a reward counts as credits, which keeps the preview button hidden.
  const RewardType type = tile->i_itemToPurchase ? tile->i_itemToPurchase->GetRewardType() : RewardType::Credits;
  if (ui::Button* b = previewBtn.Get()) {
    // The window is reused for many tiles. Without removing the old listeners, a second Initialize
    // would make one click run the handler twice.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(this, [this] { OnPreviewButtonClicked(); });
    b->gameObject()->SetActive(type == RewardType::JerseySet || type == RewardType::Logo || type == RewardType::Playbook);
  }
  if (ui::Image* icon = currencyIcon.Get(); icon && GlobalSprites::instance()) {
    const GlobalSprites& g = *GlobalSprites::instance();
    icon->sprite = career::SpriteOf(tile->currencyType == CurrencyType::Diamonds ? g.diamonds : g.creditSingleHeads);
  }
  const bool owned = tile->alreadyOwned;
  if (GameObject* mark = alreadyOwnedObject.Get()) mark->SetActive(owned);
  if (ui::Button* b = buyBtn.Get()) {
    b->onClick.RemoveAllListeners();
    // An owned item gets no listener at all, besides having its button hidden.
    if (!owned) b->onClick.AddListener(this, [this] { OnBuyButtonClick(); });
    b->gameObject()->SetActive(!owned);
  }
  gameObject()->SetActive(true);
}

void ShopItemViewWindow::OnPreviewButtonClicked() {
  if (ShopItemPreviewWindow* p = shopItemPreviewWindow.Get()) {
    p->Init(activeItem);
    p->gameObject()->SetActive(true);
  }
}

void ShopItemViewWindow::OnBuyButtonClick() {
  if (!activeItem) return;
  MenuDialogs* dialogs = MenuDialogs::Current();
  const BackendLink* backend = SessionLinks::Get().backend;
  // The warning appears when there is no backend or the user is not verified. It does not end the
  // method; the confirmation question still follows.
  if (dialogs && !(backend && backend->userIsVerified())) dialogs->ShowWarningPopup();
  const char* currency = activeItem->currencyType == CurrencyType::Diamonds ? "Diamonds" : "Credits";
  const std::string text = fmt::format("Are you sure you want to spend {} {}?", activeItem->currencyCost, currency);
  // The answer can come after the window is gone, so the callback holds a handle and looks the
  // window up again. Without dialogs nobody can confirm and nothing is bought.
  if (dialogs)
    dialogs->Confirm(text, [self = Handle<ShopItemViewWindow>(this)] {
      if (ShopItemViewWindow* w = self.Get()) w->ConfirmPurchase();
    });
}

// Checks the balance at the moment of the answer, not at the click, because it may have changed in
// between. The window closes whether or not the purchase went through.
void ShopItemViewWindow::ConfirmPurchase() {
  ShopItemButton* tile = activeItem;
  const StoreManager* store = StoreManager::instance();
  if (tile && store) {
    const bool enough = tile->currencyType == CurrencyType::Diamonds ? store->OnRedeemDiamondsCheck(tile->currencyCost)
                                                                     : store->OnRedeemCreditsCheck(tile->currencyCost);
    if (enough) tile->OnPurchaseSuccess();
  }
  CloseWindow();
}

void ShopItemViewWindow::CloseWindow() {
  if (ui::Button* b = previewBtn.Get()) b->onClick.RemoveAllListeners();
  if (ui::Button* b = buyBtn.Get()) b->onClick.RemoveAllListeners();
  activeItem = nullptr;
  gameObject()->SetActive(false);
}

// Collects the pictures first, then creates one icon for each. A logo reward names a sprite
// bundle; a jersey reward names a list of set names, each looked up in the registry and giving a
// home and an away picture, so 3 known sets make 6 icons. Init only adds, so CloseWindow has to
// run before the next one or the earlier icons remain.
void ShopItemPreviewWindow::Init(ShopItemButton* tile) {
  activeItem = tile;
  const QuestReward* good = tile ? tile->i_itemToPurchase.get() : nullptr;
  const AssetDatabase* db = AssetDatabase::Current();
  if (!good || !db) return;
  std::vector<const ImageAsset*> found;
  if (good->GetRewardType() == RewardType::Logo) {
    if (const SpriteBundle* bundle = db->Get<SpriteBundle>(good->GetRewardName()))
      for (const AssetRef<SpriteAsset>& s : bundle->allItems) found.push_back(s.get());
  } else if (good->GetRewardType() == RewardType::JerseySet) {
    const StringDatabase* names = db->Get<StringDatabase>(good->GetRewardName());
    const auto* registry = LoadRegistry<JerseySetResourceManager>(*db, kJerseySetRegistryName);
    if (names && registry)
      for (const std::string& n : names->allItems)
        if (const JerseySet* set = registry->GetItem(n)) {
          found.push_back(set->bigHomeSample.get());
          found.push_back(set->bigAwaySample.get());
        }
  } else {
    return;
  }
  for (const ImageAsset* picture : found) {
    allSprites.push_back(picture);
    GameObject* icon = ui::Instantiate(previewIconPref, contentParentGO.Get());
    if (!icon) continue;
    if (auto* image = icon->GetComponentInChildren<ui::Image>(true)) image->sprite = career::SpriteOf(picture);
    icon->SetActive(true);
  }
}

void ShopItemPreviewWindow::CloseWindow() {
  allSprites.clear();
  if (GameObject* parent = contentParentGO.Get())
    for (Transform* child : parent->transform().children()) Destroy(&child->gameObject());
}

}  // namespace kx
