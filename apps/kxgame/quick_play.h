#pragma once
// A quick-play match against a computer team, until the menus start one: drawn in `window`
// (players in their jersey colours, the display, keyboard / mouse / gamepad through the
// engine's input), or with no window one autopilot match played headless whose box score is
// printed to `out`.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "game/match/match_host.h"
#include "game/match/match_scene.h"
#include "game/present/match_view.h"

namespace kx {

class Preferences;

/// The seed of a quick-play match: the one given on the command line, else a fresh one per
/// launch (a person meets a different opponent and weather every time).
std::uint64_t QuickPlaySeed(bool seedGiven, std::uint64_t seed);

/// The player's team: the current profile's, else "Embertown Lanterns", else the first team.
Team* QuickPlayLocalTeam(const AssetDatabase& db);
/// The opponent: a team of the prebuilt-teams table at a uniformly drawn index (every team
/// but `local` when there is no table); null when there is none to draw.
Team* QuickPlayOpponent(const AssetDatabase& db, const Team* local, Random& draw);

struct QuickPlaySetup {
  std::uint64_t seed = 1;
  /// The rules asset; empty: "Quick Play Game Config", else "Default Game Config".
  std::string rules;
  /// The stored volumes (may be null: 0 dB).
  Preferences* preferences = nullptr;
  /// The clock frames are timed by (null: the machine's; tests move one by hand).
  std::shared_ptr<Clock> clock;
  /// Sound on the audio device; without it the mixer advances silently.
  bool sound = false;
  /// Called with the new engine once the audio managers are in, before the match is built
  /// (the device services attach here); may be empty.
  std::function<void(Engine&)> onEngine;
};

/// One quick-play match in a window, frame by frame: the same path for `kxgame` and for the
/// window tests.
class QuickPlayMatch {
 public:
  /// Builds the match and its view into a new engine attached to `window` (input: the main
  /// input) and starts the team introduction. Null with `error` set when it cannot be built.
  static std::unique_ptr<QuickPlayMatch> Start(AssetDatabase& db, Window& window, const QuickPlaySetup& setup,
                                               std::string* error);
  ~QuickPlayMatch();

  /// Runs one frame; false once the match was left (the box score's button) or the window
  /// was closed.
  bool Step();
  Engine& engine() { return *engine_; }
  GameManager& referee() { return *scene_->referee; }
  MatchView& view() { return *view_; }
  MatchScene& scene() { return *scene_; }
  /// "home score - away score" line printed when the match ends.
  std::string ResultLine() const;

 private:
  QuickPlayMatch() = default;
  Team local_, opponent_;  // the match writes direction and statistics into its own copies
  GameConfiguration config_;
  LocalMatchHost host_;
  std::unique_ptr<Engine> engine_;
  bool soundOpen_ = false;
  std::unique_ptr<MatchScene> scene_;
  std::unique_ptr<MatchView> view_;
};

/// 0 when the match ran to its end (or the window was closed), 1 on failure.
int RunQuickPlay(AssetDatabase& db, Window* window, std::uint64_t seed, std::int64_t maxFrames, std::ostream& out);

}  // namespace kx
