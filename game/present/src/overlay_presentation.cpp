// The referee's overlay calls, carried out by the overlay handler (none: nothing shows).
#include "game/present/match_display.h"

namespace kx {

// Returns nothing, so the caller cannot tell whether a scene was shown. Null teams may be passed
// on; the handler then uses null palettes.
void LiveMatchPresentation::PlayTeamIntro(const Team* home, const Team* away) {
  if (overlays) overlays->PlayTeamIntro(home, away);
}
void LiveMatchPresentation::PlayWeatherAnim(WeatherCondition condition) {
  if (overlays) overlays->PlayWeatherAnim(condition);
}
void LiveMatchPresentation::PlayCoinFlipSequence(const Team* home, const Team* away) {
  if (overlays) overlays->PlayCoinFlipSequence(home, away);
}
void LiveMatchPresentation::ShowHeadsOrTails(bool heads) {
  if (overlays) overlays->ShowHeadsOrTails(heads);
}
// The kicking side's palette colours the scene's home figures and the returning side's the away
// figures, so the order of the two matters.
void LiveMatchPresentation::PlayKickoffAnimation(FacingDirection directionReceiverIsFacing,
                                                 const PaletteTexture* kicking, const PaletteTexture* returning) {
  if (overlays) overlays->PlayKickoffAnimation(directionReceiverIsFacing, kicking, returning);
}
void LiveMatchPresentation::PlayTouchdownSequence(const PaletteTexture* whoScored, const PaletteTexture* didntScore) {
  if (overlays) overlays->PlayTouchdownSequence(whoScored, didntScore);
}
// The defence comes first here, as it takes the home figures of the sack scene.
void LiveMatchPresentation::PlayQBSackAnimation(const PaletteTexture* defensePalette, const PaletteTexture* offensePalette) {
  if (overlays) overlays->PlayQBSackAnimation(defensePalette, offensePalette);
}
void LiveMatchPresentation::PlayFGGoodAnimation() {
  if (overlays) overlays->PlayFGGoodAnimation();
}
void LiveMatchPresentation::PlayFGNoGoodAnimation() {
  if (overlays) overlays->PlayFGNoGoodAnimation();
}
void LiveMatchPresentation::PlaySafetyAnimation() {
  if (overlays) overlays->PlaySafetyAnimation();
}
void LiveMatchPresentation::PlayPenaltyAnimation() {
  if (overlays) overlays->PlayPenaltyAnimation();
}
// The winner must come first for the same reason. Unlike the other calls, this one hides the
// scoreboard in place of the ribbon.
void LiveMatchPresentation::PlayEmberCupChampionAnimation(const PaletteTexture* winner, const PaletteTexture* loser) {
  if (overlays) overlays->PlayEmberCupChampionAnimation(winner, loser);
}
// Ends whatever the calls above have shown; scenes do not hide themselves when their time is up.
void LiveMatchPresentation::CleanupActiveAnim() {
  if (overlays) overlays->CleanupActiveAnim();
}
// Writes to the overlay manager directly and does not go through the handler's method of the same
// name, so a change to one must be made in both.
void LiveMatchPresentation::SetOverlaySkinColor(HomeAway manager, SkinColor skin) {
  if (!overlays) return;
  PaletteManager* pm = (manager == HomeAway::Home ? overlays->homePaletteManager : overlays->awayPaletteManager).Get();
  if (pm) pm->chosenSkinColor = skin;
}

}  // namespace kx
