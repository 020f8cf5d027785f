#pragma once
// AnimationPMHandler: the marker on an overlay scene's object that lists the figures the two
// overlay palette managers recolour and the hidden extra figures (easter eggs) of the scene.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"

namespace kx {

class AnimationPMHandler : public Component {
 public:
  std::vector<Handle<SpriteRenderer>> homeSR;  ///< figures coloured as the first team
  std::vector<Handle<SpriteRenderer>> awaySR;  ///< figures coloured as the second team
  std::vector<Handle<GameObject>> easterEggs;  ///< hidden until a successful draw
};

}  // namespace kx
