/*
 * Builds the career screens as UI node trees in code and links the components that drive them. A
 * quest list finds its manager through the session hub, makes a row per quest and opens the shared
 * quest window when a row is pressed; shop tiles open one shared item view in the same way. The
 * build functions only create and link nodes. Filling the lists and starting the two offers is a
 * separate Init step, which needs the quest managers to be in the hub by then. The standalone
 * scene puts the three panels under tabs and runs that step from a start component.
 */
#include "game/career/career_windows.h"

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/layout.h"
#include "game/core/session_manager.h"
#include "career_support.h"
#include "sprite_of.h"

namespace kx {

namespace {

// Used for text on light faces and as the fill of frames that have no art.
const Color kInk{0.06f, 0.08f, 0.17f, 1};
const Color kGold{0.94f, 0.75f, 0.16f, 1};
const Color kBackdrop{0.05f, 0.06f, 0.12f, 0.92f};

// With a sprite the tint is white, so the art keeps its own colours; without one the node is a
// flat rectangle in `plain`. A null sprite with a zero-alpha `plain` makes an invisible
// placeholder to be filled later.
ui::Image* Img(GameObject* parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size, const SpritePtr& sprite,
               Color plain = kInk) {
  auto* i = ui::AddNode<ui::Image>(parent, name);
  i->rectTransform()->Place(anchor, at, size);
  i->sprite = sprite;
  i->color = sprite ? Color::White() : plain;
  return i;
}

ui::Text* Txt(GameObject* parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size, int font, std::string text = {},
              ui::TextAnchor align = ui::TextAnchor::MiddleCenter) {
  auto* t = ui::AddNode<ui::Text>(parent, name);
  t->rectTransform()->Place(anchor, at, size);
  t->fontSize = font;
  t->alignment = align;
  t->text = std::move(text);
  return t;
}

// The face image and the button share one node, and the text is a child named "Label" as large as
// the face. Callers that need room for a second text have to move that label themselves.
ui::Button* Btn(GameObject* parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size, const SpritePtr& sprite,
                std::string label, int font = 36) {
  ui::Image* face = Img(parent, name, anchor, at, size, sprite, kGold);
  auto* b = face->gameObject()->AddComponent<ui::Button>();
  b->targetGraphic = face;
  ui::Text* t = Txt(face->gameObject(), "Label", {0.5f, 0.5f}, {0, 0}, size, font, std::move(label));
  t->color = kInk;
  return b;
}

/// Hides `window` when its close control is pressed.
void CloseWith(ui::Button* close, std::function<void()> action) {
  close->onClick.AddListener(close, std::move(action));
}

const Vec2 kCentre{0.5f, 0.5f};
const Vec2 kTop{0.5f, 1};

}  // namespace

// The values fill the struct by position and all have the same type, so a swapped pair would still
// compile and show the wrong art. Keep this order equal to the field order of CareerWindowArt.
CareerWindowArt CareerWindowArt::Load(const AssetDatabase& db) {
  auto get = [&db](const char* name) { return career::SpriteOf(db.Get<ImageAsset>(name)); };
  return {get("UI Quest Window"), get("UI Goal Row"),  get("UI Menu Button"),
          get("UI Shop Tile"),    get("UI Done Mark"), get("UI Close Button")};
}

// ---- quest lists ----

void UI_QuestManager::Init() {
  // Cleared first, so that without a hub or a manager of this type the list ends up empty instead
  // of keeping a manager from an earlier Init.
  qm = nullptr;
  if (SessionManager* hub = SessionManager::instance())
    for (QuestManagerLink* link : hub->activeQuestManagers)
      if (auto* m = dynamic_cast<QuestManager*>(link); m && m->questTypes == questTypes) qm = m;  // the last match
  // Rows from an earlier Init go before new ones are made, otherwise each quest would be listed
  // twice. A row that is already destroyed gives null and is passed over.
  for (Handle<GameObject>& row : questButtons)
    if (GameObject* r = row.Get()) Destroy(r);
  questButtons.clear();
  currentQuests.clear();
  if (qm) {
    // A copy of the manager's list: quests appended to the manager later, such as the gold track's
    // monthly one, show up only after another Init.
    currentQuests = qm->currentQuests;
    LoadButtons();
  }
  // Also runs when no manager was found; with no quests nothing is waiting, so the attention mark
  // is switched off.
  CheckUnclaimedRewards();
}

void UI_QuestManager::LoadButtons() {
  // Rows of the two reward tracks leave the "Title" text empty and are labelled by their "name"
  // text alone.
  const bool tiers = questTypes == QuestType::ChallengeFreeReward || questTypes == QuestType::ChallengeGoldReward;
  for (Quest* quest : currentQuests) {
    // The listeners are stored in the quest, which can outlive this screen. They hold a handle,
    // not `this`, so a call after the list is gone finds null and does nothing.
    const Handle<UI_QuestManager> self(this);
    // Subscribed before the row is made, so a quest whose row could not be created still updates
    // the attention mark.
    quest->QuestCompletedSceneSpecific.Add([self](Quest& q) {
      if (UI_QuestManager* m = self.Get()) m->OnQuestCompletedUI(q);
    });
    quest->QuestFinishedSceneSpecific.Add([self](Quest& q) {
      if (UI_QuestManager* m = self.Get()) m->OnQuestFinishedUI(q);
    });
    GameObject* row = ui::Instantiate(questRowTemplate, questsContent.Get());
    if (!row) continue;
    questButtons.push_back(row);
    if (!tiers)
      if (auto* t = ui::FindChild<ui::Text>(row, "Title")) t->text = quest->information.name;
    // This text is also the key by which MarkRows finds the row again. Showing anything other than
    // the quest's name() here would stop checkmarks and glows from updating.
    if (auto* t = ui::FindChild<ui::Text>(row, "name")) t->text = quest->name();
    if (auto* icon = ui::FindChild<ui::Image>(row, "Icon"); icon && quest->information.icon)
      icon->sprite = career::SpriteOf(quest->information.icon.get());
    if (auto* b = row->GetComponent<ui::Button>())
      b->onClick.AddListener(b, [self, quest, r = Handle<GameObject>(row)] {
        UI_QuestManager* m = self.Get();
        QuestWindow* w = m ? m->questViewWindow.Get() : nullptr;
        if (!w) return;
        // The window is shared by the lists and may still show another quest. Closing it first
        // removes that quest's goal rows, then the new quest is filled in, and only then is the
        // window shown, because Initialize leaves that to its caller.
        w->CloseWindow();
        w->Initialize(quest, r.Get());
        w->gameObject()->SetActive(true);
      });
    if (GameObject* c = ui::FindChild(row, "Checkmark")) c->SetActive(quest->Completed);
    // The glow means a reward is waiting. A completed achievement that is not yet claimed gets
    // checkmark and glow, a claimed one only the checkmark, and a monthly challenge gets no glow
    // here.
    if (GameObject* g = ui::FindChild(row, "Glow"))
      g->SetActive(quest->Completed && questTypes != QuestType::MonthlyChallenge && !quest->rewardsClaimed);
  }
}

void UI_QuestManager::CheckUnclaimedRewards() {
  bool waiting = false;
  // One completed, unclaimed quest is enough: with three quests of which only the second is
  // unclaimed, `waiting` turns true at the second and stays true.
  for (const Quest* q : currentQuests) waiting |= q->Completed && !q->rewardsClaimed;
  // Daily and monthly lists keep the mark off even when `waiting` is true; only achievements and
  // the two reward tracks call for attention.
  const bool marked = questTypes == QuestType::Achievement || questTypes == QuestType::ChallengeFreeReward ||
                      questTypes == QuestType::ChallengeGoldReward;
  if (GameObject* a = attention.Get()) a->SetActive(marked && waiting);
}

void UI_QuestManager::MarkRows(const Quest& quest, bool glow) {
  for (Handle<GameObject>& h : questButtons) {
    GameObject* row = h.Get();
    auto* key = row ? ui::FindChild<ui::Text>(row, "name") : nullptr;
    // Rows are matched by text, not by position, so rows that failed to build do not shift the
    // result. If two quests had the same name, both rows would be marked.
    if (!key || key->text != quest.name()) continue;
    // The checkmark is only ever switched on here; a row gets back to unchecked by being rebuilt
    // in Init.
    if (GameObject* c = ui::FindChild(row, "Checkmark")) c->SetActive(true);
    if (GameObject* g = ui::FindChild(row, "Glow")) g->SetActive(glow);
  }
}

void UI_QuestManager::OnQuestCompletedUI(Quest& quest) {
  // Completion leaves a reward to collect, so the row starts to glow.
  MarkRows(quest, true);
  CheckUnclaimedRewards();
}

void UI_QuestManager::OnQuestFinishedUI(Quest& quest) {
  // Finishing ends the wait for the reward: the checkmark stays and the glow goes. The attention
  // mark is then worked out afresh, since other quests may still be unclaimed.
  MarkRows(quest, false);
  CheckUnclaimedRewards();
}

// ---- quest window ----

QuestWindow* BuildQuestWindow(GameObject* parent, const CareerWindowArt& art) {
  // The window root carries the QuestWindow component, and everything below hangs under it, so
  // hiding this one node hides the goal rows and the fast-pass window too.
  ui::Image* frame = Img(parent, "Quest Window", kCentre, {0, 0}, {1240, 820}, art.window);
  GameObject* root = frame->gameObject();
  auto* w = root->AddComponent<QuestWindow>();
  w->titleText = Txt(root, "Title", kTop, {0, -60}, {1100, 80}, 60);
  w->descriptionText = Txt(root, "Description", kTop, {0, -135}, {1100, 60}, 34);
  w->rewardCurrencyIcon = Img(root, "Reward Icon", kTop, {-160, -210}, {64, 64}, nullptr, Color{1, 1, 1, 0});
  w->rewardCurrencyText = Txt(root, "Reward Amount", kTop, {-40, -210}, {160, 64}, 40);
  Txt(root, "XP Label", kTop, {120, -210}, {100, 64}, 34, "XP");
  w->rewardXPText = Txt(root, "Reward XP", kTop, {220, -210}, {140, 64}, 40);
  auto* goals = ui::CreateNode(root, "Goals");
  goals->Place(kTop, {0, -420}, {1120, 320});
  auto* column = goals->gameObject()->AddComponent<ui::VerticalLayoutGroup>();
  column->spacing = 12;
  w->goalsContent = goals->gameObject();
  // The row template runs later, each time a goal row is made, when `art` may no longer exist.
  // Copies of the sprite pointers keep the images alive for it.
  const SpritePtr rowArt = art.goalRow, doneArt = art.done, buttonArt = art.button;
  w->goalRowTemplate = {
      "Goal Row", [rowArt, doneArt, buttonArt](GameObject& row) {
        auto* rt = row.GetComponent<ui::RectTransform>();
        rt->sizeDelta = {1100, 92};
        auto* back = row.AddComponent<ui::Image>();
        back->sprite = rowArt;
        back->color = rowArt ? Color::White() : Color{0.9f, 0.9f, 0.85f, 1};
        ui::Text* text = Txt(&row, "Text", {0, 0.5f}, {380, 0}, {700, 80}, 32, {}, ui::TextAnchor::MiddleLeft);
        text->color = kInk;
        Txt(&row, "Count", {1, 0.5f}, {-330, 0}, {180, 80}, 36)->color = kInk;
        ui::Button* skip = Btn(&row, "Skip", {1, 0.5f}, {-120, 0}, {200, 70}, buttonArt, "Skip", 30);
        // Btn centred the label across the full 200 units. Moving it to -40 frees the right side
        // for the cost at +50. This has to come before "SkipCost" is added, while the label is
        // still the only text under the button.
        skip->gameObject()->GetComponentInChildren<ui::Text>(true)->rectTransform()->Place(kCentre, {-40, 0}, {110, 60});
        Txt(skip->gameObject(), "SkipCost", kCentre, {50, 0}, {90, 60}, 30)->color = kInk;
        // Placed on the same spot as the skip button and hidden at first: a goal row shows one or
        // the other, depending on whether the goal is done.
        Img(&row, "Done", {1, 0.5f}, {-120, 0}, {72, 72}, doneArt, Color{0.2f, 0.7f, 0.3f, 1})->gameObject()->SetActive(false);
      }};
  w->fastPassBtn = Btn(root, "Fast Pass", {0.5f, 0}, {-260, 80}, {380, 90}, art.button, "Fast Pass");
  w->claimRewardsBtn = Btn(root, "Claim", {0.5f, 0}, {260, 80}, {380, 90}, art.button, "Claim Reward");
  // Hidden until the window is filled for a quest whose reward can be claimed.
  w->claimRewardsBtn->gameObject()->SetActive(false);
  // The letter stands in for the icon only when the close art did not load.
  ui::Button* close = Btn(root, "Close", {1, 1}, {-50, -50}, {72, 72}, art.close, art.close ? "" : "X");
  CloseWith(close, [w] { w->CloseWindow(); });
  // The raw pointer is fine to capture because the button is a child of the object that holds `w`,
  // so the two go away together.
  w->fastPassBtn->onClick.AddListener(w, [w] { w->OpenFPW(); });

  ui::Image* fpFrame = Img(root, "Fast Pass Window", kCentre, {0, 0}, {760, 420}, art.window);
  GameObject* fp = fpFrame->gameObject();
  auto* fast = fp->AddComponent<FastPassWindowManager>();
  Txt(fp, "Heading", kTop, {0, -70}, {700, 70}, 44, "Buy the missing season experience for");
  fast->valueTxt = Txt(fp, "Value", kCentre, {-40, 10}, {240, 90}, 64);
  Img(fp, "Diamond", kCentre, {120, 10}, {70, 70}, nullptr, Color{0.4f, 0.8f, 1, 1});
  fast->buyBtn = Btn(fp, "Buy", {0.5f, 0}, {0, 80}, {320, 90}, art.button, "Buy");
  CloseWith(Btn(fp, "Close", {1, 1}, {-45, -45}, {64, 64}, art.close, art.close ? "" : "X"),
            [fast] { fast->CloseWindow(); });
  w->fpwm = fast;
  fp->SetActive(false);
  root->SetActive(false);
  return w;
}

GameObject* BuildQuestListsPanel(GameObject* parent, const CareerWindowArt& art, QuestWindow* window,
                                 std::vector<UI_QuestManager*>* lists) {
  auto* panelRt = ui::CreateNode(parent, "Quest Lists");
  panelRt->Place(kCentre, {0, -40}, {1880, 900});
  GameObject* panel = panelRt->gameObject();
  // Column order from left to right. Each list finds its manager by type, so this order is free to
  // differ from the order of the managers in the hub.
  struct ListDef {
    QuestType type;
    const char* heading;
  } const defs[] = {{QuestType::DailyChallenge, "Daily"},
                    {QuestType::MonthlyChallenge, "Monthly"},
                    {QuestType::Achievement, "Achievements"},
                    {QuestType::ChallengeFreeReward, "Free Track"},
                    {QuestType::ChallengeGoldReward, "Gold Track"}};
  const SpritePtr rowArt = art.tile, doneArt = art.done;
  for (size_t i = 0; i < std::size(defs); ++i) {
    // Five columns 376 apart, centred on 0: -752, -376, 0, 376 and 752. At 360 wide they leave
    // gaps of 16, and the outer edges at 932 stay inside the panel's half width of 940. Another
    // column needs new numbers here.
    const float x = -752.f + 376.f * static_cast<float>(i);
    ui::Image* column = Img(panel, defs[i].heading, kCentre, {x, 0}, {360, 900}, art.window);
    Txt(column->gameObject(), "Heading", kTop, {0, -45}, {340, 60}, 40, defs[i].heading);
    auto* content = ui::CreateNode(column->gameObject(), "Rows");
    content->Place(kTop, {0, -470}, {330, 780});
    auto* layout = content->gameObject()->AddComponent<ui::VerticalLayoutGroup>();
    layout->spacing = 8;
    auto* list = column->gameObject()->AddComponent<UI_QuestManager>();
    list->questTypes = defs[i].type;
    list->questsContent = content->gameObject();
    // The same window for each list, which is why a row press closes it before filling it again.
    list->questViewWindow = window;
    GameObject* mark = Img(column->gameObject(), "Attention", {1, 1}, {-30, -30}, {36, 36}, nullptr, kGold)->gameObject();
    mark->SetActive(false);
    list->attention = mark;
    // LoadButtons and MarkRows look these children up by name: "Glow", "Icon", "Title", "name" and
    // "Checkmark". They skip a child they can't find, so a renamed one stops updating without any
    // error.
    list->questRowTemplate = {
        "Quest Row", [rowArt, doneArt](GameObject& row) {
          row.GetComponent<ui::RectTransform>()->sizeDelta = {330, 96};
          auto* back = row.AddComponent<ui::Image>();
          back->sprite = rowArt;
          back->color = rowArt ? Color::White() : Color{0.9f, 0.9f, 0.85f, 1};
          auto* b = row.AddComponent<ui::Button>();
          b->targetGraphic = back;
          Img(&row, "Glow", kCentre, {0, 0}, {330, 96}, nullptr, Color{1, 0.92f, 0.2f, 0.35f})->gameObject()->SetActive(false);
          Img(&row, "Icon", {0, 0.5f}, {44, 0}, {60, 60}, nullptr, Color{1, 1, 1, 0});
          Txt(&row, "Title", kCentre, {20, 14}, {240, 44}, 28)->color = kInk;
          Txt(&row, "name", kCentre, {20, -24}, {240, 30}, 20)->color = Color{0.3f, 0.3f, 0.4f, 1};
          Img(&row, "Checkmark", {1, 0.5f}, {-36, 0}, {48, 48}, doneArt, Color{0.2f, 0.7f, 0.3f, 1})->gameObject()->SetActive(false);
        }};
    // Hands the lists to the caller, who must call Init on each one; until then the columns have
    // headings but no rows. Passing null is allowed when the caller finds the lists another way.
    if (lists) lists->push_back(list);
  }
  panel->SetActive(false);
  return panel;
}

GameObject* BuildQuestsPanel(GameObject* parent, const CareerWindowArt& art, std::vector<UI_QuestManager*>* lists) {
  GameObject* root = ui::CreateNode(parent, "Quests")->gameObject();
  root->GetComponent<ui::RectTransform>()->Stretch();
  GameObject* listLayer = ui::CreateNode(root, "Lists Layer")->gameObject();
  listLayer->GetComponent<ui::RectTransform>()->Stretch();
  GameObject* windowLayer = ui::CreateNode(root, "Quest Window Layer")->gameObject();
  windowLayer->GetComponent<ui::RectTransform>()->Stretch();
  // The lists need the window's pointer, so the window is built first, although its layer comes
  // second among the children of the root.
  QuestWindow* window = BuildQuestWindow(windowLayer, art);
  // The list panel is built hidden. It is switched on here because the returned root is what
  // callers show and hide.
  BuildQuestListsPanel(listLayer, art, window, lists)->SetActive(true);
  return root;
}

// ---- shop ----

GameObject* BuildShopPanel(GameObject* parent, const AssetDatabase& db, const CareerWindowArt& art) {
  auto* panelRt = ui::CreateNode(parent, "Shop");
  panelRt->Place(kCentre, {0, -40}, {1880, 900});
  GameObject* panel = panelRt->gameObject();
  panel->AddComponent<StoreManager>();
  auto* grid = ui::CreateNode(panel, "Tiles");
  // Tiles of 340 by 250 with gaps of 20 take 1780 by 790 for five columns and three rows, which
  // fits 1800 by 860. A sixteenth tile would not fit.
  grid->Place(kCentre, {0, 0}, {1800, 860});
  auto* layout = grid->gameObject()->AddComponent<ui::GridLayoutGroup>();
  layout->cellSize = {340, 250};
  layout->spacing = 20;
  layout->rowSpacing = 20;

  // The item view and the preview.
  ui::Image* viewFrame = Img(parent, "Item View", kCentre, {0, 0}, {1000, 700}, art.window);
  // This view and the preview are siblings of the shop panel, not children, so hiding the panel
  // does not hide them.
  GameObject* v = viewFrame->gameObject();
  auto* view = v->AddComponent<ShopItemViewWindow>();
  view->titleText = Txt(v, "Title", kTop, {0, -60}, {900, 80}, 56);
  view->shortDescText = Txt(v, "Short", kTop, {0, -140}, {900, 60}, 38);
  view->longDescText = Txt(v, "Long", kTop, {0, -260}, {900, 160}, 32);
  view->currencyIcon = Img(v, "Currency", kCentre, {-90, -90}, {70, 70}, nullptr, Color{1, 1, 1, 0});
  view->currencyText = Txt(v, "Price", kCentre, {40, -90}, {200, 80}, 52);
  view->buyBtn = Btn(v, "Buy", {0.5f, 0}, {200, 80}, {340, 90}, art.button, "Buy");
  view->previewBtn = Btn(v, "Preview", {0.5f, 0}, {-200, 80}, {340, 90}, art.button, "Preview");
  // Same place and size as the buy button, since an owned good shows this text where an unowned
  // one can be bought.
  view->alreadyOwnedObject = Txt(v, "Owned", {0.5f, 0}, {200, 80}, {340, 90}, 44, "Owned")->gameObject();
  CloseWith(Btn(v, "Close", {1, 1}, {-50, -50}, {72, 72}, art.close, art.close ? "" : "X"),
            [view] { view->CloseWindow(); });
  ui::Image* previewFrame = Img(parent, "Preview Window", kCentre, {0, 0}, {1500, 520}, art.window);
  GameObject* p = previewFrame->gameObject();
  auto* preview = p->AddComponent<ShopItemPreviewWindow>();
  auto* icons = ui::CreateNode(p, "Icons");
  icons->Place(kCentre, {0, -20}, {1400, 400});
  auto* iconRow = icons->gameObject()->AddComponent<ui::GridLayoutGroup>();
  iconRow->cellSize = {170, 170};
  iconRow->spacing = 14;
  preview->contentParentGO = icons->gameObject();
  preview->previewIconPref = {"Preview Icon", [](GameObject& icon) {
                                icon.GetComponent<ui::RectTransform>()->sizeDelta = {170, 170};
                                icon.AddComponent<ui::Image>()->preserveAspect = true;
                              }};
  // The preview's CloseWindow only forgets the pictures and destroys the icons, so hiding the
  // object is done here as a second step.
  CloseWith(Btn(p, "Close", {1, 1}, {-50, -50}, {72, 72}, art.close, art.close ? "" : "X"), [preview] {
    preview->CloseWindow();
    preview->gameObject()->SetActive(false);
  });
  view->shopItemPreviewWindow = preview;
  v->SetActive(false);
  p->SetActive(false);

  const ShopCatalog* catalog = db.Get<ShopCatalog>(kShopCatalogAsset);
  if (!catalog) LogError(std::string("KX: the shop \"") + kShopCatalogAsset + "\" is missing");
  // Because one branch is a temporary, the loop runs over a copy of the items that dies with the
  // loop, so nothing may keep a reference to `def`. A missing catalog gives an empty grid.
  for (const ShopTileDef& def : catalog ? catalog->items : std::vector<ShopTileDef>{}) {
    GameObject* t = ui::CreateNode(grid->gameObject(), def.itemTitle)->gameObject();
    t->GetComponent<ui::RectTransform>()->sizeDelta = layout->cellSize;
    auto* back = t->AddComponent<ui::Image>();
    back->sprite = art.tile;
    back->color = art.tile ? Color::White() : Color{0.9f, 0.9f, 0.85f, 1};
    auto* button = t->AddComponent<ui::Button>();
    button->targetGraphic = back;
    auto* tile = t->AddComponent<ShopItemButton>();
    // Must be done before the tile starts, because its private copy of the good is made at that
    // moment from the good set here.
    tile->Apply(def);
    tile->priceTxt = Txt(t, "Price", {0.5f, 0}, {0, 50}, {300, 60}, 40);  // the first text: "Owned" once owned
    tile->priceTxt->color = kInk;
    tile->titleTxt = Txt(t, "Title", kTop, {0, -60}, {320, 70}, 34);
    tile->titleTxt->color = kInk;
    Txt(t, "Short", kCentre, {0, 10}, {320, 50}, 24, def.shortDesc)->color = Color{0.25f, 0.25f, 0.35f, 1};
    GameObject* owned = Img(t, "Owned Mark", {1, 1}, {-36, -36}, {48, 48}, art.done, Color{0.2f, 0.7f, 0.3f, 1})->gameObject();
    owned->SetActive(false);
    tile->ownedTxtObj = owned;
    tile->button = button;
    tile->shopItemViewWindow = view;
    button->onClick.AddListener(tile, [tile] { tile->OpenShopItemViewWindow(); });
  }
  panel->SetActive(false);
  return panel;
}

// ---- offers ----

GameObject* BuildOfferPanels(GameObject* parent, const AssetDatabase& db, const CareerWindowArt& art,
                             Preferences* preferences, GameObject* host) {
  auto* rowRt = ui::CreateNode(parent, "Offers");
  rowRt->Place(kCentre, {0, -40}, {1300, 500});
  GameObject* row = rowRt->gameObject();
  // Builds one offer's frame and links it to its manager. The references it captures are fine
  // because it is only called inside this function. It returns the action button, since the two
  // offers connect theirs differently.
  auto build = [&](CurrencyRewardOffer* offer, const char* heading, const char* action, const char* table,
                   float x) -> ui::Button* {
    ui::Image* frame = Img(row, heading, kCentre, {x, 0}, {600, 460}, art.window);
    GameObject* f = frame->gameObject();
    Txt(f, "Heading", kTop, {0, -55}, {560, 70}, 48, heading);
    GameObject* on = ui::CreateNode(f, "Offered")->gameObject();
    on->GetComponent<ui::RectTransform>()->Stretch();
    offer->currencyImage = Img(on, "Icon", kCentre, {-80, 30}, {90, 90}, nullptr, Color{1, 1, 1, 0});
    offer->currencyAmountText = Txt(on, "Amount", kCentre, {50, 30}, {200, 100}, 72);
    ui::Button* b = Btn(on, action, {0.5f, 0}, {0, 80}, {340, 90}, art.button, action);
    GameObject* off = Txt(f, "Not Offered", kCentre, {0, 0}, {560, 120}, 36, "Come back later")->gameObject();
    GameObject* mark = Img(f, "Notification", {1, 1}, {-36, -36}, {40, 40}, nullptr, kGold)->gameObject();
    offer->database = db.Get<CurrencyRewardTable>(table);
    offer->preferences = preferences;
    offer->rewardsPanel = on;
    offer->noRewardsPanel = off;
    offer->notification = mark;
    // The "Come back later" text is left on, so an offer reads as unavailable until its manager
    // says otherwise.
    on->SetActive(false);
    mark->SetActive(false);
    return b;
  };
  // With a host, the managers sit on an object that does not get hidden with this row, and the
  // caller can fetch them from it. Without one they share the row and its hidden state.
  GameObject* managers = host ? host : row;
  auto* daily = managers->AddComponent<DailyRewardManager>();
  // The frames are 600 wide at -330 and 330, which leaves a gap of 60 and stays within the row's
  // 1300.
  ui::Button* claim = build(daily, "Daily Gift", "Claim", "Daily Rewards", -330);
  claim->onClick.AddListener(daily, [daily] { daily->GiveReward(); });
  auto* ads = managers->AddComponent<RewardedAdManager>();
  // The ad manager receives the button itself, and no click is bound here, unlike the daily gift's
  // claim.
  ads->watchAdBtn = build(ads, "Watch an Ad", "Watch", "Rewarded Ad Rewards", 330);
  row->SetActive(false);
  return row;
}

// ---- the scene of its own ----

namespace {

/// The scene's own yes/no dialog.
class CareerDialog : public Component, public MenuDialogs {
 public:
  Handle<ui::Text> question;
  Handle<ui::Button> yes, no;
  // What "Yes" will run; empty while no question is open.
  std::function<void()> action;
  void Confirm(const std::string& text, std::function<void()> onConfirm) override {
    if (ui::Text* q = question.Get()) q->text = text;
    // A second question replaces the first, whose action is dropped without being run.
    action = std::move(onConfirm);
    gameObject()->SetActive(true);
  }
  void ShowWarningPopup() override { career::Toast("Your account is not verified yet.", AnnouncementColor::White()); }

