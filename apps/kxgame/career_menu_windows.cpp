// The career's windows in the main menu: "Quests" (the five quest lists and the quest window),
// "Shop" (its tiles, item view and preview, buying through the menu's confirmation dialog) and
// "Gifts" (the daily gift and the rewarded-ad reward), each started by the menu's Init.
#include "apps/kxgame/career_wiring.h"

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/ui/build.h"
#include "game/career/career_windows.h"
#include "game/shell/dialogs.h"
#include "game/shell/main_menu.h"
#include "game/shell/scene_flow.h"

namespace kx {

namespace {

/// The shop's purchases ask the open main menu's confirmation dialog; an unverified buyer
/// sees the menu's warning popup.
class MenuDialogsOfMainMenu : public Component, public MenuDialogs {
 public:
  Handle<MainMenuUIManager> menu;
  void Confirm(const std::string& text, std::function<void()> onConfirm) override {
    MainMenuUIManager* m = menu.Get();
    if (m && m->confirmationInputHandler) m->confirmationInputHandler->Ask(text, std::move(onConfirm));
  }
  void ShowWarningPopup() override {
    if (MainMenuUIManager* m = menu.Get())
      if (GameObject* w = m->warningPopup.Get()) w->SetActive(true);
  }

 protected:
  void Start() override { MenuDialogs::SetCurrent(this); }
  void OnDestroy() override {
    if (MenuDialogs::Current() == this) MenuDialogs::SetCurrent(nullptr);
  }
};

/// A full-screen window of the menu: a backdrop that takes the touches behind it, the
/// content under it and a close control; hidden.
GameObject* MenuWindow(GameObject& layer, const char* name, const CareerWindowArt& art) {
  auto* back = ui::AddNode<ui::Image>(&layer, name);
  back->rectTransform()->Stretch();
  back->color = Color{0.03f, 0.04f, 0.09f, 0.94f};
  GameObject* w = back->gameObject();
  w->SetActive(false);
  auto* close = ui::AddNode<ui::Image>(w, "Close");
  close->rectTransform()->Place({1, 1}, {-50, -50}, {72, 72});
  close->sprite = art.close;
  auto* button = close->gameObject()->AddComponent<ui::Button>();
  button->targetGraphic = close;
  button->onClick.AddListener(button, [h = Handle<GameObject>(w)] {
    if (GameObject* g = h.Get()) g->SetActive(false);
  });
  return w;
}

std::function<void()> Opener(GameObject* w) {
  return [h = Handle<GameObject>(w)] {
    if (GameObject* g = h.Get()) g->SetActive(true);
  };
}

}  // namespace

void AddCareerMenuWindows(SceneFlowContent& content, Preferences* preferences) {
  content.mainMenuWindows.push_back({"Quests", [](MainMenuWindowContext& c) {
                                       const CareerWindowArt art = CareerWindowArt::Load(c.db);
                                       GameObject* w = MenuWindow(c.windowLayer, "Quests Window", art);
                                       std::vector<UI_QuestManager*> lists;
                                       BuildQuestsPanel(w, art, &lists);
                                       c.menu.initSteps.push_back([lists] {
                                         for (UI_QuestManager* l : lists) l->Init();
                                       });
                                       return Opener(w);
                                     }});
  content.mainMenuWindows.push_back({"Shop", [](MainMenuWindowContext& c) {
                                       const CareerWindowArt art = CareerWindowArt::Load(c.db);
                                       GameObject* w = MenuWindow(c.windowLayer, "Shop Window", art);
                                       BuildShopPanel(w, c.db, art)->SetActive(true);
                                       w->AddComponent<MenuDialogsOfMainMenu>()->menu = &c.menu;
                                       return Opener(w);
                                     }});
  content.mainMenuWindows.push_back({"Gifts", [preferences](MainMenuWindowContext& c) {
                                       const CareerWindowArt art = CareerWindowArt::Load(c.db);
                                       GameObject* w = MenuWindow(c.windowLayer, "Gifts Window", art);
                                       // The offers' checks run on the window layer, which stays active while the window is hidden.
                                       BuildOfferPanels(w, c.db, art, preferences, &c.windowLayer)->SetActive(true);
                                       auto* daily = c.windowLayer.GetComponent<DailyRewardManager>();
                                       auto* ads = c.windowLayer.GetComponent<RewardedAdManager>();
                                       c.menu.initSteps.push_back(
                                           [d = Handle<DailyRewardManager>(daily), a = Handle<RewardedAdManager>(ads)] {
                                             if (DailyRewardManager* m = d.Get()) m->Init();
                                             if (RewardedAdManager* m = a.Get()) m->Init();
                                           });
                                       return Opener(w);
                                     }});
}

}  // namespace kx
