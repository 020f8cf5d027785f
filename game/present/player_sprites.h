#pragma once
// The drawn players: each player object gets a sprite renderer run by an Animator over the
// "Player Animator" controller, depth sorting and his roster skin for the palette manager.
// The players find the animator and ask the referee to register their sprite with their side's
// palette manager themselves when the referee initialises them (StateManager::Init), so this
// runs before the match's first frame.
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "game/match/game_manager.h"
#include "game/palette/palette_manager.h"

namespace kx {

class SpriteRenderer;

/// Sorting order for a sprite at world y: lower on the screen draws in front.
int SortingOrderForWorldY(float y);

/// Keeps its object's sprite renderer sorted by world y.
class SpriteSortingOrder : public Component {
 public:
  SpriteRenderer* sr = nullptr;

 protected:
  /// Without a sprite renderer: logs and disables itself.
  void Start() override;
  void Update() override;
};

/// Gives `player` the sprite renderer `sprite`: its visibility drives the player's off-screen
/// marker requests.
void AttachPlayerSprite(StateManager& player, SpriteRenderer& sprite);

/// Adds the sprite, animator, depth sort and skin tag to every player of `engine` and wires
/// `home` / `away` into the referee as its palette managers (either may be null), with the
/// registration that appends a player's sprite to one. False with
/// `error` (nothing added) when the content has no usable player animator or the referee has
/// already set up the players.
bool AddPlayerSprites(Engine& engine, GameManager& referee, const AssetDatabase& db, PaletteManager* home,
                      PaletteManager* away, std::string* error);

}  // namespace kx
