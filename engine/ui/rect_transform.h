#pragma once
// Rectangle layout of interface nodes. Canvas units are reference pixels (for example a
// 1920 x 1080 reference resolution), origin at the bottom-left corner, y up, the same way up
// as screen pixels and textures.
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace kx::ui {

/// Axis-aligned rectangle.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }
  /// Half-open: [x, xMax) x [y, yMax).
  bool Contains(Vec2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// Scale then offset per axis (interface nodes scale and move, they do not rotate).
struct ScaleOffset {
  float sx = 1, sy = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {sx * p.x + tx, sy * p.y + ty}; }
  /// this after `inner`: p -> this(inner(p)).
  ScaleOffset operator*(const ScaleOffset& inner) const {
    return {sx * inner.sx, sy * inner.sy, sx * inner.tx + tx, sy * inner.ty + ty};
  }
};

/// The layout of one interface node: anchors are fractions of the parent's rect
/// (0,0 bottom-left, 1,1 top-right); the node's size is the anchors' span plus `sizeDelta`;
/// its pivot sits at the anchor point (lerped by the pivot between the anchors) plus
/// `anchoredPosition`. The object's transform scale scales the node about its pivot (-1
/// mirrors). Needs a parent node with a RectTransform or a Canvas at the root.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};   ///< canvas units
  Vec2 sizeDelta{100, 100};  ///< canvas units

  /// Fills the parent: anchors 0..1, no size delta, no offset.
  void Stretch();
  /// Fixed size at a point of the parent (anchors both at `anchor`).
  void Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt = {0.5f, 0.5f});

  /// Rectangle relative to the pivot, canvas units, before scale (from the last layout).
  const Rect& rect() const { return rect_; }
  /// Local (pivot-relative) to canvas coordinates (from the last layout).
  const ScaleOffset& toCanvas() const { return toCanvas_; }
  /// The node's rectangle in canvas units after every scale (normalised: width, height >= 0).
  Rect CanvasRect() const;
  /// Parent rect (layout), for the layout pass.
  void Layout(const Rect& parentRect, const ScaleOffset& parentToCanvas);

 private:
  Rect rect_;
  ScaleOffset toCanvas_;
};

/// Root of an interface tree: fits the reference resolution into the screen and keeps the
/// drawing order among canvases (higher sortOrder on top).
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1920, 1080};
  int sortOrder = 0;

  /// Screen pixels per canvas unit for a screen of that size (the whole reference fits).
  float ScaleFactor(float screenWidth, float screenHeight) const;
  /// Runs the layout of the whole tree for a screen of that size, in pixels.
  void UpdateLayout(float screenWidth, float screenHeight);
  /// Canvas size in canvas units after the last layout.
  Vec2 size() const { return size_; }
  float scale() const { return scale_; }
  /// A screen point (pixels, origin top-left, as input gives them) in canvas units.
  Vec2 ScreenToCanvas(float x, float y, float screenHeight) const;

 private:
  Vec2 size_{1920, 1080};
  float scale_ = 1;
};

}  // namespace kx::ui
