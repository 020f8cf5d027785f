#pragma once
// Small interface effects: a texture that scrolls, a slider's number label, and the marker
// components the scenes carry without behaviour.
#include "engine/ui/graphics.h"

namespace kx {

/// Scrolls a raw image's texture rectangle; its width and height stay.
class Scroll : public Component {
 public:
  ui::RawImage* _img = nullptr;
  float _x = 0, _y = 0;  ///< texture units per second

 protected:
  void Update() override;
};

/// Shows a slider's value as a whole number on the text of its own object.
class ShowSliderValue : public Component {
 public:
  ui::Text* percentageText = nullptr;  ///< taken from its own object when it starts
  /// Bound to the slider's change: the value rounded to the nearest whole number, halves to
  /// the even neighbour (2.5 shows "2", 3.5 shows "4").
  void textUpdate(float value);

 protected:
  void Start() override { percentageText = gameObject()->GetComponent<ui::Text>(); }
};

/// Round half to even, as the slider label shows it.
long long RoundHalfToEven(double value);

/// Scene markers without fields or behaviour.
class UI_TweenController : public Component {};
class PlayerCanvasSetup : public Component {};

}  // namespace kx
