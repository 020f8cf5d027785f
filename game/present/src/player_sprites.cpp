#include "game/present/player_sprites.h"

#include "engine/anim/animator.h"
#include "engine/render/sprite_renderer.h"
#include "game/match/animation_names.h"
#include "game/match/field_zones.h"
#include "game/match/state_manager.h"
#include "game/present/match_view.h"

namespace kx {

bool AddPlayerSprites(Engine& engine, GameManager& referee, const AssetDatabase& db, PaletteManager* home,
                      PaletteManager* away, std::string* error) {
  const auto* controller = db.Get<AnimatorController>(kPlayerAnimatorName);
  if (!controller || controller->states.empty()) {
    if (error) *error = "no animator controller \"" + std::string(kPlayerAnimatorName) + "\" for the players";
    return false;
  }
  const std::vector<StateManager*> players = engine.FindObjectsOfType<StateManager>(true);
  for (const StateManager* player : players)
    if (player->isInit) {
      // Init has already looked for the animator and registered with the palettes.
      if (error) *error = "the players are set up already: their sprites must be added before the match's first frame";
      return false;
    }
  referee.homePM = home;
  referee.awayPM = away;
  for (StateManager* player : players) {
    GameObject* o = player->gameObject();
    auto* sprite = o->AddComponent<SpriteRenderer>();
    // A player facing -x stands in a group of x scale -1, which mirrors his sprite.
    o->AddComponent<Animator>()->SetController(controller);
    o->AddComponent<SpriteSortingOrder>()->sr = sprite;  // nearer players (lower y) in front
    o->AddComponent<PlayerSkinTag>();
  }
  return true;
}

}  // namespace kx
