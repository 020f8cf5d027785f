#pragma once
// The career's windows built from code with their pictures from data (scripts/gen_career_images):
// the quest lists with the quest and fast-pass windows, the shop's tiles with the item view and
// preview, and the daily-gift and rewarded-ad offer panels. Each builder makes its nodes under
// a parent (a full-screen layer) and wires the components; windows start hidden.
#include <vector>

#include "engine/render/sprite.h"
#include "engine/ui/build.h"
#include "game/career/currency_reward_offer.h"
#include "game/career/quest_manager.h"
#include "game/career/quest_window.h"
#include "game/career/shop_item.h"
#include "game/career/shop_windows.h"

namespace kx {

class AssetDatabase;
class Preferences;

/// The windows' pictures; a missing one draws as a plain colour.
struct CareerWindowArt {
  SpritePtr window, goalRow, button, tile, done, close;
  /// Reads "UI Quest Window", "UI Goal Row", "UI Menu Button", "UI Shop Tile", "UI Done Mark"
  /// and "UI Close Button".
  static CareerWindowArt Load(const AssetDatabase& db);
};

/// One quest list of the menu (`UI_QuestManager`): a row per quest of the matching manager,
/// opening the quest window; marks completed quests and rewards waiting for their claim.
class UI_QuestManager : public Component {
 public:
  ui::Template questRowTemplate;  ///< children "Title", "name", "Icon", "Checkmark", "Glow"
  Handle<GameObject> questsContent;
  Handle<QuestWindow> questViewWindow;
  QuestType questTypes = QuestType::Achievement;
  QuestManager* qm = nullptr;
  std::vector<Quest*> currentQuests;
  std::vector<Handle<GameObject>> questButtons;
  Handle<GameObject> attention;  ///< the list's marker of a reward waiting (none for monthly and daily)

  /// Finds the manager of this list's type among the session hub's, builds the rows, marks.
  void Init();
  /// Shows the marker exactly while some quest is completed and not yet claimed.
  void CheckUnclaimedRewards();
  void OnQuestCompletedUI(Quest& quest);
  void OnQuestFinishedUI(Quest& quest);

 private:
  void LoadButtons();
  void MarkRows(const Quest& quest, bool glow);
};

/// The quest window (and its fast-pass window) under `parent`, hidden.
QuestWindow* BuildQuestWindow(GameObject* parent, const CareerWindowArt& art);
/// A panel of the five quest lists under `parent` (hidden), opening `window`. Each list's Init
/// runs when the panel is first shown (call `InitQuestLists`).
GameObject* BuildQuestListsPanel(GameObject* parent, const CareerWindowArt& art, QuestWindow* window,
                                 std::vector<UI_QuestManager*>* lists);
/// The quest lists with the quest window above them, under `parent` (shown); the lists are
/// appended to `lists` (run their Init when the menu starts).
GameObject* BuildQuestsPanel(GameObject* parent, const CareerWindowArt& art, std::vector<UI_QuestManager*>* lists);
/// The shop under `parent` (hidden): a grid of the catalog's tiles, the item view and the
/// preview, and its StoreManager.
GameObject* BuildShopPanel(GameObject* parent, const AssetDatabase& db, const CareerWindowArt& art);
/// The daily-gift and the rewarded-ad offer panels side by side under `parent` (hidden), with
/// their managers on `host` (an object that stays active, so their checks keep running; null:
/// the panels' own node), tables "Daily Rewards" and "Rewarded Ad Rewards", cycles kept in
/// `preferences`.
GameObject* BuildOfferPanels(GameObject* parent, const AssetDatabase& db, const CareerWindowArt& art,
                             Preferences* preferences, GameObject* host = nullptr);

/// A scene of the career windows alone ("Career Windows"): the quest lists, the shop and the
/// offers over a plain backdrop, with a yes/no dialog of its own, for trying them out and for
/// the window test. `preferences` keeps the offers' cycles.
void BuildCareerWindowsScene(Engine& engine, const AssetDatabase& db, Preferences* preferences);

}  // namespace kx
