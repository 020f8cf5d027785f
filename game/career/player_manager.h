#pragma once
// One roster row of the player-information window: one position's player name and level,
// the name coloured while the player trains.
#include <cstdint>
#include <string>

#include "engine/core/handle.h"
#include "engine/render/color.h"
#include "engine/ui/graphics.h"
#include "game/core/game_events.h"
#include "game/core/player_data.h"

namespace kx {

class PlayerManager : public Component {
 public:
  PlayerData playerData;           ///< only `p` (the row's position) is set by the window
  std::string fullPlayerPosition;  ///< the row's position label, for error lines
  std::string upgradeDescription;  ///< shown by the training window
  Handle<ui::Text> playerNameValTxt, playerLevelValTxt;
  bool isinit = false;
  int32_t dataArrayIndex = -1;  ///< index of the row's record in the roster; -1 when none

  /// Fills the row from the roster and colours the name by its training.
  void Init();
  /// Finds the row's record in the roster (the last one of its position).
  void LoadPlayerData();
  /// Name and level texts from the record; an index outside the roster is logged.
  void UpdatePlayerNameUI();
  Position GetPosition() const { return playerData.p; }
  /// The roster record's level (0 when the row has none).
  int32_t GetCurrentLevel() const;
  /// Colours the name text.
  void SetNameColor(Color c);
  /// The row's record in the roster, or null when the index is outside it.
  PlayerData* Record() const;

  void OnPlayerStartedTraining(const PlayerStartedTrainingEvent& e);
  void OnPlayerCompletedTraining(const PlayerCompletedTrainingEvent& e);

 protected:
  void Start() override;
  void OnDestroy() override;
};

}  // namespace kx
