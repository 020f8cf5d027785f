#pragma once
// A play's diagram drawn from the play itself: every position at its formation spot and the
// path its first in-play state sends it along (routes, zone drops, the quarterback's drop),
// blockers with a short stub toward the line, rushers with an arrow across it. Offence is
// drawn attacking +x (to the right).
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "game/core/content.h"

namespace kx {

/// One position's mark and path, field yards from the line in the side's own frame (x toward
/// the goal that side attacks).
struct DiagramMark {
  Position position = Position::LT;
  bool offense = true;
  Vec2 spot;
  /// The points the player passes, starting at `spot`; a single point: he holds.
  std::vector<Vec2> path;
};

/// The marks of `play` (its formation spots; positions without a spot are left out).
std::vector<DiagramMark> DiagramMarks(const Play& play);

/// The diagram as a picture of `size` x `size` texels.
TexturePtr DrawPlayDiagram(const Play& play, int size = 96);

}  // namespace kx
