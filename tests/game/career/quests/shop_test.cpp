// The shop: balance checks, a tile's owned display, purchases with credits or diamonds, the
// item view's confirmation and the bundle preview.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/career/shop_item.h"
#include "game/career/shop_windows.h"
#include "quest_world.h"

namespace kx::test {
namespace {

// Runs the shop through its own windows and checks what a purchase does to the profile. ShopBench
// wires up a store, an item view and a preview; Tile adds a tile for one good, and Buy walks from
// the tile through the view to the confirmation. RecordingDialogs stands in for the menu's
// dialogs: it keeps the question and the callback, so nothing is bought until the test calls
// confirm itself. The profile has to be arranged before Tile where the owned mark matters, because
// the tests read that mark right after the tile's first frame.
struct RecordingDialogs : MenuDialogs {
  std::vector<std::string> asked;
  std::function<void()> confirm;
  int warnings = 0;
  void Confirm(const std::string& text, std::function<void()> onConfirm) override {
    asked.push_back(text);
    confirm = std::move(onConfirm);
  }
  void ShowWarningPopup() override { ++warnings; }
};

struct ShopBench {
  QuestWorld q;
  StoreManager* store = nullptr;
  ShopItemViewWindow* view = nullptr;
  ShopItemPreviewWindow* preview = nullptr;
  GameObject* owned = nullptr;
  RecordingDialogs dialogs;
  // Owns the rewards for the bench's lifetime, since tiles are given only plain pointers to them.
  std::vector<std::unique_ptr<QuestReward>> goods;

  ShopBench() {
    q.SignInNew();
    q.w.SetMainMenuOpen(true);
    // Registers a member of this bench as the current dialogs, so the destructor has to clear it
    // again before that member goes away.
    MenuDialogs::SetCurrent(&dialogs);
    Engine& e = *q.w.engine;
    GameObject* shop = e.CreateObject("Shop");
    store = shop->AddComponent<StoreManager>();
    GameObject* v = e.CreateObject("Item View", shop);
    view = v->AddComponent<ShopItemViewWindow>();
    view->buyBtn = e.CreateObject("Buy", v)->AddComponent<ui::Button>();
    view->previewBtn = e.CreateObject("Preview", v)->AddComponent<ui::Button>();
    owned = e.CreateObject("Owned", v);
    view->alreadyOwnedObject = owned;
    GameObject* p = e.CreateObject("Preview Window", shop);
    preview = p->AddComponent<ShopItemPreviewWindow>();
    preview->contentParentGO = e.CreateObject("Icons", p);
    // The builder puts one image on each icon's root object, so the preview test can count icons
    // as children of the content parent.
    preview->previewIconPref = {"Icon", [](GameObject& root) { root.AddComponent<ui::Image>(); }};
    view->shopItemPreviewWindow = preview;
  }
  ~ShopBench() { MenuDialogs::SetCurrent(nullptr); }

