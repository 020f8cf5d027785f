/*
 * Reads the shell's settings asset and holds its numbers within usable limits. Registration
 * supplies a callback that tests constrained fields straight after reading them, with one helper
 * for the option ranges. A range can then pull a value onto its own grid through Snap.
 */
#include "game/shell/shell_settings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/assets/asset_database.h"

namespace kx {

float OptionRange::Snap(float v) const {
  // std::clamp cannot order a NaN, so non-finite input becomes min first.
  if (!std::isfinite(v)) v = min;
  v = std::clamp(v, min, max);
  // Steps count from min, and max is applied again because rounding can overshoot: with min 0, max
  // 10 and step 4, a v of 10 gives 2.5 steps, rounded to 3, so 12 comes back to 10. A step of 0
  // leaves the value continuous.
  if (step > 0) v = std::min(max, min + std::round((v - min) / step) * step);
  return v;
}

namespace {
void ReadRange(AssetReader& r, const char* key, OptionRange& out) {
  std::array<float, 3> v{out.min, out.max, out.step};
  if (!r.Field(key, v)) return;
  // The comparisons are negated so that a NaN fails them too.
  if (!(v[0] <= v[1]) || !(v[2] >= 0)) r.Fail(key, "must be [min, max, step] with min <= max and step >= 0");
  out = {v[0], v[1], v[2]};
}
}  // namespace

void RegisterShellSettingsType(AssetDatabase& db) {
  db.Register<ShellSettings>("ShellSettings", [](AssetReader& r, ShellSettings& s) {
    r.Field("gameSceneIndex", s.gameSceneIndex);
    if (s.gameSceneIndex < 2) r.Fail("gameSceneIndex", "must be the main menu's build index (2 or above)");
    r.Field("appVersion", s.appVersion);
    r.Field("storeURL", s.storeURL);
    r.Field("otherStoreURL", s.otherStoreURL);
    r.Field("communityURL", s.communityURL);
    r.Field("loadingMessage", s.loadingMessage);
    r.Field("minLoadTime", s.minLoadTime);
    if (!(s.minLoadTime >= 0)) r.Fail("minLoadTime", "must be seconds >= 0");
    r.Field("realLoadPortion", s.realLoadPortion);
    if (!(s.realLoadPortion >= 0 && s.realLoadPortion <= 1)) r.Fail("realLoadPortion", "must be between 0 and 1");
    r.Field("dotsSpeed", s.dotsSpeed);
    if (!(s.dotsSpeed > 0)) r.Fail("dotsSpeed", "must be seconds above 0");
    r.Field("guestWarningText", s.guestWarningText);
    r.Field("updateText", s.updateText);
    r.Field("notAvailableText", s.notAvailableText);
    r.Field("newUserText", s.newUserText);
    r.Field("welcomeText", s.welcomeText);
    r.Field("volumeSliderMin", s.volumeSliderMin);
    if (!(s.volumeSliderMin > 0 && s.volumeSliderMin < 1)) r.Fail("volumeSliderMin", "must be above 0 and below 1");
    ReadRange(r, "quarterLength", s.quarterLength);
    ReadRange(r, "playClockTime", s.playClockTime);
    ReadRange(r, "endOfQuarterDelay", s.endOfQuarterDelay);
    ReadRange(r, "presnapDelay", s.presnapDelay);
    ReadRange(r, "windSpeed", s.windSpeed);
  });
}

}  // namespace kx
