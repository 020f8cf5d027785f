#pragma once
// Sprite animation clips authored as data: frames cut from a PNG sheet, a rate and a loop flag.
//
//   {"type": "SpriteClip", "name": "runner_run",
//    "sheet": "sprites/runner.png", "cell": [32, 48], "frames": [0, 1, 2, 3],
//    "fps": 12, "loop": true, "pivot": [0.5, 0], "pixelsPerUnit": 32}
//
// Cells are numbered in reading order from the sheet's top-left corner.
#include <string>
#include <vector>

#include "engine/anim/anim_assets.h"
#include "engine/assets/asset.h"
#include "engine/render/sprite.h"

namespace kx {

class AssetDatabase;

class SpriteClip : public Asset {
 public:
  std::string sheetPath;  ///< relative to the data root
  int cellWidth = 0;      ///< texels
  int cellHeight = 0;
  std::vector<int> frames;  ///< cell numbers in play order
  float fps = 12.f;         ///< frames per second, > 0
  bool loop = true;
  float pivotX = 0.5f, pivotY = 0.5f;
  float pixelsPerUnit = 100.f;
  std::vector<SpritePtr> sprites;  ///< one per frame, built at load

  /// Seconds one pass through the frames takes.
  float Length() const { return fps > 0 && !frames.empty() ? static_cast<float>(frames.size()) / fps : 0.f; }
  /// Frame shown `seconds` after the clip started (wraps when looping, else holds the last).
  int FrameIndexAt(float seconds) const;
  SpritePtr SpriteAt(float seconds) const;

  /// Cuts the frames from a sheet texture; false with `error` when a cell is outside it.
  bool BuildSprites(const TexturePtr& sheet, std::string* error);
};

}  // namespace kx
