/*
 * Places a sprite in the world and tells listeners when it comes into or leaves view. Enabling
 * registers it with the engine's renderer, which then asks for WorldRect while drawing and calls
 * SetVisible after the frame.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/render/renderer.h"

namespace kx {

namespace {
std::uint64_t g_next_renderer = 0;
}

SpriteRenderer::SpriteRenderer() : order_(++g_next_renderer) {}

void SpriteRenderer::SetMaterial(MaterialPtr m) {
  material_ = std::move(m);
  own_material_ = false;
}

Material& SpriteRenderer::material() {
  // The first call swaps a possibly shared material for a private clone, so edits stay with this
  // renderer; SetMaterial ends that ownership.
  if (!own_material_) {
    material_ = material_ ? material_->Clone() : Material::Create(nullptr);
    own_material_ = true;
  }
  return *material_;
}

void SpriteRenderer::AddVisibilityListener(Handle<Object> owner, std::function<void(bool)> fn) {
  listeners_.push_back({owner, std::move(fn)});
}

void SpriteRenderer::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  std::erase_if(listeners_, [](const Listener& l) { return !l.owner; });
  const auto listeners = listeners_;  // a listener may add or remove others
  // A listener may also destroy this renderer, so the handle is checked before each call and the
  // loop touches only locals.
  Handle<SpriteRenderer> self(this);
  for (const auto& l : listeners) {
    if (!self) return;
    if (l.owner) l.fn(visible);
  }
}

bool SpriteRenderer::WorldRect(float& x0, float& y0, float& x1, float& y1) const {
  if (!sprite || !sprite->GetTexture()) return false;
  const Vec3 p = transform().position();
  Vec3 s = transform().lossyScale();
  if (flipX) s.x = -s.x;
  if (flipY) s.y = -s.y;
  const float w = sprite->WorldWidth(), h = sprite->WorldHeight();
  // With p.x = 10, width 2, pivot 0.25 and scale 1 this spans 9.5 to 11.5; flipped, x0 = 10.5 and
  // x1 = 8.5, mirrored about the pivot.
  x0 = p.x - sprite->PivotX() * w * s.x;
  x1 = p.x + (1.f - sprite->PivotX()) * w * s.x;
  y0 = p.y - sprite->PivotY() * h * s.y;
  y1 = p.y + (1.f - sprite->PivotY()) * h * s.y;
  return true;
}

void SpriteRenderer::OnEnable() { Renderer2D::Of(engine()).Add(this); }
void SpriteRenderer::OnDisable() {
  if (Renderer2D* r = Renderer2D::Find(engine())) r->Remove(this);
  // Set directly, so listeners hear nothing of the disabling.
  visible_ = false;
}

}  // namespace kx
