// F11 and resizing on an X server without a window manager: what the screen shows (read from
// the X server itself, not from the renderer) is the whole frame, letterboxed into the
// window's new size. Skipped only when Xvfb is missing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "engine/platform/window.h"
#include "engine/render/frame.h"
#include "tests/engine/platform/real_window/real_window.h"
#include "tests/engine/platform/xvfb.h"
// Last: Xlib's macros (None, Status, ...) clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kx {
namespace {

// A frame in four quadrants of distinct colours, so a picture drawn at the wrong size or
// place shows the wrong colour somewhere.
FrameBuffer Quadrants(int w, int h) {
  FrameBuffer f;
  f.Resize(w, h);
  auto px = f.MutablePixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      px[static_cast<std::size_t>(y) * w + x] = right ? (bottom ? Color32{250, 250, 0, 255} : Color32{0, 0, 250, 255})
                                                      : (bottom ? Color32{0, 250, 0, 255} : Color32{250, 0, 0, 255});
    }
  return f;
}

// The colour the X server holds at a screen point (black off the screen).
Color32 ScreenPixel(Display* d, int x, int y) {
  if (x < 0 || y < 0 || x >= DisplayWidth(d, DefaultScreen(d)) || y >= DisplayHeight(d, DefaultScreen(d)))
    return {0, 0, 0, 255};
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return {};
  const unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return {static_cast<std::uint8_t>((p >> 16) & 0xff), static_cast<std::uint8_t>((p >> 8) & 0xff),
          static_cast<std::uint8_t>(p & 0xff), 255};
}

// The X window titled `name` below `w`; 0 when none.
::Window FindByName(Display* d, ::Window w, const char* name) {
  char* title = nullptr;
  if (XFetchName(d, w, &title) && title) {
    const bool match = std::string(title) == name;
    XFree(title);
    if (match) return w;
  }
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  ::Window found = 0;
  for (unsigned int i = 0; i < n && !found; ++i) found = FindByName(d, children[i], name);
  if (children) XFree(children);
  return found;
}

bool Near(Color32 a, Color32 b) {
  return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
}

TEST(XvfbResize, F11AndResizeLetterboxTheWholeFrameWithoutAWindowManager) {
  const std::string binary = testing::FindXvfb();
  if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
  testing::NoteRealWindowOpened();
  testing::Xvfb server(binary, "1600x1000x24");
  ASSERT_FALSE(server.display().empty());
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::string error;
  auto window = CreateSdlWindow(
      {.title = "kx resize", .width = 640, .height = 360, .frameWidth = 320, .frameHeight = 180}, &error);
  ASSERT_TRUE(window) << error;
  Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_TRUE(x);
  const FrameBuffer frame = Quadrants(320, 180);
  auto show = [&] {
    for (int i = 0; i < 10; ++i) {
      window->PumpEvents();
      window->Present(frame);
      SDL_Delay(20);
    }
    XSync(x, False);
  };
  const ::Window xw = FindByName(x, DefaultRootWindow(x), "kx resize");
  ASSERT_NE(xw, 0u) << "the window is not on the X server";
  // Where the window is on the screen (no window manager: where SDL placed it).
  auto windowOrigin = [&](int& ox, int& oy) {
    ::Window child;
    XTranslateCoordinates(x, xw, DefaultRootWindow(x), 0, 0, &ox, &oy, &child);
  };
  // Checks the four quadrant centres of the letterbox, in screen pixels.
  auto expectWholeFrame = [&](const char* when) {
    const LetterboxRect box = window->Letterbox();
    int ox = 0, oy = 0;
    windowOrigin(ox, oy);
    const Color32 want[4] = {{250, 0, 0, 255}, {0, 0, 250, 255}, {0, 250, 0, 255}, {250, 250, 0, 255}};
    for (int q = 0; q < 4; ++q) {
      const int sx = ox + box.x + box.width * (q % 2 == 0 ? 1 : 3) / 4;
      const int sy = oy + box.y + box.height * (q < 2 ? 1 : 3) / 4;
      const Color32 c = ScreenPixel(x, sx, sy);
      EXPECT_TRUE(Near(c, want[q])) << when << ": quadrant " << q << " at " << sx << "," << sy << " shows " << int(c.r)
                                    << "," << int(c.g) << "," << int(c.b) << " (window " << window->Width() << "x"
                                    << window->Height() << ")";
    }
  };
  show();
  expectWholeFrame("at start");
  window->SetFullscreen(true);
  show();
  EXPECT_EQ(window->Width(), 1600);
  expectWholeFrame("fullscreen");
  window->SetFullscreen(false);
  show();
  expectWholeFrame("back from fullscreen");
  // Resized from outside, as a person's tool or a window manager would.
  XResizeWindow(x, xw, 1000, 400);
  XSync(x, False);
  show();
  EXPECT_EQ(window->Width(), 1000);
  expectWholeFrame("resized");
  XCloseDisplay(x);
}

}  // namespace
}  // namespace kx
