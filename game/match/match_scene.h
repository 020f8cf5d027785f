#pragma once
// The match scene ("Game") built in code: the line marker with the eight player groups and
// the balls, the chains, the end zones, uprights and sidelines, the kick meters and the
// referee, wired to the match's services. Content (teams, plays, states, rules) comes from
// the asset database; nothing here is authored.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "game/match/engine_services.h"
#include "game/match/game_manager.h"

namespace kx {

/// The match's input from the engine's virtual controls, with the touch and pointer the
/// referee reads for the coin-toss skip and the defender pick.
class MatchControls final : public MatchInput {
 public:
  explicit MatchControls(Input& input) : input_(&input) {}
  bool VirtualButtonDown(std::string_view name) const override { return input_->GetButtonDown(name); }
  /// Also "TouchBegan": the first touch began in this frame ("TouchX" and "TouchY" are where,
  /// screen pixels from the top-left).
  bool ButtonDown(std::string_view name) const override;
  float Axis(std::string_view name) const override;
  Vec2 Stick() const override { return joystick ? Vec2{joystick->Horizontal(), joystick->Vertical()} : Vec2{}; }
  const VirtualJoystick* joystick = nullptr;

 private:
  Input* input_;
};

/// Radius of every player's collider.
inline constexpr float kPlayerRadius = 0.4f;

/// The match rules a scene refuses to run without; one message per broken rule.
std::vector<std::string> CheckMatchContent(const AssetDatabase& db);

struct MatchSceneConfig {
  MatchHost* host = nullptr;
  /// The referee's presentation managers; those left empty show nothing (a view built later
  /// sets its own through MatchScene::presentation()).
  MatchPresentation presentation;
  /// Loaded content: states, the state database, plays and the teams the host names.
  const AssetDatabase* assets = nullptr;
  /// Seed of the match's own random stream.
  std::uint64_t seed = 1;
  /// The input the match reads; empty: a private one whose frames the scene latches itself.
  Input* input = nullptr;
};

class MatchScene {
 public:
  /// Builds the scene into `engine` (the referee wakes at once and starts with the next
  /// frame). Null with `error` set when the content is not usable.
  static std::unique_ptr<MatchScene> Build(Engine& engine, const MatchSceneConfig& config, std::string* error);
  ~MatchScene();
  MatchScene(const MatchScene&) = delete;
  MatchScene& operator=(const MatchScene&) = delete;

  GameManager* referee = nullptr;
  Input& input() { return *input_; }
  Random& random() { return random_; }
  MatchContext& context() { return context_; }
  /// The managers the referee presents through; each may be replaced, never by null.
  MatchPresentation& presentation() { return presentation_; }

 private:
  explicit MatchScene(Engine& engine, std::uint64_t seed);
  Engine* engine_;
  Random random_;
  EngineRandomSource randomSource_;
  std::unique_ptr<Input> ownInput_;
  Input* input_ = nullptr;
  std::unique_ptr<MatchControls> matchInput_;
  PlayerStateDatabase database_;
  std::unique_ptr<EngineMatchPhysics> physics_;
  std::unique_ptr<PassThrower> thrower_;
  MatchContext context_;
  MatchPresentation presentation_;
  // What presents a part the scene was given no manager for: nothing.
  struct {
    MatchDisplay display;
    MatchOverlays overlays;
    MatchCameras cameras;
    MatchAudio audio;
    MatchEffects effects;
  } silent_;
  HookId inputHook_ = 0;
  std::vector<std::unique_ptr<GameStatsContainer>> stats_;
};

/// The "Game" scene for the running game: the session's rules, teams and profile, a
/// presentation that shows nothing until a view sets its managers, and the main input. The
/// scene's services live on a "Game" object and go with the scene. Null (logged) when the
/// content is not usable.
MatchScene* BuildSessionMatchScene(Engine& engine, const AssetDatabase& assets, Input& input);

}  // namespace kx
