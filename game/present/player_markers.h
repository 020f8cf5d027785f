#pragma once
// What marks the players a person needs to find: the user's marker over the player he steers,
// the marker over a computer ball carrier, and the pass hints over the receivers of a pass
// play (the button and the key that throw to each). The players' marker flags (set by the
// referee and the actions) decide what shows; this draws them and keeps them over their men.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/input/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphics.h"
#include "game/match/state_manager.h"
#include "game/present/world_text.h"

namespace kx {

/// The on-screen button that throws to `receiver` ("A" for WR1, "B" for WR2, "X" for WR3,
/// "Y" for the tight end) with its key, e.g. "A Space"; empty for other positions.
std::string PassHintText(Position receiver, const InputBindings& bindings);

/// On a player's object: the user and computer-carrier markers as child sprites over his head,
/// shown while his flags say so, drawn in front of every player.
class PlayerMarkers : public Component {
 public:
  StateManager* player = nullptr;
  SpriteRenderer* userMarker = nullptr;
  SpriteRenderer* aiCarrierMarker = nullptr;
  void Follow();

 protected:
  void LateUpdate() override { Follow(); }
};

/// The pass hints: one canvas text per receiver, over him while his pass-identifier flag
/// shows, hidden otherwise.
class PassHints : public CameraFollower {
 public:
  struct Hint {
    StateManager* player = nullptr;
    Handle<ui::Text> text;
  };
  std::vector<Hint> hints;
  Vec2 canvasSize{1920, 1080};
  void Follow() override;
};

}  // namespace kx
