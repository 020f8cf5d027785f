/*
 * Finds an active player by position for the referee and records which position a network player
 * controls.
 */
#include "engine/core/log.h"
#include "game/match/network_player.h"
#include "game/match/player_state_database.h"
#include "game/match/referee.h"
#include "game/match/state_manager.h"
#include "game/match/types.h"

namespace kx {

StateManager* Referee::GetPlayerByPosition(Position position) const {
  // The first match in list order wins.
  for (StateManager* p : allPlayersList)
    if (p && p->PlayerPosition == position && p->ActiveInHierarchy()) return p;
  return nullptr;
}

void NetworkPlayer::SetCurrentControlledPlayer(Position position) {
  // Only the owner may change the value; other callers are ignored.
  if (!owner_) return;
  currentControlledPlayer = static_cast<int>(position);
}

}  // namespace kx
