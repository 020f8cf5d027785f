/*
 * Plays the match's cut-scenes over the field. A play call picks a scene and passes it to Play,
 * which hides part of the display, binds the scene's figures to the two palette managers, shows
 * the scene and may shake the camera. Some calls also draw for an easter egg. Shown scenes collect
 * in activeAnim until CleanupActiveAnim hides them and brings the ribbon back. The managers are
 * shared by all scenes, so they serve the figures of the last scene that was given colours.
 */
#include "game/present/overlay_animation_handler.h"

#include <cmath>

#include "game/palette/palette_swapper.h"
#include "game/present/animation_pm_handler.h"

namespace kx {
namespace {

void Show(const Handle<GameObject>& o, bool on) {
  if (GameObject* g = o.Get()) g->SetActive(on);
}

}  // namespace

// A missing scene returns before the display is touched, so the ribbon does not vanish for
// nothing.
bool OverlayAnimationHandler::Begin(GameObject* scene, bool hideScoreboard) {
  if (!scene) return false;
  if (hideScoreboard) Show(scoreboard, false);
  else if (UIManager* d = display.Get()) d->SetInGameRibbonActive(false);
  return true;
}

// The first palette goes to the figures marked home and the second to those marked away, whichever
// team is really at home. A touchdown scene thus draws the scorers with its home figures.
void OverlayAnimationHandler::ApplyPalettes(GameObject& scene, const PaletteTexture* first, const PaletteTexture* second) {
  auto* marker = scene.GetComponent<AnimationPMHandler>();
  // Without a marker the scene has no figures to colour, and the managers keep what they had.
  if (!marker) return;
  const struct {
    PaletteManager* manager;
    const PaletteTexture* palette;
    const std::vector<Handle<SpriteRenderer>>* figures;
  } sides[2] = {{homePaletteManager.Get(), first, &marker->homeSR}, {awayPaletteManager.Get(), second, &marker->awaySR}};
  for (const auto& s : sides) {
    if (!s.manager) continue;
    s.manager->targetPalette = s.palette && palettes ? LoadPaletteTexture(*s.palette, *palettes) : nullptr;
    // The list is replaced, not extended, and must be in place with the target palette before the
    // reload.
    s.manager->spriteRenders = *s.figures;
    s.manager->ReloadPalettes();
  }
}

void OverlayAnimationHandler::Activate(GameObject& scene) {
  scene.SetActive(true);
  activeAnim.emplace_back(&scene);
}

// A winning draw shows the scene's eggs and raises the bonus multiplier, even if the scene has no
// marker and so no eggs. Without a random stream there is neither.
void OverlayAnimationHandler::EasterEggDraw(GameObject& o) {
  if (!random) return;
  const int r = random->Int(0, 101);
  if (r > easterEggProbabilityPercentage) return;
  if (auto* marker = o.GetComponent<AnimationPMHandler>())
    for (const Handle<GameObject>& egg : marker->easterEggs) Show(egg, true);
  if (incrementBonusMultiplier) incrementBonusMultiplier();
}

GameObject* OverlayAnimationHandler::WeatherAnimFor(WeatherCondition condition) const {
  switch (condition) {
    case WeatherCondition::clearMed: return clearMed.Get();
    case WeatherCondition::clearFast: return clearFast.Get();
    case WeatherCondition::rainCalm:
    case WeatherCondition::snowCalm: return overcastCalm.Get();
    case WeatherCondition::rainMed:
    case WeatherCondition::snowMed: return overcastMed.Get();
    case WeatherCondition::rainFast:
    case WeatherCondition::snowFast: return overcastFast.Get();
    default: return clearCalm.Get();  // clearCalm and anything out of range
  }
}

void OverlayAnimationHandler::Play(GameObject* o, const ScenePalettes* colours, bool shake, bool hideScoreboard) {
  if (!Begin(o, hideScoreboard)) return;
  // Colours are bound before the scene is shown, so it does not appear in those of an earlier one.
  // Null colours skip the binding.
  if (colours) ApplyPalettes(*o, colours->first, colours->second);
  Activate(*o);
  if (shake) impulseSource.GenerateImpulse();
}

// A missing team or jersey set gives a null palette, which clears that side's target palette in
// ApplyPalettes.
OverlayAnimationHandler::ScenePalettes OverlayAnimationHandler::IntroPalettes(const Team* home, const Team* away) {
  const JerseySet* h = home ? home->jerseySet.get() : nullptr;
  const JerseySet* a = away ? away->jerseySet.get() : nullptr;
  return {h ? h->bigHomePalette.get() : nullptr, a ? a->bigAwayPalette.get() : nullptr};
}

void OverlayAnimationHandler::PlayTeamIntro(const Team* home, const Team* away) {
  const ScenePalettes colours = IntroPalettes(home, away);
  Play(teamIntroParent.Get(), &colours);
}

void OverlayAnimationHandler::PlayCoinFlipSequence(const Team* home, const Team* away) {
  const ScenePalettes colours = IntroPalettes(home, away);
  Play(coinFlipAnimParent.Get(), &colours);
}

void OverlayAnimationHandler::PlayWeatherAnim(WeatherCondition condition) {
  GameObject* o = WeatherAnimFor(condition);
  // The draw below needs an object, so a missing scene must end here; it also earns no bonus.
  if (!o) return;
  EasterEggDraw(*o);  // the report draws before it shows
  Play(o);
}

void OverlayAnimationHandler::ShowHeadsOrTails(bool heads) {
  GameObject* o = (heads ? coinHeads : coinTails).Get();
  if (!o) return;
  // Both faces fill the same spot, so the other is hidden in case an earlier toss left it up.
  Show(heads ? coinTails : coinHeads, false);
  Play(o);
  EasterEggDraw(*o);
}

void OverlayAnimationHandler::PlayKickoffAnimation(FacingDirection directionReceiverIsFacing,
                                                   const PaletteTexture* kicking, const PaletteTexture* returning) {
  GameObject* o = preKickoffParent.Get();
  if (!o) return;
  // The scene is drawn kicking toward +x; a receiver attacking +x is kicked to toward -x.
  Vec3& scale = o->transform().localScale;
  // The sign is set from the absolute value, so replaying the scene does not flip it back: 1
  // becomes -1 for Right, stays -1 for Right again, and returns to 1 otherwise.
  scale.x = directionReceiverIsFacing == FacingDirection::Right ? -std::fabs(scale.x) : std::fabs(scale.x);
  const ScenePalettes colours{kicking, returning};
  Play(o, &colours);
  EasterEggDraw(*o);
}

void OverlayAnimationHandler::PlayTouchdownSequence(const PaletteTexture* whoScored, const PaletteTexture* didntScore) {
  const ScenePalettes colours{whoScored, didntScore};
  PlayWithEgg(touchDownSeqParent.Get(), &colours, true);
}

void OverlayAnimationHandler::PlayQBSackAnimation(const PaletteTexture* defensePalette, const PaletteTexture* offensePalette) {
  const ScenePalettes colours{defensePalette, offensePalette};
  PlayWithEgg(qbSackSeqParent.Get(), &colours, true);
}

void OverlayAnimationHandler::PlayFGGoodAnimation() { PlayWithEgg(fieldGoalGoodParent.Get()); }
void OverlayAnimationHandler::PlayFGNoGoodAnimation() { PlayWithEgg(fieldGoalNotGoodParent.Get()); }
void OverlayAnimationHandler::PlaySafetyAnimation() { PlayWithEgg(safetyParent.Get()); }
void OverlayAnimationHandler::PlayPenaltyAnimation() { PlayWithEgg(penaltyParent.Get()); }

void OverlayAnimationHandler::PlayEmberCupChampionAnimation(const PaletteTexture* winner, const PaletteTexture* loser) {
  const ScenePalettes colours{winner, loser};
  PlayWithEgg(emberCupChampAnimParent.Get(), &colours, false, true);
}

// Shows the scene first and draws afterwards, so an egg joins a scene already on view. With no
// scene there is no draw and no bonus.
void OverlayAnimationHandler::PlayWithEgg(GameObject* o, const ScenePalettes* colours, bool shake, bool hideScoreboard) {
  if (!o) return;
  Play(o, colours, shake, hideScoreboard);
  EasterEggDraw(*o);
}

void OverlayAnimationHandler::CleanupActiveAnim() {
  for (const Handle<GameObject>& h : activeAnim) {
    GameObject* o = h.Get();
    // The list holds handles, so a scene destroyed since it was shown is passed over.
    if (!o) continue;
    o->SetActive(false);
    // Eggs are hidden again here; otherwise one won once would appear at each later showing.
    if (auto* marker = o->GetComponent<AnimationPMHandler>())
      for (const Handle<GameObject>& egg : marker->easterEggs) Show(egg, false);
  }
  activeAnim.clear();
  if (UIManager* d = display.Get()) d->SetInGameRibbonActive(true);
  if (GameObject* cam = animCam.Get()) cam->transform().localRotation = 0;
}

// Only stores the choice. The managers are reloaded when ApplyPalettes next runs for a scene with
// a marker, so choose the skin before playing the scene.
void OverlayAnimationHandler::SetOverlaySkinColor(HomeAway manager, SkinColor skin) {
  if (PaletteManager* pm = (manager == HomeAway::Home ? homePaletteManager : awayPaletteManager).Get())
    pm->chosenSkinColor = skin;
}

}  // namespace kx
