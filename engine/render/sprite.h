#pragma once
// Sprites: a rectangle of a texture with a pivot and a pixels-per-unit scale.
#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace kx {

/// Texels of a texture; origin at its bottom-left texel.
struct TexelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const TexelRect&, const TexelRect&) = default;
};

struct SpriteDef {
  TexturePtr texture;
  TexelRect rect;               ///< texels; clipped to the texture
  float pivotX = 0.5f;          ///< 0 = left edge, 1 = right edge of the rect
  float pivotY = 0.5f;          ///< 0 = bottom edge, 1 = top edge
  float pixelsPerUnit = 100.f;  ///< texels per world unit, > 0
  std::string name;
};

class Sprite {
 public:
  explicit Sprite(SpriteDef def);
  static std::shared_ptr<const Sprite> Create(SpriteDef def) { return std::make_shared<const Sprite>(std::move(def)); }
  /// A sprite covering a whole texture, pivot at the centre.
  static std::shared_ptr<const Sprite> FromTexture(TexturePtr texture, float pixelsPerUnit = 100.f);

  const TexturePtr& GetTexture() const { return def_.texture; }
  const TexelRect& Rect() const { return def_.rect; }
  float PivotX() const { return def_.pivotX; }
  float PivotY() const { return def_.pivotY; }
  float PixelsPerUnit() const { return def_.pixelsPerUnit; }
  const std::string& Name() const { return def_.name; }
  /// Size in world units.
  float WorldWidth() const { return static_cast<float>(def_.rect.width) / def_.pixelsPerUnit; }
  float WorldHeight() const { return static_cast<float>(def_.rect.height) / def_.pixelsPerUnit; }

 private:
  SpriteDef def_;
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace kx
