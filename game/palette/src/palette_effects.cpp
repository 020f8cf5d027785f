/*
 * Three effects recolour sprites by rewriting look-up texels at (position.x, position.z) and then
 * calling Apply on the texture. Darkening is a single pass, cycling steps from a countdown in
 * Update, and blending runs as a routine across frames. Each needs the manager's storedLut to
 * exist already, otherwise it logs a warning and changes nothing. They read or overwrite the same
 * texels, so effects sharing a manager act on each other's results.
 */
#include "game/palette/palette_effects.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "palette_support.h"

namespace kx {

// ---- brightness ------------------------------------------------------------------------

void PaletteBrightness::Start() {
  if (onStart) SetBrightness();
}

void PaletteBrightness::SetBrightness() {
  PaletteManager* manager = paletteManager.Get();
  if (!manager) {
    LogWarning(kNoPaletteManagerWarning);
    return;
  }
  if (!manager->storedLut) {
    LogWarning("KX: palette manager '" + manager->gameObject()->name() + "' has no look-up texture to darken yet");
    return;
  }
  SetBrightnessActual(*manager->storedLut, manager->colorPositions);
}

void PaletteBrightness::SetBrightnessActual(Texture& targetLUT, const std::vector<ColorPosition>& savedColorPositions) const {
  const float d = contrast / 255.f;
  const auto limit = [](float v) { return std::clamp(v, 0.01f, 0.99f); };
  // Works from the current texel, so repeated calls add up. With contrast 50, d is about 0.196: a
  // channel at 0.5 becomes about 0.304, and one at 0.1 stops at 0.01.
  for (const ColorPosition& p : savedColorPositions) {
    const Color c = targetLUT.GetPixel(p.x, p.z);
    targetLUT.SetPixel(p.x, p.z, {limit(c.r - d), limit(c.g - d), limit(c.b - d), c.a});
  }
  targetLUT.Apply();
}

// ---- cycling ---------------------------------------------------------------------------

void PaletteCycling::Start() {
  // Rotation rewrites the palette's cells, so it needs a copy to leave targetPalette unchanged.
  if (targetPalette) instancedPalette = targetPalette->Clone();
}

void PaletteCycling::Update() {
  if (!isCycling || !instancedPalette) return;
  if (t > 0) {
    t -= engine().time().deltaTime;
    return;
  }
  // Rearmed before the manager check, so a missing manager is looked up again once per countdown
  // rather than every frame.
  t = cycleSpeed;
  PaletteManager* manager = paletteManager.Get();
  if (!manager || !manager->storedLut) {
    if (!reportedMissing_)
      LogWarning("KX: palette cycling on '" + gameObject()->name() + "' has no palette manager with a look-up texture");
    reportedMissing_ = true;
    return;
  }
  CycleColors(*manager->storedLut, manager->colorPositions);
}

void PaletteCycling::CycleColors(Texture& targetLUT, const std::vector<ColorPosition>& savedColorPositions) {
  if (!instancedPalette) return;
  std::vector<Color32> cells(instancedPalette->Pixels32().begin(), instancedPalette->Pixels32().end());
  // Cells A B C become B C A, so entry 0 now shows B. The guard matters because begin() + 1 is
  // invalid on an empty vector.
  if (!cells.empty()) std::rotate(cells.begin(), cells.begin() + 1, cells.end());
  instancedPalette->SetPixels32(cells);
  instancedPalette->Apply();
  if (!reportedShort_)
    reportedShort_ = palette_detail::ReportShortPalette("palette cycling", *instancedPalette, savedColorPositions.size());
  const std::size_t n = std::min(cells.size(), savedColorPositions.size());
  for (std::size_t i = 0; i < n; ++i)
    targetLUT.SetPixel32(savedColorPositions[i].x, savedColorPositions[i].z, cells[i]);
  targetLUT.Apply();
}

// ---- blend -----------------------------------------------------------------------------

void PaletteLerper::Start() {
  if (onStart) LerpPalette();
}

void PaletteLerper::LerpPalette() {
  PaletteManager* manager = paletteManager.Get();
  if (!manager) {
    LogWarning(kNoPaletteManagerWarning);
    return;
  }
  if (!manager->storedLut || !targetPalette) {
    LogWarning("KX: palette blend on '" + gameObject()->name() + "' needs a built palette manager and a target palette");
    return;
  }
  // The routine receives this texture and these positions; if the manager builds a new storedLut
  // mid-blend, the routine keeps writing to the old one.
  routines().Start("LerpPalettesRoutine", &PaletteLerper::LerpPalettesRoutine, this, manager->storedLut, manager->colorPositions);
}

Routine PaletteLerper::LerpPalettesRoutine(TexturePtr targetLUT, std::vector<ColorPosition> savedColorPositions) {
  float s = 0;
  const std::vector<Color> goal = targetPalette ? targetPalette->GetPixels() : std::vector<Color>{};
  if (targetPalette) palette_detail::ReportShortPalette("palette blend", *targetPalette, savedColorPositions.size());
  const std::size_t n = std::min(goal.size(), savedColorPositions.size());
  for (;;) {
    if (s >= 1) {
      onFinishLerping.Invoke();
      co_return;
    }
    s = lerpSpeed <= 0 ? 1.f : s + engine().time().deltaTime / lerpSpeed;
    const float k = std::clamp(s, 0.f, 1.f);
    // Each frame blends from the texel's present colour, so the change eases out. From 0 to 1 with
    // s rising by 0.25, the values are 0.25, 0.625, 0.906 and 1.
    for (std::size_t i = 0; i < n; ++i) {
      const ColorPosition& p = savedColorPositions[i];
      const Color c = targetLUT->GetPixel(p.x, p.z);
      const Color g = goal[i];
      targetLUT->SetPixel(p.x, p.z,
                          {c.r + (g.r - c.r) * k, c.g + (g.g - c.g) * k, c.b + (g.b - c.b) * k, c.a + (g.a - c.a) * k});
    }
    targetLUT->Apply();
    co_await NextFrame();
  }
}

}  // namespace kx
