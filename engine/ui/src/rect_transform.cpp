/*
 * Computes where interface nodes lie. Canvas::UpdateLayout derives a scale and a canvas size from
 * the screen, then walks the tree from parents to children, and RectTransform::Layout stores each
 * node's rect and its mapping to the canvas. CanvasRect reads those stored values, so changed
 * anchors or sizes show only after the next layout.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/ui/layout.h"

namespace kx::ui {

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt) {
  // With both anchors on one point the parent's size drops out, and sizeDelta is the node's actual
  // size.
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  pivot = pivotAt;
}

Rect RectTransform::CanvasRect() const {
  const Vec2 a = toCanvas_.Apply({rect_.x, rect_.y});
  const Vec2 b = toCanvas_.Apply({rect_.xMax(), rect_.yMax()});
  // Sorting the corners keeps width and height from going negative when a scale on the way up
  // mirrors the node.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void RectTransform::Layout(const Rect& parentRect, const ScaleOffset& parentToCanvas) {
  // In a parent 400 wide, anchors 0 and 1 with a sizeDelta of -20 give a width of 380.
  const Vec2 size{parentRect.width * (anchorMax.x - anchorMin.x) + sizeDelta.x,
                  parentRect.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  const Vec2 anchorPoint{parentRect.x + parentRect.width * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
                         parentRect.y + parentRect.height * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
  const Vec2 pivotAt = anchorPoint + anchoredPosition;
  // The rect is stored around the pivot, so 380 with a centred pivot runs from -190 to 190 and
  // localScale grows it about that point.
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  const Vec3 s = transform().localScale;
  toCanvas_ = parentToCanvas * ScaleOffset{s.x, s.y, pivotAt.x, pivotAt.y};
}

float Canvas::ScaleFactor(float screenWidth, float screenHeight) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
  // The smaller ratio lets the whole reference area fit. A 1920x1080 reference on a 960x1080
  // screen gives 0.5 and a canvas of 1920x2160.
  return std::min(screenWidth / referenceResolution.x, screenHeight / referenceResolution.y);
}

namespace {

void LayoutChildren(GameObject& node, const Rect& rect, const ScaleOffset& toCanvas) {
  // Arrange writes the anchors and positions that the children's Layout reads, so it has to run
  // before the loop.
  if (auto* group = node.GetComponent<LayoutGroup>(); group && group->enabled()) group->Arrange(rect);
  for (Transform* child : node.transform().children()) {
    GameObject& c = child->gameObject();
    if (c.destroyed() || !c.activeSelf()) continue;
    RectTransform* rt = c.GetComponent<RectTransform>();
    // A child without a RectTransform ends the walk here; nodes below it are not laid out either.
    if (!rt) continue;
    // The group's own size must be settled before Layout turns it into a rect.
    if (auto* group = c.GetComponent<LayoutGroup>(); group && group->enabled()) group->FitSize();
    rt->Layout(rect, toCanvas);
    LayoutChildren(c, rt->rect(), rt->toCanvas());
  }
}

}  // namespace

void Canvas::UpdateLayout(float screenWidth, float screenHeight) {
  scale_ = ScaleFactor(screenWidth, screenHeight);
  size_ = {screenWidth / scale_, screenHeight / scale_};
  const Rect root{0, 0, size_.x, size_.y};
  // The canvas's own node always covers the whole screen.
  if (auto* rt = gameObject()->GetComponent<RectTransform>()) {
    rt->Stretch();
    rt->pivot = {0, 0};
    rt->Layout(root, ScaleOffset{});
  }
  // Children start from a fresh ScaleOffset and not from the canvas node's mapping, so that node's
  // localScale does not reach them.
  LayoutChildren(*gameObject(), root, ScaleOffset{});
}

Vec2 Canvas::ScreenToCanvas(float x, float y, float screenHeight) const {
  // Screen y counts down from the top and canvas y up from the bottom: with height 1000 and scale
  // 2, y = 200 becomes 400.
  return {x / scale_, (screenHeight - y) / scale_};
}

}  // namespace kx::ui
