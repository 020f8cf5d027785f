#pragma once
// The "Game" scene: one match built from the session hub (its rules, game type, the player's
// team and the opponent) for every game mode, returning to the main menu from the box score.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "game/match/headless_match.h"

namespace kx {

class AssetDatabase;
class Engine;
class GameManager;

/// Starts a session match once the referee has set the teams up (the versus screen's call),
/// and in runs without a person plays the local team with the autopilot and leaves the box
/// score after `boxScoreSeconds` of game time (what the box score's button does).
class SessionMatchDirector : public Component {
 public:
  bool autopilot = false;
  float boxScoreSeconds = 3;  ///< seconds
  Input* input = nullptr;     ///< where the autopilot presses (the match's input)
  /// Called once at game over with the box score, before the match is left (the rewards are
  /// paid by then).
  std::function<void(const MatchResult&)> onGameOver;
  /// Called once the introduction has started (a view binds the teams here).
  std::function<void()> onTeamsReady;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  bool started_ = false, reported_ = false;
  double startedAt_ = 0, overAt_ = -1;
  std::unique_ptr<InputSource> pilot_;
};

/// The box score of a finished (or running) session match, in the form --simulate prints;
/// `gameSeconds` is the game time it has lasted.
MatchResult SessionMatchResult(const GameManager& referee, double gameSeconds);

/// Builds the "Game" scene from the session with no view: the match plays headless. False
/// (logged) when the match cannot start; the caller then returns to the main menu.
bool BuildHeadlessGameScene(Engine& engine, const AssetDatabase& db, Input& input, bool autopilot,
                            std::function<void(const MatchResult&)> onGameOver = {});

/// Builds the "Game" scene from the session with the drawn view (field, players in their
/// jersey colours, display, box score): for a window. The main input drives the match and,
/// through the app's interface system, the display's buttons.
bool BuildDrawnGameScene(Engine& engine, const AssetDatabase& db, Input& input, bool autopilot = false,
                         std::function<void(const MatchResult&)> onGameOver = {});

}  // namespace kx
