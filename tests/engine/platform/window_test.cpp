/*
 * Checks how a frame is fitted into a window and how window points map back to frame pixels, then
 * runs the null window through presenting and reading back without a display.
 */
#include "engine/platform/window.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// 1280x720 in 1000x1000 scales by 1000/1280, giving a height of 562.5, cut to 562, and a top bar
// of (1000 - 562) / 2 = 219. A zero window or frame size gives an empty box.
TEST(Letterbox, FitsTheFrameAspectCentred) {
  struct Case {
    int ww, wh, fw, fh;
    LetterboxRect want;
  } cases[] = {
      {1920, 1080, 1280, 720, {0, 0, 1920, 1080}},   // same aspect
      {1000, 1000, 1280, 720, {0, 219, 1000, 562}},  // taller: bars top and bottom
      {2000, 720, 1280, 720, {360, 0, 1280, 720}},   // wider: bars left and right
      {640, 480, 1280, 720, {0, 60, 640, 360}},     {0, 480, 1280, 720, {}}, {640, 480, 0, 720, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComputeLetterbox(c.ww, c.wh, c.fw, c.fh), c.want) << c.ww << "x" << c.wh;
  }
}

TEST(Letterbox, MapsWindowPointsIntoTheFrame) {
  const LetterboxRect box = ComputeLetterbox(2000, 720, 1280, 720);
  float fx = 0, fy = 0;
  WindowToFrame(box, 1280, 720, 360, 0, fx, fy);
  EXPECT_FLOAT_EQ(fx, 0);
  EXPECT_FLOAT_EQ(fy, 0);
  WindowToFrame(box, 1280, 720, 1000, 360, fx, fy);
  EXPECT_FLOAT_EQ(fx, 640);
  EXPECT_FLOAT_EQ(fy, 360);
  // Points on a bar aren't clamped: 100 - 360 falls left of the frame.
  WindowToFrame(box, 1280, 720, 100, 10, fx, fy);  // on the left bar
  EXPECT_LT(fx, 0);
  const LetterboxRect half = ComputeLetterbox(640, 480, 1280, 720);
  // The box is {0, 60, 640, 360} at half scale, so y is (240 - 60) * 2 = 360.
  WindowToFrame(half, 1280, 720, 320, 240, fx, fy);
  EXPECT_FLOAT_EQ(fx, 640);
  EXPECT_FLOAT_EQ(fy, 360);
}

TEST(NullWindow, RunsHeadlessAndKeepsARequestedFrame) {
  auto w = CreateNullWindow({.width = 800, .height = 600, .frameWidth = 4, .frameHeight = 2});
  EXPECT_TRUE(w->PumpEvents());
  w->ToggleFullscreen();
  EXPECT_TRUE(w->Fullscreen());
  FrameBuffer f(4, 2);
  f.Clear({1, 2, 3, 255});
  Texture t(1, 1);
  w->Present(f);
  EXPECT_FALSE(w->ReadBack(t));  // nothing kept unless asked
  w->RequestReadBack();
  w->Present(f);
  ASSERT_TRUE(w->ReadBack(t));
  EXPECT_EQ(t.Width(), 4);
  EXPECT_EQ(t.GetPixel32(3, 1), (Color32{1, 2, 3, 255}));
  EXPECT_EQ(w->Letterbox(), (LetterboxRect{0, 100, 800, 400}));
}

}  // namespace
}  // namespace kx
