#pragma once
// Layout groups: place the active child nodes of their node in a column, a row or a grid,
// from the top-left corner. Inactive children take no room.
#include "engine/ui/rect_transform.h"

namespace kx::ui {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0;  ///< canvas units between children
  /// Children fill the node across the layout direction (the column's width, the row's
  /// height); otherwise they keep their own size there.
  bool controlChildCrossSize = false;
  /// The node grows or shrinks along the layout direction to hold every child (a scroll
  /// list's content).
  bool fitContent = false;

  /// Places the children inside `rect` (the node's own pivot-relative rect).
  virtual void Arrange(const Rect& rect) = 0;
  /// With fitContent: sets the node's size along the layout direction from its children.
  virtual void FitSize() = 0;

 protected:
  std::vector<RectTransform*> ActiveChildren() const;
};

/// Top to bottom.
class VerticalLayoutGroup : public LayoutGroup {
 public:
  void Arrange(const Rect& rect) override;
  void FitSize() override;
};

/// Left to right.
class HorizontalLayoutGroup : public LayoutGroup {
 public:
  void Arrange(const Rect& rect) override;
  void FitSize() override;
};

/// Rows of equal cells, left to right then top to bottom; as many columns as fit.
class GridLayoutGroup : public LayoutGroup {
 public:
  Vec2 cellSize{100, 100};
  float rowSpacing = 0;  ///< between rows; `spacing` is between columns
  void Arrange(const Rect& rect) override;
  void FitSize() override;
  /// Columns that fit in a node of that width (at least 1).
  int Columns(float width) const;
};

}  // namespace kx::ui