  // Returns the concrete type so that callers can still set a bundle on it. The raw pointer is
  // taken before the move, because the unique_ptr is empty afterwards.
  template <class R>
  R* Good(int32_t exp, int32_t amount) {
    auto r = std::make_unique<R>();
    r->expAmount = exp;
    r->rewardAmount = amount;
    R* raw = r.get();
    goods.push_back(std::move(r));
    return raw;
  }
  // Every field, the button and its label must be in place before the frame at the end, because
  // the tile starts in that frame. A null good is allowed and is how the missing-good test gets
  // its tile.
  ShopItemButton* Tile(QuestReward* good, CurrencyType currency, int32_t price) {
    GameObject* t = q.w.engine->CreateObject("Tile");
    auto* tile = t->AddComponent<ShopItemButton>();
    tile->itemTitle = "Tile";
    tile->itemActual = good;
    tile->currencyType = currency;
    tile->currencyCost = price;
    tile->shopItemViewWindow = view;
    tile->button = q.w.engine->CreateObject("Button", t)->AddComponent<ui::Button>();
    // Sits below the button because the owned test finds the text through the button's children.
    q.w.engine->CreateObject("Label", tile->button->gameObject())->AddComponent<ui::Text>();
    q.w.engine->RunFrame();  // the tile starts
    return tile;
  }
  /// Tile -> item view -> buy -> confirmation -> confirm.
  void Buy(ShopItemButton* tile) {
    tile->OpenShopItemViewWindow();
    view->buyBtn->onClick.Invoke();
    // Calling an empty std::function would throw. A failed assertion here leaves only this helper,
    // and the calling test carries on with its own checks.
    ASSERT_TRUE(dialogs.confirm);
    dialogs.confirm();
  }
};

TEST(Shop, TooFewCreditsOrDiamondsAreRefusedAndNothingChanges) {
  struct Case {
    CurrencyType currency;
    const char* toast;
  } cases[] = {{CurrencyType::Credits, "Not Enough Credits! Buy more in the shop!"},
               {CurrencyType::Diamonds, "Not Enough Diamonds! Buy more in the shop!"}};
  for (const Case& c : cases) {
    ShopBench b;
    // Both balances are one short of the price of 500, so neither currency could pay. Checking
    // both afterwards also shows that the refusal didn't draw on the other one. Had the good been
    // granted, credits would read 599.
    b.q.profile().currentCredits = 499;
    b.q.profile().currentDiamonds = 499;
    ShopItemButton* tile = b.Tile(b.Good<CreditReward>(10, 100), c.currency, 500);
    b.Buy(tile);
    EXPECT_EQ(b.q.w.toasts.Count(c.toast), 1u);
    EXPECT_EQ(b.q.profile().currentCredits, 499);
    EXPECT_EQ(b.q.profile().currentDiamonds, 499);
    EXPECT_FALSE(b.view->gameObject()->activeSelf()) << "the view closes after a refusal";
  }
}

TEST(Shop, ADiamondPackBoughtForCreditsAddsExperienceAndDiamondsAndSaves) {
  ShopBench b;
  // The balance equals the price exactly, which must be enough and leave 0.
  b.q.profile().currentCredits = 5000;
  ShopItemButton* tile = b.Tile(b.Good<DiamondReward>(20, 100), CurrencyType::Credits, 5000);
  const int32_t exp = b.q.profile().experiencePoints;
  b.q.w.uploader.uploads.clear();
  const auto before = std::filesystem::last_write_time(b.q.w.DeviceFile());
  b.Buy(tile);
  EXPECT_EQ(b.dialogs.asked.back(), "Are you sure you want to spend 5000 Credits?");
  EXPECT_EQ(b.dialogs.warnings, 1) << "an unverified account is warned and may still buy";
  EXPECT_EQ(b.q.profile().currentCredits, 0);
  EXPECT_EQ(b.q.profile().currentDiamonds, 100);
  EXPECT_EQ(b.q.profile().experiencePoints, exp + 20);
  EXPECT_EQ(b.q.w.audio.spends, 1);
  EXPECT_EQ(GameSave::current->d, 100) << "the purchase is saved";
  // At least, not later: a coarse file clock can give two writes in quick succession the same
  // time.
  EXPECT_GE(std::filesystem::last_write_time(b.q.w.DeviceFile()), before);
}

TEST(Shop, OwnedGoodsAreMarkedAndCannotBeBought) {
  struct Case {
    const char* name;
    std::function<QuestReward*(ShopBench&)> good;
    // Runs before the tile is created, so the caps are already reached when the tile works out
    // whether its good is owned.
    std::function<void(PlayerProfile&)> arrange;
    bool owned;
  };
  // Credits, juice and training slots count as owned once the profile's number equals its cap.
  // Diamonds have no such limit: even at 1 << 30, which is 1,073,741,824, the tile stays for sale.
  const Case cases[] = {
      {"logos all owned",
       [](ShopBench& b) {
         auto* r = b.Good<LogoReward>(0, 1);
         r->bundle = b.q.w.Get<SpriteBundle>("l0");
         return r;
       },
       [](PlayerProfile&) {}, true},
      {"logos not owned",
       [](ShopBench& b) {
         auto* r = b.Good<LogoReward>(0, 1);
         // Giving this two-logo bundle to a new account adds one logo, so a bundle that still
         // holds something new is not marked as owned.
         r->bundle = b.q.w.Get<SpriteBundle>("l_pack");
         return r;
       },
       [](PlayerProfile&) {}, false},
      {"credits at the bank's cap", [](ShopBench& b) { return b.Good<CreditReward>(0, 100); },
       [](PlayerProfile& p) { p.currentCredits = p.maxCredits; }, true},
      {"diamonds never", [](ShopBench& b) { return b.Good<DiamondReward>(0, 100); },
       [](PlayerProfile& p) { p.currentDiamonds = 1 << 30; }, false},
      {"juice at its cap", [](ShopBench& b) { return b.Good<RecoveryJuiceReward>(0, 1); },
       [](PlayerProfile& p) { p.recoveryJuiceCount = p.maxJuices; }, true},
      {"training slots at their cap", [](ShopBench& b) { return b.Good<TrainingSlotReward>(0, 1); },
       [](PlayerProfile& p) { p.trainingSlots = p.maxTrainingSlots; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopBench b;
    c.arrange(b.q.profile());
    ShopItemButton* tile = b.Tile(c.good(b), CurrencyType::Diamonds, 10);
    EXPECT_EQ(tile->alreadyOwned, c.owned);
    EXPECT_EQ(!tile->button->interactable, c.owned);
    // Comparing the two booleans checks both directions: the label reads Owned for owned goods and
    // must not read so for the others.
    EXPECT_EQ(tile->button->gameObject()->GetComponentInChildren<ui::Text>()->text == "Owned", c.owned);
    // Called directly instead of through the tile's button, which is not interactable for owned
    // goods. The view must still open and show the owned mark in place of the buy button.
    tile->OpenShopItemViewWindow();
    EXPECT_EQ(b.owned->activeSelf(), c.owned);
    EXPECT_EQ(b.view->buyBtn->gameObject()->activeSelf(), !c.owned);
  }
}

TEST(Shop, ATileWithoutItsGoodIsRefusedWithALogLine) {
  ShopBench b;
  b.q.profile().currentCredits = 100;
  // Starts before the tile is made, because the line is logged while Tile runs its frame.
  LogCapture log;
  ShopItemButton* tile = b.Tile(nullptr, CurrencyType::Credits, 10);
  EXPECT_TRUE(log.Contains("Shop Item button Tile is missing the resource..."));
  // Skips the view and the confirmation, so the tile itself has to stop the purchase when its good
  // is null.
  tile->OnPurchaseSuccess();
  EXPECT_EQ(b.q.profile().currentCredits, 100) << "nothing is charged for a good that is not there";
}

TEST(Shop, ThePreviewShowsEveryPictureOfTheBundle) {
  struct Case {
    const char* name;
    std::function<QuestReward*(ShopBench&)> good;
    bool previewButton;
    size_t icons;
  };
  const Case cases[] = {
      {"jersey bundle of 3 known sets",
       [](ShopBench& b) {
         auto* r = b.Good<JerseySetReward>(0, 1);
         // The three known sets give two pictures each, hence 6 icons; the unknown name adds none.
         r->jerseySetBundle = b.q.w.Get<StringDatabase>("j_pack");  // one of its four names is unknown
         return r;
       },
       true, 6},
      {"logo bundle of 2",
       [](ShopBench& b) {
         auto* r = b.Good<LogoReward>(0, 1);
         r->bundle = b.q.w.Get<SpriteBundle>("l_pack");
         return r;
       },
       true, 2},
      {"credits", [](ShopBench& b) { return b.Good<CreditReward>(0, 1); }, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopBench b;
    ShopItemButton* tile = b.Tile(c.good(b), CurrencyType::Credits, 10);
    tile->OpenShopItemViewWindow();
    EXPECT_EQ(b.view->previewBtn->gameObject()->activeSelf(), c.previewButton);
    // Calls the handler directly because the button is hidden for credits, where the call must
    // leave the preview empty.
    b.view->OnPreviewButtonClicked();
    EXPECT_EQ(b.preview->allSprites.size(), c.icons);
    EXPECT_EQ(b.preview->contentParentGO->transform().childCount(), c.icons);
    b.preview->CloseWindow();
    // Gives the engine a frame to finish removing the icons before the children are counted.
    b.q.w.engine->RunFrame();
    EXPECT_TRUE(b.preview->allSprites.empty());
    EXPECT_EQ(b.preview->contentParentGO->transform().childCount(), 0u);
  }
}

}  // namespace
}  // namespace kx::test
