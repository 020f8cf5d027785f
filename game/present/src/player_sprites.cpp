/*
 * Gives match players their sprites, animators and depth sorting, and wires sprite visibility and
 * palettes back to them. This has to happen before the players are initialised, and the set-up
 * refuses to run otherwise.
 */
#include "game/present/player_sprites.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "game/match/animation_names.h"
#include "game/match/state_manager.h"
#include "game/present/match_view.h"

namespace kx {

// Lower y gives a higher order, in steps of a tenth of a unit: 2.57 becomes -25 and -1.25 becomes
// 12.
int SortingOrderForWorldY(float y) { return static_cast<int>(std::trunc(y * -10.f)); }

void SpriteSortingOrder::Start() {
  sr = gameObject()->GetComponent<SpriteRenderer>();
  if (!sr) {
    LogWarning("KX: No sprite renderer for the sorting handler...");
    // Without a renderer there is nothing to sort, so the component turns itself off.
    SetEnabled(false);
  }
}

void SpriteSortingOrder::Update() {
  if (sr) sr->sortingOrder = SortingOrderForWorldY(transform().position().y);
}

void AttachPlayerSprite(StateManager& player, SpriteRenderer& sprite) {
  player.sr = &sprite;
  // The callback uses a raw player pointer; the handle passed beside it names the player as the
  // listener's owner.
  sprite.AddVisibilityListener(Handle<Object>(&player), [p = &player](bool visible) {
    if (visible) p->OnBecameVisible();
    else p->OnBecameInvisible();
  });
}

bool AddPlayerSprites(Engine& engine, GameManager& referee, const AssetDatabase& db, PaletteManager* home,
                      PaletteManager* away, std::string* error) {
  const auto* controller = db.Get<AnimatorController>(kPlayerAnimatorName);
  if (!controller || controller->states.empty()) {
    if (error) *error = "no animator controller \"" + std::string(kPlayerAnimatorName) + "\" for the players";
    return false;
  }
  const std::vector<StateManager*> players = engine.FindObjectsOfType<StateManager>(true);
  // Checks all players before changing anything, so a refusal leaves none of them half set up.
  for (const StateManager* player : players)
    if (player->isInit) {
      // Init has already looked for the animator and registered with the palettes.
      if (error) *error = "the players are set up already: their sprites must be added before the match's first frame";
      return false;
    }
  referee.homePM = home;
  referee.awayPM = away;
  // Players without a sprite are left out of the palette's list.
  referee.addToPalette = [](PaletteManager& manager, StateManager& player) {
    if (player.sr) manager.spriteRenders.emplace_back(player.sr);
  };
  for (StateManager* player : players) {
    GameObject* o = player->gameObject();
    auto* sprite = o->AddComponent<SpriteRenderer>();
    AttachPlayerSprite(*player, *sprite);
    // A player facing -x stands in a group of x scale -1, which mirrors his sprite.
    o->AddComponent<Animator>()->SetController(controller);
    o->AddComponent<SpriteSortingOrder>()->sr = sprite;  // nearer players (lower y) in front
    o->AddComponent<PlayerSkinTag>();
  }
  return true;
}

}  // namespace kx
