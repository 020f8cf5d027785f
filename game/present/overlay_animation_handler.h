#pragma once
// OverlayAnimationHandler: shows the match's cut-scenes over the field and clears them. A
// scene stays shown until CleanupActiveAnim. Scenes with an AnimationPMHandler have their
// figures recoloured in the two teams' big palettes through the two overlay palette managers;
// every scene but the introduction and the coin toss may show its easter eggs, each of which
// raises the referee's reward bonus.
#include <functional>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "game/core/content.h"
#include "game/core/enums.h"
#include "game/match/services.h"
#include "game/palette/palette_manager.h"
#include "game/present/ui_manager.h"

namespace kx {

/// The camera shake of a touchdown and a sack.
struct CameraShakeSource {
  Handle<Camera> camera;   ///< empty: no shake
  float amplitude = 0.4f;  ///< world units
  float duration = 0.5f;   ///< seconds of game time
  void GenerateImpulse() const {
    if (Camera* c = camera.Get()) c->AddShakeImpulse(amplitude, duration);
  }
};

class OverlayAnimationHandler : public Component, public MatchOverlays {
 public:
  Handle<GameObject> animCam;  ///< the overlay camera; its rotation is reset by the clean-up
  Handle<PaletteManager> homePaletteManager, awayPaletteManager;
  CameraShakeSource impulseSource;
  int easterEggProbabilityPercentage = 2;  ///< a draw of 0..100 at or below it shows the eggs
  Handle<GameObject> teamIntroParent, coinFlipAnimParent, coinTails, coinHeads;
  Handle<GameObject> clearCalm, clearMed, clearFast, overcastCalm, overcastMed, overcastFast;
  Handle<GameObject> homePlayerAnimator, awayPlayerAnimator;  ///< kept for the scene wiring
  Handle<GameObject> scoreboard;                              ///< hidden by the championship scene
  Handle<GameObject> preKickoffParent, touchDownSeqParent, qbSackSeqParent;
  Handle<GameObject> interceptionParent;  ///< no operation shows it
  Handle<GameObject> fieldGoalGoodParent, fieldGoalNotGoodParent, safetyParent, penaltyParent;
  Handle<GameObject> emberCupChampAnimParent;
  std::vector<Handle<GameObject>> activeAnim;  ///< scenes and coin faces shown now

  // ---- wiring ----
  Handle<UIManager> display;                ///< its ribbon is hidden while a scene shows
  const AssetDatabase* palettes = nullptr;  ///< decodes the palette assets the referee passes
  Random* random = nullptr;                 ///< the easter-egg draws; none: no eggs
  /// The referee's IncrementBonusMultiplier.
  std::function<void()> incrementBonusMultiplier;

  /// Introduction: home team's big home palette first, away team's big away palette second.
  void PlayTeamIntro(const Team* home, const Team* away) override;
  /// The weather report of `condition` (see WeatherAnimFor).
  void PlayWeatherAnim(WeatherCondition condition) override;
  /// The coin toss, in the introduction's palettes.
  void PlayCoinFlipSequence(const Team* home, const Team* away) override;
  /// Shows the coin's heads face when `heads`, else tails; the other face is hidden.
  void ShowHeadsOrTails(bool heads) override;
  /// The kickoff scene, x scale -|x| when the receiving team faces Right, +|x| when Left.
  void PlayKickoffAnimation(FacingDirection directionReceiverIsFacing, const PaletteTexture* kicking,
                            const PaletteTexture* returning) override;
  void PlayTouchdownSequence(const PaletteTexture* whoScored, const PaletteTexture* didntScore) override;
  void PlayQBSackAnimation(const PaletteTexture* defensePalette, const PaletteTexture* offensePalette) override;
  void PlayFGGoodAnimation() override;
  void PlayFGNoGoodAnimation() override;
  void PlaySafetyAnimation() override;
  void PlayPenaltyAnimation() override;
  /// Hides `scoreboard` instead of the ribbon.
  void PlayEmberCupChampionAnimation(const PaletteTexture* winner, const PaletteTexture* loser) override;
  /// Hides every shown scene and its eggs, empties activeAnim, shows the ribbon and resets
  /// the overlay camera's rotation. The scoreboard graphic stays as it is.
  void CleanupActiveAnim() override;
  /// The overlay palette manager's `chosenSkinColor` (home: the first figures' manager).
  void SetOverlaySkinColor(HomeAway manager, SkinColor skin) override;

  /// The report shown for `condition`: clear skies by wind, rain and snow as overcast by
  /// wind; clearCalm and any value outside 1..8 give clearCalm.
  GameObject* WeatherAnimFor(WeatherCondition condition) const;
  /// r = a draw of 0..100; at or below easterEggProbabilityPercentage the eggs of `o` show
  /// (when it has an AnimationPMHandler) and the bonus rises, also without a handler.
  void EasterEggDraw(GameObject& o);

 private:
  struct ScenePalettes {
    const PaletteTexture* first;
    const PaletteTexture* second;
  };
  static ScenePalettes IntroPalettes(const Team* home, const Team* away);
  /// Hides the ribbon (or the scoreboard graphic); false when there is no scene.
  bool Begin(GameObject* scene, bool hideScoreboard);
  void ApplyPalettes(GameObject& scene, const PaletteTexture* first, const PaletteTexture* second);
  void Activate(GameObject& scene);
  /// The showing steps up to the shake; nothing without a scene.
  void Play(GameObject* scene, const ScenePalettes* colours = nullptr, bool shake = false, bool hideScoreboard = false);
  /// Play, then the easter-egg draw on the scene.
  void PlayWithEgg(GameObject* scene, const ScenePalettes* colours = nullptr, bool shake = false, bool hideScoreboard = false);
};

}  // namespace kx
