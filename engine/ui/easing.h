#pragma once
// Easing curves for tweens: each maps progress t in 0..1 to an eased 0..1.

namespace kx {

enum class Ease { Linear, InOutQuart };

/// Eased progress; t is clamped to 0..1 first.
float Evaluate(Ease ease, float t);

}  // namespace kx
