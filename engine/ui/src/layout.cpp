/*
 * Arranges the children of layout groups in columns, rows or grids by writing their anchors,
 * positions and sizes; RectTransform::Layout later turns these into rects. The layout walk calls a
 * group's FitSize before its own rect is computed and Arrange afterwards, with that rect. Both
 * work from ActiveChildren, so the fitted size and the arrangement count the same nodes.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace kx::ui {

std::vector<RectTransform*> LayoutGroup::ActiveChildren() const {
  std::vector<RectTransform*> out;
  for (Transform* child : gameObject()->transform().children()) {
    GameObject& c = child->gameObject();
    // Inactive children are skipped entirely, so they leave no gap in the line or grid.
    if (c.destroyed() || !c.activeSelf()) continue;
    if (auto* rt = c.GetComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

namespace {
// Pins a child's top-left corner at (x, y) below the parent's top-left corner.
void PinTopLeft(RectTransform& rt, float x, float y) {
  rt.anchorMin = rt.anchorMax = {0, 1};
  // anchoredPosition places the pivot, not the corner, and y grows upwards. A 100x40 child with a
  // centred pivot at (10, 20) gets (60, -40).
  rt.anchoredPosition = {x + rt.pivot.x * rt.sizeDelta.x, -y - (1 - rt.pivot.y) * rt.sizeDelta.y};
}

// One line of children: a column (vertical) or a row.
void ArrangeLine(const LayoutGroup& g, const std::vector<RectTransform*>& children, const Rect& rect, bool vertical) {
  float along = vertical ? g.padding.top : g.padding.left;
  for (RectTransform* rt : children) {
    // The cross size must be set before PinTopLeft, which reads sizeDelta to find the pivot.
    if (g.controlChildCrossSize) {
      if (vertical) rt->sizeDelta.x = rect.width - g.padding.left - g.padding.right;
      else rt->sizeDelta.y = rect.height - g.padding.top - g.padding.bottom;
    }
    if (vertical) PinTopLeft(*rt, g.padding.left, along);
    else PinTopLeft(*rt, along, g.padding.top);
    // With a leading padding of 10, lengths 30 and 40 and spacing 5, the children start at 10 and
    // 45.
    along += (vertical ? rt->sizeDelta.y : rt->sizeDelta.x) + g.spacing;
  }
}

void FitLine(const LayoutGroup& g, RectTransform* self, const std::vector<RectTransform*>& children, bool vertical) {
  if (!g.fitContent || !self) return;
  float length = vertical ? g.padding.top + g.padding.bottom : g.padding.left + g.padding.right;
  for (RectTransform* rt : children) length += vertical ? rt->sizeDelta.y : rt->sizeDelta.x;
  // Gaps lie only between children. The check matters because size() - 1 would wrap round for an
  // empty list.
  if (!children.empty()) length += g.spacing * static_cast<float>(children.size() - 1);
  if (vertical) {
    // Joining the anchors takes the parent's height out of the sum, so sizeDelta is the whole
    // length.
    self->anchorMax.y = self->anchorMin.y;
    self->sizeDelta.y = length;
  } else {
    self->anchorMax.x = self->anchorMin.x;
    self->sizeDelta.x = length;
  }
}
}  // namespace

void VerticalLayoutGroup::Arrange(const Rect& rect) { ArrangeLine(*this, ActiveChildren(), rect, true); }
void VerticalLayoutGroup::FitSize() {
  FitLine(*this, gameObject()->GetComponent<RectTransform>(), ActiveChildren(), true);
}
void HorizontalLayoutGroup::Arrange(const Rect& rect) { ArrangeLine(*this, ActiveChildren(), rect, false); }
void HorizontalLayoutGroup::FitSize() {
  FitLine(*this, gameObject()->GetComponent<RectTransform>(), ActiveChildren(), false);
}

int GridLayoutGroup::Columns(float width) const {
  // One spacing is added because the last column has none after it: width 320 with cells of 100
  // and spacing 10 gives 330 / 110 = 3 columns, where 320 / 110 would give 2.
  const float room = width - padding.left - padding.right + spacing;
  const float cell = cellSize.x + spacing;
  if (cell <= 0) return 1;
  // At least one column, since the callers divide by the result.
  return std::max(1, static_cast<int>(std::floor(room / cell)));
}

void GridLayoutGroup::Arrange(const Rect& rect) {
  const int columns = Columns(rect.width);
  int i = 0;
  for (RectTransform* rt : ActiveChildren()) {
    rt->sizeDelta = cellSize;
    const int col = i % columns, row = i / columns;
    PinTopLeft(*rt, padding.left + static_cast<float>(col) * (cellSize.x + spacing),
               padding.top + static_cast<float>(row) * (cellSize.y + rowSpacing));
    ++i;
  }
}

void GridLayoutGroup::FitSize() {
  if (!fitContent) return;
  auto* self = gameObject()->GetComponent<RectTransform>();
  if (!self) return;
  const int n = static_cast<int>(ActiveChildren().size());
  // Uses the width from the last layout, or sizeDelta.x while that rect has no width.
  const int columns = Columns(self->rect().width > 0 ? self->rect().width : self->sizeDelta.x);
  // Rounds up, so 7 children in 3 columns take 3 rows. No children give 0 rows, and the max below
  // keeps the row gaps from going negative.
  const int rows = (n + columns - 1) / columns;
  self->anchorMax.y = self->anchorMin.y;
  self->sizeDelta.y = padding.top + padding.bottom + static_cast<float>(rows) * cellSize.y +
                      static_cast<float>(std::max(0, rows - 1)) * rowSpacing;
}

}  // namespace kx::ui
