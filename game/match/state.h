#pragma once
// Player states and state actions: authored assets shared by every player that uses them.
// A state is asset type "State"; each action kind is its own asset type named after the kind.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "game/match/types.h"

namespace kx {

class State;
class StateManager;

/// Visits the authored fields of an action kind by name (loader, checks, tools).
class ActionFieldVisitor {
 public:
  virtual ~ActionFieldVisitor() = default;
  virtual void Field(const char* name, float& v) = 0;
  virtual void Field(const char* name, int& v) = 0;
  virtual void Field(const char* name, bool& v) = 0;
  /// [x, y]
  virtual void Field(const char* name, Vec2& v) = 0;
  /// [{"x": .., "y": ..}, ...]
  virtual void Field(const char* name, std::vector<Vec2>& v) = 0;
  virtual void Field(const char* name, std::string& v) = 0;
  /// A state by asset name.
  virtual void Field(const char* name, AssetRef<State>& v) = 0;
  /// A physics layer mask, written as a list of layer names.
  virtual void Mask(const char* name, LayerMask& v) = 0;
};

/// One step of behaviour run from a state's lists. Its fields live on the asset and are
/// shared by every player that runs it.
class StateAction : public Asset {
 public:
  std::string Notes;
  /// Where transitioning kinds go; may be empty.
  AssetRef<State> nextState;

  /// Runs for one player; the result becomes the state's `forceExit` (every kind gives false).
  virtual bool Execute(StateManager& sm) = 0;
  /// The kind name, which is also its asset type name ("AIMove", ...).
  virtual std::string_view Kind() const = 0;
  /// The kind's own authored fields (not `Notes` or `nextState`).
  virtual void Fields(ActionFieldVisitor&) {}
  /// Puts the working fields (timers, targets) back to their first values; every match does
  /// this at set-up, so no match depends on the matches played before it.
  virtual void ResetWorkingValues() {}
};

using ActionList = std::vector<AssetRef<StateAction>>;

/// A player state: five ordered action lists (references: a named action is shared between
/// states, an inline one belongs to its state).
class State : public Asset {
 public:
  State() = default;
  /// Fills the fixed-step, frame and late-frame lists in that order.
  State(ActionList fixedUpdate, ActionList update, ActionList lateUpdate)
      : fixedUpdateActions(std::move(fixedUpdate)),
        updateActions(std::move(update)),
        lateUpdateActions(std::move(lateUpdate)) {}

  std::string Notes;
  /// Set from an action's result; while true the lists stop running.
  mutable bool forceExit = false;
  ActionList onEnterActions, onExitActions, fixedUpdateActions, updateActions, lateUpdateActions;
  std::function<void()> onEnterDelegate, onExitDelegate;

  virtual void OnEnter(StateManager& sm) const { ExecuteListOfActions(onEnterActions, sm); }
  virtual void FixedTick(StateManager& sm) const { ExecuteListOfActions(fixedUpdateActions, sm); }
  virtual void Tick(StateManager& sm) const { ExecuteListOfActions(updateActions, sm); }
  virtual void LateTick(StateManager& sm) const {
    ExecuteListOfActions(lateUpdateActions, sm);
    forceExit = false;
  }
  virtual void OnExit(StateManager& sm) const { ExecuteListOfActions(onExitActions, sm); }
  /// Runs the list in order while `forceExit` is false. A transition made by one action does
  /// not end the loop: the rest of the list still runs for this player.
  virtual void ExecuteListOfActions(const ActionList& list, StateManager& sm) const {
    for (std::size_t i = 0; i < list.size() && !forceExit; ++i)
      if (StateAction* a = list[i].get()) forceExit = a->Execute(sm);
  }
  virtual void AddActionToList(ActionList& list, StateAction* a) { list.push_back(a); }
  virtual void ClearActionList(ActionList& list) { list.clear(); }
};

}  // namespace kx
