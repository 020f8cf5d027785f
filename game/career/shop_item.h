#pragma once
// Shop spending: StoreManager's balance checks and one shop tile (ShopItemButton) that holds
// a reward asset, a currency and a price. The tiles are authored in the "Shop Catalog" asset.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/career/quest_reward.h"
#include "game/core/enums.h"

namespace kx {

class AssetDatabase;
class ShopItemViewWindow;

/// Single instance (first copy stays): the balance checks before a purchase.
class StoreManager : public Singleton<StoreManager, SingletonPolicy::KeepFirst> {
 public:
  /// Credits >= cost; otherwise (main menu open) the red "Not Enough Credits!" toast.
  bool OnRedeemCreditsCheck(int32_t cost) const;
  /// Diamonds >= cost; otherwise (main menu open) the red "Not Enough Diamonds!" toast.
  bool OnRedeemDiamondsCheck(int32_t cost) const;
  /// At least one recovery juice; otherwise (main menu open) the red juice toast.
  bool OnRedeemRecoveryJuiceCheck() const;
};

/// One authored tile of the shop.
struct ShopTileDef {
  std::string itemTitle, shortDesc, longDesc;
  AssetRef<QuestReward> itemActual;
  CurrencyType currencyType = CurrencyType::Credits;
  int32_t currencyCost = 0;  ///< at least 1 (checked at load)
};

/// The shop's tiles in order (asset type "ShopCatalog").
class ShopCatalog : public Asset {
 public:
  std::vector<ShopTileDef> items;
};
inline constexpr const char* kShopCatalogAsset = "Shop Catalog";

/// One good of the shop.
class ShopItemButton : public Component {
 public:
  std::string itemTitle, shortDesc, longDesc;
  Handle<ui::Text> titleTxt, priceTxt;  ///< optional
  QuestReward* itemActual = nullptr;    ///< the good (an authored asset)
  CurrencyType currencyType = CurrencyType::Credits;
  int32_t currencyCost = 0;
  std::shared_ptr<QuestReward> i_itemToPurchase;  ///< private copy made when the tile starts
  Handle<ShopItemViewWindow> shopItemViewWindow;
  Handle<GameObject> ownedTxtObj;  ///< optional owned mark
  Handle<ui::Button> button;       ///< the tile's own button, optional
  bool alreadyOwned = false;

  /// Takes an authored tile's texts, good, currency and price.
  void Apply(const ShopTileDef& def);
  /// Opens the item view on this tile.
  void OpenShopItemViewWindow();
  /// Charges the price, plays the spend sound, gives the good, refreshes the owned mark and
  /// saves. Refused (log line, nothing charged) for a tile without its good.
  void OnPurchaseSuccess();
  /// The owned test; an owned good stays marked and unbuyable for the life of the tile.
  void CheckIfCanPurchase();
  void SetOwned(bool v);
  /// Whether the tile holds its good (a tile without one refuses every purchase).
  bool HasItem() const { return i_itemToPurchase != nullptr; }

 protected:
  void Start() override;
};

/// Registers "ShopCatalog".
void RegisterShopAssetTypes(AssetDatabase& db);
/// Content rules of the shop and of the daily-gift and rewarded-ad tables.
std::vector<AssetError> CheckShopContent(const AssetDatabase& db);
std::vector<AssetError> CheckCurrencyTables(const AssetDatabase& db);

}  // namespace kx
