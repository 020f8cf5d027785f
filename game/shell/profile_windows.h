#pragma once
// The main menu's read-only windows of the player's own state: the career statistics
// ("Profile"), the inventory ("Inventory"), the end-of-season results (shown when the season
// ends) and the league view. Each is filled when opened and does not follow later changes.
#include <string>

#include "engine/core/handle.h"
#include "engine/ui/controls.h"
#include "game/core/enums.h"
#include "game/core/season_data.h"
#include "game/shell/main_menu.h"

namespace kx {

class PlayerProfile;

/// The career statistics of the current profile, with the account's id and verified marks.
class UI_ProfileStatsManager : public Component {
 public:
  Handle<ui::Text> displayNameVal, fourDigitID, expEarnedVal, laurelsEarnedVal, localGamesPlayedVal, lifetimeRecordVal,
      pointsForVal, pointsAllowedVal, touchdownsVal, fieldGoalsVal, intsGainedVal, intsThrownVal, eccWinsVal, longestFG,
      mostPassYds, mostRushYds;
  Handle<GameObject> accountVerifiedGO, accountNotVerifiedGO;

  /// Fills every text from the current profile and the backend (nothing without a profile).
  void Initialize();
};

/// One finished season's record (`SeasonData.Stats`).
class SeasonResultsWindowManager : public Component {
 public:
  Handle<ui::Text> recordTxt, pointsforTxt, pointsAllowedTxt, passingTxt, rushingTxt, turnoversTxt, interceptTxt, xPTxt,
      fGTxt, puntTxt;

  /// Fills the texts from `stats`.
  void Init(const SeasonData::Stats& stats);
};

/// The profile's stored goods: recovery juice and training slots.
class InventoryWindowManager : public Component {
 public:
  Handle<ui::Text> recoveryJuiceValTxt, trainingSlotValTxt;
  PlayerProfile* pp = nullptr;  ///< the profile shown; the current profile, taken on first use

  /// Fills the two texts.
  void Init();
};

/// The view of one league; its texts are not filled by any operation.
class LeagueViewWindow : public Component {
 public:
  Handle<ui::Text> titleTxt, trophyCoutTxt, bonusRewardTxt, gameRewardTxt;
  League league = League::Biddy;

  /// Stores the league.
  void Init(League l) { league = l; }
};

/// "Profile": the career statistics window, filled at each opening.
MainMenuWindow ProfileStatsWindow();
/// "Inventory": the inventory window, filled at each opening.
MainMenuWindow InventoryWindow();
/// The season-results window under `layer` (hidden); the menu shows it, filled with the ended
/// season, when the season ends (`menu.onSeasonEnded`).
SeasonResultsWindowManager* BuildSeasonResultsWindow(const ShellArt& art, GameObject& layer, MainMenuUIManager& menu);

}  // namespace kx
