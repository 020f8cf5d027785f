#pragma once
// Draws one sprite at its object's position, scale and flips, ordered by sorting order.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"

namespace kx {

class SpriteRenderer : public Component {
 public:
  SpriteRenderer();

  SpritePtr sprite;
  Color color = Color::White();  ///< tint and alpha
  bool flipX = false;            ///< mirrors around the pivot
  bool flipY = false;
  int sortingOrder = 0;  ///< higher draws later (in front); ties by creation order

  /// Makes `m` the renderer's material (shared; null: the default sprite material).
  void SetMaterial(MaterialPtr m);
  /// The material as set (may be shared with other renderers; null when none was set).
  const MaterialPtr& sharedMaterial() const { return material_; }
  /// The renderer's own copy of its material: made (cloned from the shared one, or a new
  /// default sprite material) the first time it is asked for after SetMaterial.
  Material& material();
  /// True when material() made the current material for this renderer alone.
  bool HasOwnMaterial() const { return own_material_; }

  /// Seen by the main camera in the last drawn frame.
  bool isVisible() const { return visible_; }
  /// Calls `fn(true)` when the sprite comes into view and `fn(false)` when it leaves (checked
  /// after each drawn frame), while `owner` lives.
  void AddVisibilityListener(Handle<Object> owner, std::function<void(bool)> fn);

  /// Corners of the sprite in world units (x0 > x1 when mirrored); false without a sprite.
  bool WorldRect(float& x0, float& y0, float& x1, float& y1) const;
  std::uint64_t creationOrder() const { return order_; }

  /// Renderer's bookkeeping after a frame (called by the renderer).
  void SetVisible(bool visible);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Listener {
    Handle<Object> owner;
    std::function<void(bool)> fn;
  };
  MaterialPtr material_;
  bool own_material_ = false;
  bool visible_ = false;
  std::vector<Listener> listeners_;
  std::uint64_t order_;
};

}  // namespace kx
