#pragma once
// Palette effects: components that animate a palette manager's renderers by editing the
// entries of its normal look-up texture (`storedLut`) in place, through its colour positions.
// Renderers bound to the dark-skin texture keep their colours, and a rebuild of the manager
// (a new storedLut) discards what the effects did so far. Scenes place and configure them.
//
// An entry whose position has no cell in the effect's palette (a palette shorter than the
// manager's base palette) is left as it is; the shortfall is reported once per palette.
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/texture.h"
#include "engine/ui/events.h"
#include "game/palette/palette_manager.h"

namespace kx {

/// Warning of brightness and blend started without a manager.
inline constexpr std::string_view kNoPaletteManagerWarning = "You need to assign a palette manager before you lerp to a new palette";

/// Darkens every entry of the manager once per call.
class PaletteBrightness : public Component {
 public:
  float contrast = 50;  ///< subtracted from each colour channel, in 1/255 steps
  Handle<PaletteManager> paletteManager;
  bool onStart = false;  ///< apply once when the component starts

  /// Darkens the manager's entries once (warning, no change, without a manager).
  void SetBrightness();
  /// Each position's texel loses contrast/255 per colour channel, limited to 0.01..0.99,
  /// alpha kept; one upload. A texel shared by two positions is darkened twice.
  void SetBrightnessActual(Texture& targetLUT, const std::vector<ColorPosition>& savedColorPositions) const;

 protected:
  void Start() override;
};

/// Rotates a palette through the manager's entries, one step every `cycleSpeed` seconds.
class PaletteCycling : public Component {
 public:
  bool isCycling = true;
  float cycleSpeed = 0.5f;      ///< seconds between two steps
  TexturePtr targetPalette;     ///< the palette rotated (copied when the component starts)
  TexturePtr instancedPalette;  ///< this component's own rotating copy
  Handle<PaletteManager> paletteManager;
  float t = 0;  ///< seconds left until the next step

  /// One step: the copy's cells move down by one (the first goes last), are uploaded, and
  /// new cell i is written to entry i of `targetLUT`; one upload of `targetLUT`.
  void CycleColors(Texture& targetLUT, const std::vector<ColorPosition>& savedColorPositions);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool reportedMissing_ = false;
  bool reportedShort_ = false;
};

/// Blends the manager's entries towards another palette over `lerpSpeed` seconds.
class PaletteLerper : public Component {
 public:
  TexturePtr targetPalette;  ///< cell i is the goal of entry i
  float lerpSpeed = 0.5f;    ///< seconds the blend takes; 0 or less: at once
  Handle<PaletteManager> paletteManager;
  bool onStart = false;         ///< start a blend when the component starts
  ui::Event<> onFinishLerping;  ///< raised one frame after a blend reached its goal

  /// Starts a blend of the manager's entries (warning, nothing started, without a manager).
  void LerpPalette();
  /// The routine of one blend on `targetLUT` (kept alive by the caller for the routine's life).
  Routine LerpPalettesRoutine(TexturePtr targetLUT, std::vector<ColorPosition> savedColorPositions);

 protected:
  void Start() override;
};

}  // namespace kx
