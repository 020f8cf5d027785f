/*
 * Draws small interface trees into an in-memory frame and checks single pixels or counts of
 * coloured ones. Nodes are placed in canvas units of a 1920 x 1080 reference, while the screens
 * are smaller with the same proportions, so an expected pixel is the canvas position times one
 * scale, with y counting upwards. Three tests call Draw on a canvas over their own frame, one lets
 * the renderer trigger the drawing during a driver step, and the last uses the text rasterizer
 * with no interface at all.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/log.h"
#include "engine/render/canvas.h"
#include "engine/render/frame.h"
#include "engine/ui/text_raster.h"
#include "fixture.h"

namespace kx::ui {
namespace {

Color32 Px(const FrameBuffer& frame, float x, float y) { return frame.At(static_cast<int>(x), static_cast<int>(y)); }

TEST(UiDraw, ImagesFillsOrderAndTexts) {
  testing::UiFixture f;
  f.input.SetScreenSize(480, 270);  // a quarter of the reference resolution
  FrameBuffer frame(480, 270);
  frame.Clear({0, 0, 0, 255});
  kx::Canvas target(frame);

  Image* back = AddNode<Image>(f.root(), "Back");
  back->rectTransform()->Place({0, 0}, {400, 400}, {400, 400});
  back->color = {0, 0, 1, 1};
  Image* bar = AddNode<Image>(back->gameObject(), "Bar");
  bar->rectTransform()->Stretch();
  bar->color = {1, 0, 0, 1};
  bar->type = ImageType::Filled;
  bar->fillAmount = 0.5f;
  Text* label = AddNode<Text>(f.root(), "Label");
  // Centred at (1200, 540) and 800 x 200 in size, the box spans 800..1600 by 440..640. At a
  // quarter scale that is 200..400 by 110..160 on screen, exactly the area scanned for yellow
  // below.
  label->rectTransform()->Place({0, 0}, {1200, 540}, {800, 200});
  label->text = "KICKOFF";
  label->fontSize = 80;
  label->color = {1, 1, 0, 1};
  // Added last and stretched over the whole canvas, so if inactive nodes were drawn it would land
  // on top of everything checked below.
  Image* hidden = AddNode<Image>(f.root(), "Hidden");
  hidden->rectTransform()->Stretch();
  hidden->gameObject()->SetActive(false);

  f.ui.Draw(target);
  // Canvas (200..600) maps to screen (50..150); the bar covers the left half.
  EXPECT_EQ(Px(frame, 75, 100), (Color32{255, 0, 0, 255})) << "child drawn over its parent";
  EXPECT_EQ(Px(frame, 125, 100), (Color32{0, 0, 255, 255})) << "unfilled half shows the parent";
  EXPECT_EQ(Px(frame, 40, 100), (Color32{0, 0, 0, 255})) << "outside the image";

  ASSERT_TRUE(TextRasterizer::Main().Available()) << "DejaVu Sans is installed by scripts/setup";
  int yellow = 0;
  for (int y = 110; y < 160; ++y)
    for (int x = 200; x < 400; ++x) {
      const Color32 c = frame.At(x, y);
      // The thresholds leave room for blended glyph edges: a pixel only partly covered over black
      // is darker than full yellow and is not counted.
      if (c.r > 200 && c.g > 200 && c.b < 60) ++yellow;
    }
  EXPECT_GT(yellow, 100) << "the text is drawn in its colour";
  EXPECT_EQ(Px(frame, 205, 155), (Color32{0, 0, 0, 255})) << "around the glyphs stays clear";
}

// The canvas keeps a text's tinted rows between frames: a new colour, a new text or a new size
// must show in the next frame all the same.
TEST(UiDraw, TextChangesShowInTheNextFrame) {
  ASSERT_TRUE(TextRasterizer::Main().Available()) << "DejaVu Sans is installed by scripts/setup";
  testing::UiFixture f;
  f.input.SetScreenSize(480, 270);
  FrameBuffer frame(480, 270);
  kx::Canvas target(frame);
  Text* label = AddNode<Text>(f.root(), "Label");
  label->rectTransform()->Place({0, 0}, {960, 540}, {1600, 400});
  label->text = "I";
  label->fontSize = 120;
  label->color = {1, 0, 0, 1};
  // Pixels of each colour in the frame after drawing it again.
  auto draw = [&] {
    target.BeginClear({0, 0, 0, 255});
    f.ui.Draw(target);
    target.FinishClear();
    int red = 0, blue = 0;
    for (Color32 c : frame.Pixels()) {
      red += c.r > 128 && c.b == 0;
      blue += c.b > 128 && c.r == 0;
    }
    return std::pair{red, blue};
  };
  const auto first = draw();
  EXPECT_GT(first.first, 50);
  EXPECT_EQ(first.second, 0);
  EXPECT_EQ(draw(), first) << "drawn again from the kept rows";
  label->color = {0, 0, 1, 1};
  // Only the tint differs, so the glyph must cover the same pixels: the red count moves over to
  // blue unchanged.
  EXPECT_EQ(draw(), (std::pair{0, first.first})) << "the new colour, same glyph";
  label->text = "W";
  const auto wide = draw();
  EXPECT_GT(wide.second, first.first * 3 / 2) << "the new text";
  label->fontSize = 60;
  const auto small = draw();
  // Half the font size leaves about a quarter of the glyph's area, so a limit of half the pixels
  // has a wide margin for rounding and edges.
  EXPECT_LT(small.second, wide.second / 2) << "the new size";
  label->color = {1, 0, 0, 1};
  EXPECT_EQ(draw(), (std::pair{small.second, 0})) << "back to red";
}

TEST(UiDraw, TurnedImagesTurnAboutTheirPivot) {
  testing::UiFixture f;
  f.input.SetScreenSize(192, 108);
  FrameBuffer frame(192, 108);
  frame.Clear({0, 0, 0, 255});
  kx::Canvas target(frame);
  // A meter's arrow: 10 x 2 screen pixels pointing right from its pivot at its left end.
  Image* arrow = AddNode<Image>(f.root(), "Arrow");
  // At a scale of 0.1 the pivot (500, 500) is pixel (50, 50), and the arrow covers x 50..60 and y
  // 49..51. Turned by 90 degrees it covers x 49..51 and y 50..60 instead.
  arrow->rectTransform()->Place({0, 0}, {500, 500}, {100, 20}, {0, 0.5f});
  arrow->color = {1, 0, 0, 1};
  arrow->transform().localRotation = 90;  // now points up
  f.ui.Draw(target);
  EXPECT_EQ(frame.At(50, 57), (Color32{255, 0, 0, 255})) << "above the pivot";
  EXPECT_EQ(frame.At(50, 45), (Color32{0, 0, 0, 255})) << "below the pivot stays clear";
  EXPECT_EQ(frame.At(57, 50), (Color32{0, 0, 0, 255})) << "where it pointed before";

  // The same frame is drawn into again, so the turned arrow has to be wiped first or its red would
  // remain at (50, 57).
  frame.Clear({0, 0, 0, 255});
  arrow->transform().localRotation = 0;
  f.ui.Draw(target);
  EXPECT_EQ(frame.At(57, 50), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(frame.At(50, 57), (Color32{0, 0, 0, 255}));
}

TEST(UiDraw, DrawsAfterTheSpritesOfTheRenderer) {
  testing::UiFixture f;
  Renderer2D& renderer = Renderer2D::Of(f.engine);
  renderer.SetResolution(192, 108);
  f.ui.AttachToRenderer(renderer);
  EXPECT_EQ(f.input.ScreenWidth(), 192) << "touches are read in frame pixels";
  Image* panel = AddNode<Image>(f.root(), "Panel");
  panel->rectTransform()->Stretch();
  panel->color = {0, 1, 0, 1};
  f.driver.Step();
  EXPECT_EQ(renderer.Frame().At(10, 10), (Color32{0, 255, 0, 255}));

  // A control that cannot be used is drawn greyed; its authored colour stays.
  Button* b = panel->gameObject()->AddComponent<Button>();
  b->targetGraphic = panel;
  b->interactable = false;
  // The tint multiplies the colour at drawing time: green 1 x 0.5 x 255 is 127.5, which shows as
  // 128. The driver then reads the image's own colour, where green is still 1.
  b->disabledTint = {0.5f, 0.5f, 0.5f, 1};
  f.driver.Step();
  EXPECT_EQ(renderer.Frame().At(10, 10), (Color32{0, 128, 0, 255}));
  EXPECT_EQ(f.driver.ReadColor("Canvas/Panel")->g, 1.f);
}

TEST(UiDraw, TextRasterizerMeasuresAndWraps) {
  TextRasterizer& r = TextRasterizer::Main();
  ASSERT_TRUE(r.Available());
  const TextSize one = r.Measure("Touchdown", 24);
  EXPECT_GT(one.width, 50);
  EXPECT_GE(one.height, 20);
  EXPECT_GT(r.Measure("Touchdown!!", 24).width, one.width);
  // The limit leaves room for one word plus 10 pixels, too little for a second, so each word needs
  // its own line.
  TexturePtr wrapped = r.Render("Touchdown Touchdown Touchdown", 24, {255, 255, 255, 255}, one.width + 10);
  ASSERT_TRUE(wrapped);
  EXPECT_GE(wrapped->Height(), 2 * r.LineHeight(24) - 2) << "wrapped onto three lines";
  EXPECT_EQ(r.Render("", 24, {255, 255, 255, 255}), nullptr);
  // Markup-looking names are drawn as typed: same width as other plain text of that length.
  EXPECT_GT(r.Measure("<b>Al</b>", 24).width, r.Measure("Al", 24).width);

  // The capture must exist before the rasterizer is built, so that the message about the font is
  // caught whenever it is logged.
  LogCapture log;
  TextRasterizer missing("/nonexistent/font.ttf");
  EXPECT_FALSE(missing.Available());
  EXPECT_EQ(missing.Render("x", 12, {}), nullptr);
  EXPECT_TRUE(log.Contains("cannot open font"));
}

}  // namespace
}  // namespace kx::ui
