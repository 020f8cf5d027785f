#pragma once
// Loading player states and their actions from authored JSON.
//
// Asset shapes (one asset per file, "type" and "name" always present):
//   {"type": "PlayerState", "name": "AI Controlled", "Notes": "...",
//    "onEnterActions": [...], "onExitActions": [...], "fixedUpdateActions": [...],
//    "updateActions": [...], "lateUpdateActions": [...]}
//   {"type": "StateAction", "name": "AI Move", "kind": "AIMove", "nextState": "...", ...}
//   {"type": "PlayerStateDatabase", "name": "...", "userControlled": "<state>", ...}
// A list entry is an action asset's name (one shared instance) or an inline object with a
// "kind" (a private instance). Vectors are [x, y]; masks are lists of layer names; states
// are referenced by name. Unknown kinds, fields or layers, wrong value types, unresolved
// names and empty list entries are load errors naming the file and the field.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/match/player_state_database.h"
#include "game/match/state.h"

namespace kx {

/// Maps action kind names to factories. Modules that add kinds (kicking) register theirs.
class ActionKindRegistry {
 public:
  using Factory = std::function<std::unique_ptr<StateAction>()>;
  void Register(std::string kind, Factory factory);
  template <class T>
  void Register() {
    Register(std::string(T::kKind), [] { return std::make_unique<T>(); });
  }
  /// A new action of `kind`, or none for an unknown kind.
  std::unique_ptr<StateAction> Create(std::string_view kind) const;
  bool Has(std::string_view kind) const { return factories_.find(kind) != factories_.end(); }
  std::vector<std::string> Kinds() const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

/// Adds the movement, control, animation, quarterback, route, coverage, blocking and
/// engagement kinds.
void RegisterPlayerActionKinds(ActionKindRegistry& registry);

/// Physics layer numbers by name, for masks in data.
using LayerResolver = std::function<std::optional<int>(std::string_view)>;
/// The match's layers: "Default" 0, "Players" 8, "Ball" 9, "Field" 10.
std::optional<int> DefaultMatchLayer(std::string_view name);

/// One JSON document and where it came from (for messages).
struct StateSource {
  std::string file;
  nlohmann::json json;
};

/// Owns every loaded state, named action and inline action.
class PlayerStateLibrary {
 public:
  explicit PlayerStateLibrary(const ActionKindRegistry& kinds,
                              LayerResolver layers = DefaultMatchLayer);

  /// Loads the documents as one set (names may refer across documents). On any error
  /// nothing is added and every error is appended to `errors`.
  bool Load(const std::vector<StateSource>& sources, std::vector<std::string>& errors);
  /// Loads every .json file below `folder` whose "type" is one of the three above.
  bool LoadFolder(const std::filesystem::path& folder, std::vector<std::string>& errors);

  const State* FindState(std::string_view name) const;
  StateAction* FindAction(std::string_view name) const;
  /// Copies the named database asset's eight states into `db`; false when absent.
  bool FillDatabase(std::string_view name, PlayerStateDatabase& db) const;
  std::vector<std::string> StateNames() const;
  std::vector<std::string> DatabaseNames() const;

 private:
  struct DatabaseAsset {
    PlayerStateDatabase states;
  };
  const ActionKindRegistry* kinds_;
  LayerResolver layers_;
  std::vector<std::unique_ptr<State>> states_;
  std::vector<std::unique_ptr<StateAction>> actions_;
  std::map<std::string, State*, std::less<>> stateByName_;
  std::map<std::string, StateAction*, std::less<>> actionByName_;
  std::map<std::string, std::unique_ptr<DatabaseAsset>, std::less<>> databases_;
};

/// The pairings the match relies on: the database's states hold the kinds that drive them
/// (user control steers through Player1Move, engagements start and resolve, ...). Appends
/// one message per missing pairing; true when none is missing.
bool CheckDatabasePairings(const PlayerStateDatabase& db, std::vector<std::string>& errors);

}  // namespace kx
