/*
 * Builds sprites whose texel rectangle is forced to lie inside their texture, down to an empty one
 * when there is no texture.
 */
#include "engine/render/sprite.h"

#include <algorithm>

namespace kx {

Sprite::Sprite(SpriteDef def) : def_(std::move(def)) {
  const int tw = def_.texture ? def_.texture->Width() : 0;
  const int th = def_.texture ? def_.texture->Height() : 0;
  TexelRect& r = def_.rect;
  r.x = std::clamp(r.x, 0, tw);
  r.y = std::clamp(r.y, 0, th);
  // The size is limited after the position, which decides the room left: x = 60, width = 10 in a
  // 64 wide texture gives width 4.
  r.width = std::clamp(r.width, 0, tw - r.x);
  r.height = std::clamp(r.height, 0, th - r.y);
  // Written as a negation so that NaN is replaced too, along with zero and negatives.
  if (!(def_.pixelsPerUnit > 0.f)) def_.pixelsPerUnit = 100.f;
}

SpritePtr Sprite::FromTexture(TexturePtr texture, float pixelsPerUnit) {
  SpriteDef def;
  def.rect = {0, 0, texture ? texture->Width() : 0, texture ? texture->Height() : 0};
  def.name = texture ? texture->Name() : std::string();
  def.texture = std::move(texture);
  def.pixelsPerUnit = pixelsPerUnit;
  return Create(std::move(def));
}

}  // namespace kx
