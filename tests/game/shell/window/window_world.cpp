#include "window_world.h"

#include <cstdlib>

namespace kx::testing {

bool g_opened_real_window = false;

RealWindow::RealWindow(const char* title) {
  const std::string binary = FindXvfb();
  if (binary.empty()) {
    skipped = true;
    return;
  }
  g_opened_real_window = true;
  server = std::make_unique<Xvfb>(binary, "1280x720x24");
  if (server->display().empty()) {
    error = "Xvfb did not start";
    return;
  }
  setenv("DISPLAY", server->display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  window = CreateSdlWindow({.title = title, .width = kW, .height = kH, .frameWidth = kW, .frameHeight = kH}, &error);
}

}  // namespace kx::testing

extern "C" int __lsan_is_turned_off() { return kx::testing::g_opened_real_window ? 1 : 0; }
