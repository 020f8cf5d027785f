/*
 * Builds node trees, runs a layout pass and compares the resulting canvas rectangles with values
 * worked out by hand. Changes to anchors, sizes, active state or screen size are read back after
 * UpdateLayout. The last test covers building nodes from templates and the different ways to look
 * them up by name or path.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/layout.h"
#include "fixture.h"

namespace kx::ui {
namespace {

using testing::UiFixture;

void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
  EXPECT_FLOAT_EQ(r.x, x) << what;
  EXPECT_FLOAT_EQ(r.y, y) << what;
  EXPECT_FLOAT_EQ(r.width, w) << what;
  EXPECT_FLOAT_EQ(r.height, h) << what;
}

TEST(UiLayout, AnchorsPivotsAndScale) {
  UiFixture f;
  RectTransform* panel = CreateNode(f.root(), "Panel");
  panel->anchorMin = {0.25f, 0.5f};
  panel->anchorMax = {0.75f, 1.0f};
  panel->sizeDelta = {-20, 0};  // 20 narrower than its anchors
  RectTransform* corner = CreateNode(panel->gameObject(), "Corner");
  corner->Place({1, 1}, {-10, -10}, {50, 40}, {1, 1});  // top-right, 10 in
  RectTransform* mirrored = CreateNode(panel->gameObject(), "Mirrored");
  mirrored->Place({0, 0}, {100, 100}, {60, 20}, {0, 0});
  mirrored->transform().localScale = {-1, 2, 1};

  f.ui.UpdateLayout();
  // The anchors span x 480..1440 and y 540..1080. Taking 20 off the width around the centred pivot
  // leaves x 490..1430, so the width is 940.
  ExpectRect(panel->CanvasRect(), 490, 540, 940, 540, "panel");
  ExpectRect(corner->CanvasRect(), 490 + 940 - 10 - 50, 1080 - 10 - 40, 50, 40, "corner");
  // The pivot sits at (490 + 100, 540 + 100). A scale of -1 lays the 60 units out to its left,
  // from 530 to 590, and a scale of 2 makes the height 40.
  ExpectRect(mirrored->CanvasRect(), 590 - 60, 640, 60, 40, "mirrored about its pivot");

  // A smaller screen scales the whole reference resolution down.
  f.input.SetScreenSize(1280, 720);
  f.ui.UpdateLayout();
  EXPECT_FLOAT_EQ(f.canvas->scale(), 1280.f / 1920.f);
  ExpectRect(panel->CanvasRect(), 490, 540, 940, 540, "canvas units do not change");
  // The scale is 2/3, so the canvas centre (960, 540) lands on the screen centre (640, 360).
  const Vec2 s = f.ui.CanvasToScreen(*f.canvas, {960, 540});
  EXPECT_FLOAT_EQ(s.x, 640);
  EXPECT_FLOAT_EQ(s.y, 360);
}

TEST(UiLayout, GroupsPlaceActiveChildrenAndFitTheirContent) {
  UiFixture f;
  RectTransform* list = CreateNode(f.root(), "List");
  list->anchorMin = {0, 1};
  list->anchorMax = {0, 1};
  list->pivot = {0, 1};
  list->sizeDelta = {300, 10};
  auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->padding = {5, 5, 10, 10};
  group->spacing = 4;
  group->controlChildCrossSize = true;
  // Fitting replaces the authored height of 10 with the height of the content, and the top pivot
  // makes the list grow downwards. Rows get 300 - 5 - 5 = 290 as their width, whatever their own
  // size says.
  group->fitContent = true;
  RectTransform* rows[3];
  for (int i = 0; i < 3; ++i) {
    rows[i] = CreateNode(list->gameObject(), "Row" + std::to_string(i));
    rows[i]->sizeDelta = {10, 50};
  }
  rows[1]->gameObject()->SetActive(false);
  f.ui.UpdateLayout();
  ExpectRect(list->CanvasRect(), 0, 1080 - 124, 300, 124, "10 + 50 + 4 + 50 + 10");
  ExpectRect(rows[0]->CanvasRect(), 5, 1080 - 60, 290, 50, "first row");
  ExpectRect(rows[2]->CanvasRect(), 5, 1080 - 114, 290, 50, "hidden row takes no room");

  RectTransform* grid = CreateNode(f.root(), "Grid");
  grid->Place({0, 0}, {0, 0}, {250, 100}, {0, 0});
  auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 30};
  g->spacing = 10;
  g->rowSpacing = 5;
  // Two columns need 100 + 10 + 100 = 210 and fit into 250, while three would need 320. A width
  // below one cell still gives one column.
  EXPECT_EQ(g->Columns(250), 2);
  EXPECT_EQ(g->Columns(50), 1);
  RectTransform* cells[3];
  for (int i = 0; i < 3; ++i) cells[i] = CreateNode(grid->gameObject(), "Cell" + std::to_string(i));
  f.ui.UpdateLayout();
  // Cells fill from the top left: the first row has its bottom at 100 - 30 = 70, and the second at
  // 70 - 5 - 30 = 35.
  ExpectRect(cells[1]->CanvasRect(), 110, 70, 100, 30, "second column");
  ExpectRect(cells[2]->CanvasRect(), 0, 35, 100, 30, "second row");
}

TEST(UiLayout, TemplatesAndFindingChildren) {
  UiFixture f;
  Template row{"Row", [](GameObject& root) {
                 AddNode<Text>(&root, "Title")->text = "title";
                 RectTransform* icon = CreateNode(&root, "Icon");
                 CreateNode(icon->gameObject(), "Checkmark")->gameObject()->SetActive(false);
               }};
  GameObject* a = Instantiate(row, f.root());
  GameObject* b = Instantiate(row, f.root());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->name(), "Row");
  EXPECT_EQ(a->transform().parent(), &f.root()->transform());
  // A bare name is searched for at any depth, whereas a name with slashes is followed step by
  // step; both must reach the same node.
  EXPECT_EQ(FindChild(a, "Checkmark"), FindChild(a, "Icon/Checkmark")) << "inactive children are found";
  EXPECT_NE(FindChild(a, "Checkmark"), FindChild(b, "Checkmark")) << "each copy has its own children";
  EXPECT_EQ(FindChild<Text>(b, "Title")->text, "title");
  EXPECT_EQ(FindChild(a, "Title/Nope"), nullptr);
  EXPECT_EQ(FindByPath(f.root(), "Checkmark"), nullptr) << "paths name direct children";
  EXPECT_EQ(f.driver.Find("Canvas/Row/Icon/Checkmark"), FindChild(a, "Checkmark"));
  // Both copies are named "Row", so the index picks among siblings of the same name, counted from
  // 0. Without an index the first one is taken.
  EXPECT_EQ(f.driver.Find("Canvas/Row[1]/Icon/Checkmark"), FindChild(b, "Checkmark")) << "copies by index";
  EXPECT_EQ(f.driver.Find("Canvas/Row[0]"), a);
  EXPECT_EQ(f.driver.Find("Canvas/Row[2]"), nullptr);
  EXPECT_EQ(f.driver.Find("Canvas/Row[x]"), nullptr) << "not an index: a name that does not exist";

  LogCapture log;
  EXPECT_EQ(Instantiate(Template{"Empty", {}}, f.root()), nullptr);
  EXPECT_TRUE(log.Contains("'Empty' has no builder"));
  EXPECT_EQ(Instantiate(row, nullptr), nullptr);
}

}  // namespace
}  // namespace kx::ui
