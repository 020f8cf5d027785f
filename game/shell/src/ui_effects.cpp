#include "game/shell/ui_effects.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"

namespace kx {

void Scroll::Update() {
  if (!_img) return;
  const float dt = engine().time().deltaTime;
  // The texture repeats, so whole turns change nothing; dropping them keeps the offsets small
  // and precise however long the scroll runs.
  _img->uvRect.x = std::fmod(_img->uvRect.x + _x * dt, 1.f);
  _img->uvRect.y = std::fmod(_img->uvRect.y + _y * dt, 1.f);
}

long long RoundHalfToEven(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  double r = floor;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0)) r = floor + 1;
  return static_cast<long long>(r);
}

void ShowSliderValue::textUpdate(float value) {
  if (!percentageText || !std::isfinite(value)) return;
  percentageText->text = std::to_string(RoundHalfToEven(value));
}

}  // namespace kx
