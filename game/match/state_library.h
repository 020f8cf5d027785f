#pragma once
// Player states, their actions and the state database as authored assets.
//
// Shapes (one asset per file, or an action inline in a state's list):
//   {"type": "State", "name": "AI Controlled", "Notes": "...",
//    "onEnterActions": [...], "onExitActions": [...], "fixedUpdateActions": [...],
//    "updateActions": [...], "lateUpdateActions": [...]}
//   {"type": "AIMove", "name": "AI Move", "nextState": "...", "AIPassState": "...", ...}
//   {"type": "PlayerStateDatabase", "name": "...", "userControlled": "<state>", ...}
// A list entry is an action asset's name (one shared instance) or an inline object with its
// kind as "type" (a private instance). Vectors are [x, y]; point lists are lists of
// {"x", "y"}; masks are lists of layer names; states are referenced by name. Unknown kinds,
// fields or layers, wrong value types, unresolved names and empty list entries are load
// errors naming the file and the field.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_database.h"
#include "game/match/player_state_database.h"
#include "game/match/state.h"

namespace kx {

/// The match's physics layers by name: "Default" 0, "Players" 8, "Ball" 9, "Field" 10.
std::optional<int> MatchLayer(std::string_view name);

/// Reads an action's own fields through the visitor (for kinds registered elsewhere).
void ReadActionFields(AssetReader& r, StateAction& action);

/// Registers action kind `T` (with a static `kKind`) as an asset type.
template <class T>
void RegisterActionKind(AssetDatabase& db) {
  db.Register<T>(std::string(T::kKind), [](AssetReader& r, T& a) { ReadActionFields(r, a); });
}

/// Registers "State", "PlayerStateDatabase" and the movement, control, animation,
/// quarterback, route, coverage, blocking and engagement kinds (35; the kicking kinds are
/// registered by the kicking module with `RegisterActionKind`).
void RegisterPlayerStateTypes(AssetDatabase& db);

/// The kind names `RegisterPlayerStateTypes` registers.
std::vector<std::string> PlayerActionKindNames();

/// Resets the working values of every state and action of `db` (named ones, and the inline
/// actions of every named state) before a match.
void ResetMatchWorkingValues(const AssetDatabase& db);

/// The database's eight states as an authored asset; the scene's database copies them.
class PlayerStateDatabaseAsset : public Asset {
 public:
  AssetRef<State> catchKickState, blockState, giveControl, userControlled, aiControlled, engageState,
      loseEngagementState, defaultPresnapState;
  void CopyTo(PlayerStateDatabase& db) const;
};

/// The pairings the match relies on: the database's states hold the kinds that drive them
/// (user control steers through Player1Move, engagements start and resolve, ...). Appends
/// one message per missing pairing; true when none is missing.
bool CheckDatabasePairings(const PlayerStateDatabase& db, std::vector<std::string>& errors);

}  // namespace kx
