#pragma once
// Particle effects of the effects manager, drawn as small plain or sprite quads after the
// sprites and under the interface: weather falling over the whole screen, reward bursts, and
// power-up trails behind a player. Cheap by design: a few hundred quads, no full-screen pass.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_database.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/render/color.h"
#include "engine/render/texture.h"

namespace kx {

class Canvas;
class FXManager;

/// How an effect emits its particles.
enum class ParticleEmit {
  Fall,   ///< spread over the screen, moving on and wrapping round until stopped (weather)
  Burst,  ///< all at once from `origin`; the effect ends when the last one fades (rewards)
  Trail,  ///< `count` per second at the parent object for `duration` s, then it removes itself
};

/// The look and motion of one effect, as authored data ("ParticleEffect"):
///
///   {"type": "ParticleEffect", "name": "Rain", "emit": "fall", "count": 260,
///    "speed": [900, 1200], "angle": -100, "size": [2, 14], "color": [0.7, 0.8, 1, 0.6]}
class ParticleEffectDef : public Asset {
 public:
  ParticleEmit emit = ParticleEmit::Fall;
  int32_t count = 100;                      ///< particles (Fall, Burst) or particles per second (Trail); 1..2000
  std::array<float, 2> speed{100, 200};     ///< pixels per second, drawn between the two
  float angle = -90.f;                      ///< direction of travel, degrees (0 = right, -90 = down)
  float spread = 0.f;                       ///< full width of the cone of directions, degrees
  float sway = 0.f;                         ///< side-to-side drift, pixels (snow)
  float gravity = 0.f;                      ///< pixels per second squared, pulling down
  std::array<float, 2> size{2, 2};          ///< width and height of a particle, pixels
  Color color = Color::White();             ///< tint (and the colour of plain particles)
  float lifetime = 1.f;                     ///< seconds a Burst or Trail particle lives (fades out over it)
  float duration = 1.f;                     ///< seconds a Trail emits
  std::array<float, 2> origin{0.5f, 0.5f};  ///< Burst: where it starts, 0..1 across the screen
  AssetRef<ImageAsset> sprite;              ///< drawn for each particle when set; plain quads otherwise
};

/// The effects manager's effects as authored data ("FXManagerEffects"), by effect asset name:
/// `gameEffects` (the weather the referee starts by index: 0 rain, 1 snow, 2 heavy rain,
/// 3 heavy snow), the five reward effects and the two power-up effects. Every field is required.
class FXManagerEffects : public Asset {
 public:
  std::vector<AssetRef<ParticleEffectDef>> gameEffects;
  AssetRef<ParticleEffectDef> expRewardFX, creditRewardFX, daimondRewardFX, snowRewardFX, RecJuiceRewardFX;
  AssetRef<ParticleEffectDef> plowTruckSFX, speedBoostSFX;
};

inline constexpr const char* kFXManagerEffectsAsset = "FX Manager Effects";

/// Registers "ParticleEffect" and "FXManagerEffects" (once).
void RegisterEffectAssets(AssetDatabase& db);

/// Plays one effect while its object is active: particles start afresh each time it is
/// enabled. Draws through the engine's renderer when there is one (nothing headless).
class ParticleEffect : public Component {
 public:
  /// The look; copied, so the component does not depend on the asset staying.
  ParticleEffectDef def;
  /// The sprite's texture (null: plain quads).
  TexturePtr texture;
  /// Seed of the particles' own draws (the match's random stream is left alone).
  std::uint64_t seed = 7;

  /// Live particles.
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  /// Seconds since it started.
  float Age() const { return age_; }
  /// Draws the particles (the renderer's pass calls it).
  void Draw(Canvas& canvas) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  struct Particle {
    float x = 0, y = 0, vx = 0, vy = 0, age = 0, life = 0, phase = 0;
  };
  void Restart();
  Particle Spawn(float x, float y);
  void Step(float dt);
  void AttachPass();
  void DetachPass();
  bool ScreenOfParent(float& x, float& y) const;

  std::vector<Particle> particles_;
  Random random_{7};
  float age_ = 0, toEmit_ = 0;
  float width_ = 1920, height_ = 1080;
  std::uint64_t pass_ = 0;
};

/// Builds the effects manager on `object` from "FX Manager Effects": each effect an inactive
/// child with its ParticleEffect, its sprite loaded from the data root (one that cannot be
/// read is logged and drawn as plain quads). Null, with `error`, when the asset is missing.
/// When a manager already runs, nothing is built and it is returned.
FXManager* BuildFXManager(GameObject& object, const AssetDatabase& db, std::string* error = nullptr);

}  // namespace kx
