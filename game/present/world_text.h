#pragma once
// Interface texts pinned to points of the field (the names painted in the end zones). The
// texts are plain canvas texts, placed each frame after the cameras have moved, so the field
// art stays one picture and a name costs one text.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/graphics.h"

namespace kx {

/// A component whose Follow runs every frame after the camera rigs moved the main camera and
/// before drawing: display pieces kept over points of the field.
class CameraFollower : public Component {
 public:
  virtual void Follow() = 0;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  HookId hook_ = 0;
};

class WorldPinnedTexts : public CameraFollower {
 public:
  struct Pin {
    Handle<ui::Text> text;
    Vec2 world;  ///< field units
  };
  std::vector<Pin> pins;
  /// The canvas' reference size, canvas units.
  Vec2 canvasSize{1920, 1080};
  /// Places every text over its point as the main camera shows it, the canvas anchored at its
  /// bottom-left; a text wholly off the screen is hidden. Nothing without a main camera.
  void Follow() override;
};

}  // namespace kx
