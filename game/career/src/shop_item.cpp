/*
 * Sells career items for credits or diamonds and checks the shop's content. A tile gets its
 * definition through Apply, clones its reward in Start, and shows itself as owned once the profile
 * knows the item. Buying is split: StoreManager only compares the balance with the price, and
 * OnPurchaseSuccess charges and hands over the item without checking again, so the balance check
 * must come first. The content checks at the end collect all their findings in a list instead of
 * stopping at the first bad entry.
 */
#include "game/career/shop_item.h"

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/career/shop_windows.h"
#include "game/core/asset_enums.h"
#include "game/core/registries.h"
#include "career_support.h"

namespace kx {

namespace {
bool MenuOpen() { return SessionLinks::Get().mainMenu != nullptr; }

// Always returns false, so a check can end in "|| Refuse(...)": the message appears only when the
// condition failed, and only while the menu is open.
bool Refuse(const char* message) {
  if (MenuOpen()) career::Toast(message, AnnouncementColor::Red());
  return false;
}
}  // namespace

// A missing profile is refused like a low balance. Nothing is deducted here.
bool StoreManager::OnRedeemCreditsCheck(int32_t cost) const {
  const PlayerProfile* p = career::CurrentProfile();
  return (p && p->GetCurrentCredits() >= cost) || Refuse("Not Enough Credits! Buy more in the shop!");
}

bool StoreManager::OnRedeemDiamondsCheck(int32_t cost) const {
  const PlayerProfile* p = career::CurrentProfile();
  return (p && p->GetCurrentDiamonds() >= cost) || Refuse("Not Enough Diamonds! Buy more in the shop!");
}

bool StoreManager::OnRedeemRecoveryJuiceCheck() const {
  const PlayerProfile* p = career::CurrentProfile();
  return (p && p->GetCurrentRecoveryJuices() > 0) || Refuse("Not enough juice! Buy more in the shop!");
}

// Must run before Start, which needs itemActual for the clone and the texts for the labels.
void ShopItemButton::Apply(const ShopTileDef& def) {
  itemTitle = def.itemTitle;
  shortDesc = def.shortDesc;
  longDesc = def.longDesc;
  itemActual = def.itemActual.get();
  currencyType = def.currencyType;
  currencyCost = def.currencyCost;
}

void ShopItemButton::Start() {
  if (!itemActual) {
    LogError("Shop Item button " + itemTitle + " is missing the resource...");
    return;
  }
  // The tile works on its own clone, so granting the reward does not act on the shared asset.
  i_itemToPurchase = std::shared_ptr<QuestReward>(itemActual->Clone());
  if (ui::Text* t = titleTxt.Get()) t->text = itemTitle;
  if (ui::Text* t = priceTxt.Get()) {
    t->text = fmt::format("{}", currencyCost);
    t->gameObject()->SetActive(true);
  }
  CheckIfCanPurchase();
}

// Ownership is looked up by reward name and type together. Nothing here turns alreadyOwned off
// again; once set, the button stays disabled and the item window offers no purchase.
void ShopItemButton::CheckIfCanPurchase() {
  const PlayerProfile* p = career::CurrentProfile();
  if (!p || !i_itemToPurchase) return;
  const bool owned = p->CheckIfAlreadyPurchasedShopItem(i_itemToPurchase->GetRewardName(), i_itemToPurchase->GetRewardType());
  if (!owned) {
    SetOwned(false);
    return;
  }
  alreadyOwned = true;
  SetOwned(true);
  if (ui::Button* b = button.Get()) {
    b->interactable = false;
    if (ui::Text* label = b->gameObject()->GetComponentInChildren<ui::Text>()) label->text = "Owned";
  }
}

void ShopItemButton::SetOwned(bool v) {
  if (GameObject* mark = ownedTxtObj.Get()) mark->SetActive(v);
}

void ShopItemButton::OpenShopItemViewWindow() {
  if (ShopItemViewWindow* view = shopItemViewWindow.Get()) view->Initialize(this);
}

// Takes the price, grants the reward, then refreshes the owned state. A missing reward or profile
// leaves before anything is charged.
void ShopItemButton::OnPurchaseSuccess() {
  PlayerProfile* p = career::CurrentProfile();
  if (!i_itemToPurchase || !p) {
    LogError("Shop Item button " + itemTitle + " is missing the resource...");
    return;
  }
  if (currencyType == CurrencyType::Diamonds) p->IncrementDiamonds(-currencyCost);
  else p->IncrementCredits(-currencyCost);
  if (AudioLink* audio = SessionLinks::Get().audio) audio->PlaySpendCurrencyClip();
  i_itemToPurchase->GiveReward();
  CheckIfCanPurchase();
  // Saving comes last so the stored profile holds both the payment and the item.
  career::SaveProfile();
}

void RegisterShopAssetTypes(AssetDatabase& db) {
  db.Register<ShopCatalog>("ShopCatalog", [](AssetReader& r, ShopCatalog& c) {
    r.List("items", c.items, [](AssetReader& e, ShopTileDef& t) {
      e.Field("itemTitle", t.itemTitle);
      e.Field("shortDesc", t.shortDesc);
      e.Field("longDesc", t.longDesc);
      e.Ref("itemActual", t.itemActual);
      ReadEnum(e, "currencyType", t.currencyType);
      e.Field("currencyCost", t.currencyCost);
      // The price is charged by adding its negative, so a cost of -5 would pay the player 5.
      if (t.currencyCost < 1) e.Fail("currencyCost", "a price is at least 1");
    });
  });
}

std::vector<AssetError> CheckShopContent(const AssetDatabase& db) {
  std::vector<AssetError> out;
  const ShopCatalog* shop = db.Get<ShopCatalog>(kShopCatalogAsset);
  if (!shop) {
    out.push_back({"(career content)", "", fmt::format("the shop \"{}\" is missing", kShopCatalogAsset)});
    return out;
  }
  // A tile without its item stops in Start with an error and can never be bought, so it is
  // reported here by index.
  for (size_t i = 0; i < shop->items.size(); ++i)
    if (!shop->items[i].itemActual)
      out.push_back({shop->file(), fmt::format("items[{}].itemActual", i), "a shop tile needs its good"});
  return out;
}

std::vector<AssetError> CheckCurrencyTables(const AssetDatabase& db) {
  std::vector<AssetError> out;
  for (const char* name : {"Daily Rewards", "Rewarded Ad Rewards"}) {
    const CurrencyRewardTable* t = db.Get<CurrencyRewardTable>(name);
    if (!t) {
      out.push_back({"(career content)", "", fmt::format("the reward table \"{}\" is missing", name)});
      // Goes on to the next name, so one missing table does not hide errors in the other.
      continue;
    }
    if (t->rewards.empty()) out.push_back({t->file(), "rewards", "the cycle needs at least one reward"});
    for (size_t i = 0; i < t->rewards.size(); ++i)
      if (t->rewards[i].amount < 1)
        out.push_back({t->file(), fmt::format("rewards[{}].amount", i), "must be at least 1"});
  }
  return out;
}

}  // namespace kx
