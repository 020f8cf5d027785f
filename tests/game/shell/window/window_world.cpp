/*
 * Starts a private X server and opens an SDL window on it, giving up at the first stage that
 * fails.
 */
#include "window_world.h"

#include <cstdlib>

#include "tests/engine/platform/real_window/real_window.h"

namespace kx::testing {

RealWindow::RealWindow(const char* title) {
  const std::string binary = FindXvfb();
  if (binary.empty()) {
    skipped = true;
    return;
  }
  NoteRealWindowOpened();
  server = std::make_unique<Xvfb>(binary, "1280x720x24");
  if (server->display().empty()) {
    error = "Xvfb did not start";
    return;
  }
  // Both variables must be set before the window is created, because SDL reads them when its video
  // starts.
  setenv("DISPLAY", server->display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  window = CreateSdlWindow({.title = title, .width = kW, .height = kH, .frameWidth = kW, .frameHeight = kH}, &error);
}

}  // namespace kx::testing