  /// Binds the two answers (once the buttons are linked).
  void Wire() {
    if (ui::Button* b = yes.Get())
      b->onClick.AddListener(this, [this] {
        // The dialog is hidden and `action` emptied before the call, so an action that asks a
        // further question can open the dialog again. Doing either afterwards would hide that
        // question or lose its action.
        gameObject()->SetActive(false);
        if (auto a = std::exchange(action, nullptr)) a();
      });
    if (ui::Button* b = no.Get())
      b->onClick.AddListener(this, [this] {
        action = nullptr;
        gameObject()->SetActive(false);
      });
  }
};

/// Starts the lists and the offers once the scene's components are awake.
class CareerWindowsStart : public Component {
 public:
  // Filled during the build; the lists live under the same canvas as this component.
  std::vector<UI_QuestManager*> lists;
  Handle<DailyRewardManager> daily;
  Handle<RewardedAdManager> ads;
  CareerDialog* dialog = nullptr;  ///< a child of this object: lives as long

 protected:
  void Start() override {
    MenuDialogs::SetCurrent(dialog);
    if (DailyRewardManager* d = daily.Get()) d->Init();
    if (RewardedAdManager* a = ads.Get()) a->Init();
    for (UI_QuestManager* l : lists) l->Init();
  }
  void OnDestroy() override {
    // Cleared only if this scene's dialog is still the current one, so a dialog registered by
    // another menu in the meantime is kept.
    if (MenuDialogs::Current() == dialog) MenuDialogs::SetCurrent(nullptr);
  }
};

}  // namespace

void BuildCareerWindowsScene(Engine& engine, const AssetDatabase& db, Preferences* preferences) {
  const CareerWindowArt art = CareerWindowArt::Load(db);
  ui::Canvas* canvas = ui::CreateCanvas(engine, "Career Windows", {1920, 1080});
  GameObject* root = canvas->gameObject();
  auto* back = ui::AddNode<ui::Image>(root, "Backdrop");
  back->rectTransform()->Stretch();
  back->color = kBackdrop;
  GameObject* layer = ui::CreateNode(root, "Windows")->gameObject();
  layer->GetComponent<ui::RectTransform>()->Stretch();

  // Added before the panels because its list is passed to them to be filled. Its other fields are
  // set further down, before Start reads them.
  auto* start = root->AddComponent<CareerWindowsStart>();
  GameObject* lists = BuildQuestsPanel(layer, art, &start->lists);
  // The window was hidden by its builder, so the search has to include inactive objects.
  QuestWindow* questWindow = lists->GetComponentInChildren<QuestWindow>(true);
  GameObject* shop = BuildShopPanel(layer, db, art);
  // The canvas root is the host, so the offer managers stay on an active object while the "Gifts"
  // tab is hidden.
  GameObject* offers = BuildOfferPanels(layer, db, art, preferences, root);
  start->daily = root->GetComponent<DailyRewardManager>();
  start->ads = root->GetComponent<RewardedAdManager>();

  // Tabs along the top.
  struct Tab {
    const char* label;
    GameObject* panel;
  } const tabs[] = {{"Quests", lists}, {"Shop", shop}, {"Gifts", offers}};
  std::vector<Handle<GameObject>> panels;
  for (const Tab& t : tabs) panels.push_back(t.panel);
  for (size_t i = 0; i < std::size(tabs); ++i) {
    ui::Button* b = Btn(root, tabs[i].label, kTop, {-420.f + 420.f * static_cast<float>(i), -50}, {380, 80}, art.button,
                        tabs[i].label, 40);
    // The handles are captured by value because `tabs` and `panels` end with this function.
    b->onClick.AddListener(b, [panels, i, questWindow] {
      // Exactly one panel is left on: pressing "Shop" (i = 1) hides panels 0 and 2. The quest
      // window is closed on each press, so coming back to "Quests" shows the bare lists.
      for (size_t k = 0; k < panels.size(); ++k)
        if (GameObject* p = panels[k].Get()) p->SetActive(k == i);
      questWindow->CloseWindow();
    });
  }
  // The offers are hidden by their builder, so the scene opens on "Quests".
  shop->SetActive(false);

  ui::Image* dialogFrame = Img(root, "Dialog", kCentre, {0, 0}, {900, 400}, art.window);
  GameObject* d = dialogFrame->gameObject();
  auto* dialog = d->AddComponent<CareerDialog>();
  dialog->question = Txt(d, "Question", kCentre, {0, 60}, {820, 160}, 40);
  dialog->yes = Btn(d, "Yes", {0.5f, 0}, {-180, 80}, {300, 90}, art.button, "Yes");
  dialog->no = Btn(d, "No", {0.5f, 0}, {180, 80}, {300, 90}, art.button, "No");
  // Has to follow the two assignments above: Wire skips a button that is not linked yet, and that
  // answer would then do nothing.
  dialog->Wire();
  start->dialog = dialog;
  d->SetActive(false);
}

}  // namespace kx
