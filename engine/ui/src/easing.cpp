/*
 * Maps progress onto an easing curve, clamping it first so that callers may overshoot either end.
 */
#include "engine/ui/easing.h"

#include <algorithm>

namespace kx {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InOutQuart: {
      // The two halves mirror each other: 0.25 gives 0.03125 and 0.75 gives 0.96875.
      if (t < 0.5f) return 8.f * t * t * t * t;
      const float u = -2.f * t + 2.f;
      return 1.f - u * u * u * u / 2.f;
    }
  }
  return t;
}

}  // namespace kx
