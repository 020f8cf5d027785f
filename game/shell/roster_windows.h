#pragma once
// The roster's three windows of the main menu: the roster list (`PlayerInfoWindowManager`, a
// row per position), the training window of one roster player (`TrainPlayerWindow`: start a
// training for credits, finish it now for diamonds, rename the player, switch his skin tone)
// and the team-recovery window (`RecoveryWindowManager`: end the rest after an online match for
// diamonds or one recovery juice). They show the rules of the team and training managers, ask
// the menu's confirmation dialog, charge the profile and call those managers.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/render/sprite.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/career/player_manager.h"
#include "game/career/time_span.h"
#include "game/career/training_manager.h"

namespace kx {

class AssetDatabase;
class ConfirmationInputHandler;
class Engine;
class PlayerUpgradeCostDatabase;
class ShellArt;
class TextInputWindowManager;
class TextValueHolder;

/// The roster window's rows, in order: each row's position and the text the training window
/// shows for it (asset type "RosterWindowLayout"; a position listed twice is a load error).
class RosterWindowLayout : public Asset {
 public:
  struct Row {
    Position position = Position::LT;
    std::string upgradeDescription;
  };
  std::vector<Row> rows;
  std::string renameCaption = "Player Name";  ///< the text-entry dialog's caption for a rename
  int32_t nameCharacterLimit = 20;
};

/// Name of the authored roster layout.
inline constexpr const char* kRosterWindowLayoutAsset = "Roster Window";

/// Registers "RosterWindowLayout".
void RegisterRosterWindowTypes(AssetDatabase& db);

/// The roster list.
class PlayerInfoWindowManager : public Component {
 public:
  std::vector<Handle<PlayerManager>> allPlayers;
  /// Fills every row, in list order.
  void Init();
};

/// The training window of one roster row (the first live copy stays).
class TrainPlayerWindow : public Singleton<TrainPlayerWindow, SingletonPolicy::KeepFirst>, public TrainingWindowLink {
 public:
  Handle<ui::Text> positionText, playerNameText, lvlValText, upgradeDescText;
  Handle<ui::Button> trainBtn, finishNowBtn;
  Handle<ui::Image> currencyIcon;
  Handle<ui::Text> currencyText;
  Handle<ui::Text> timeRemainingInTraining, skinColorTxt;
  Handle<GameObject> trainingFullTxt, trainingTimeRemainingObj;
  Handle<GameObject> window;  ///< shown and hidden as a whole
  const PlayerUpgradeCostDatabase* upgradeCostDatabase = nullptr;
  Handle<PlayerManager> activePlayerManager;
  SpritePtr creditIcon, diamondIcon;
  ConfirmationInputHandler* confirmation = nullptr;  ///< the menu's yes/no dialog
  TextInputWindowManager* textInput = nullptr;       ///< the menu's text entry
  Handle<TextValueHolder> nameHolder;                ///< the rename's holder (the player's name)

  /// Opens for `row`; a row whose record lies outside the roster is logged and stays closed.
  void Initialize(PlayerManager& row);
  /// Removes the train and finish-now actions and hides.
  void CloseWindow() override;
  bool IsOpen() const override;
  /// Time left = the most recent training's duration, as days, hours and minutes.
  void UpdateTrainingTimeText() override;
  /// Renames the shown player (the text-entry dialog's save).
  void EditPlayerName(const std::string& name);
  /// Opens the text-entry dialog for the shown player's name.
  void OpenRename();
  /// Switches the shown player between Light and Dark.
  void ChangeSkinColor();

  void OnTrainButtonClick();
  void ConfirmStartTraining();
  void OnFinishNowButtonClick();
  void ConfirmFinishTraining();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  PlayerData* ShownRecord() const;
  void Bind(const Handle<ui::Button>& b, ui::ListenerId& id, void (TrainPlayerWindow::*action)());
  ui::ListenerId trainBinding_ = 0, finishBinding_ = 0;
};

/// The team-recovery window.
class RecoveryWindowManager : public Component {
 public:
  Handle<ui::Text> recoveryTimeRemainingTxt, diamondCostValueTxt;
  Handle<ui::Image> juiceImg, diamondImg;
  Handle<ui::Button> spendJuiceButton, spendDiamondsButton;
  Handle<GameObject> window;
  SpritePtr juiceSprite, diamondSprite;  ///< the global recovery-juice and diamond pictures
  bool isInit = false;
  int32_t diamondCost = 0;
  /// Presses the main menu's play button (refreshes the recovery gate).
  std::function<void()> pressPlayButton;

  /// Diamonds to end a rest of `remaining`: 2 per whole minute, computed in 64 bits and held
  /// in 0 .. the largest 32-bit value.
  static int32_t DiamondCostFor(TimeSpan remaining);
  /// Opens with the rest left and its price (fixed until the window closes).
  void Init(TimeSpan timeRemaining);
  void OnDiamondsSpendBtnClicked();
  void OnJuiceSpendBtnClicked();
  void OnFinishRecovery();
  /// Removes both buttons' actions, forgets the price, hides.
  void OnCloseWindow();

 private:
  ui::ListenerId juiceBinding_ = 0, diamondsBinding_ = 0;
};

/// The three windows, built (hidden) under `layer`.
struct RosterWindows {
  GameObject* roster = nullptr;  ///< the roster list's window ("Roster")
  PlayerInfoWindowManager* playerInfo = nullptr;
  TrainPlayerWindow* training = nullptr;
  RecoveryWindowManager* recovery = nullptr;
};
/// Builds the roster list from "Roster Window", the training window and the recovery window
/// under `layer` with the shell's art; `confirmation` and `textInput` are the menu's dialogs.
RosterWindows BuildRosterWindows(const AssetDatabase& db, const ShellArt& art, GameObject& layer,
                                 ConfirmationInputHandler* confirmation, TextInputWindowManager* textInput);

}  // namespace kx
