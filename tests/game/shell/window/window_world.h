#pragma once
// What the window tests of the shell share: a private Xvfb display with a real SDL window.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/window.h"
#include "engine/render/texture.h"
#include "engine/platform/app_loop.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "shell_world.h"
#include "tests/engine/platform/xvfb.h"

namespace kx::testing {

/// The window's size in pixels, and pixels per canvas unit (1920 x 1080 reference).
inline constexpr int kW = 1280, kH = 720;
inline constexpr float kScale = kW / 1920.f;

/// The colour at a canvas point (y up) of a shot.
inline Color32 At(const Texture& t, float cx, float cy) {
  return t.GetPixel32(static_cast<int>(cx * kScale), static_cast<int>(cy * kScale));
}
/// The panels' navy.
inline bool Navy(Color32 c) { return c.b > c.r + 15 && c.r < 90 && c.g < 110; }
/// "r,g,b" for failure messages.
inline std::string Describe(Color32 c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

/// A private Xvfb display and a 1280 x 720 SDL window on it.
struct RealWindow {
  std::unique_ptr<Xvfb> server;
  std::unique_ptr<Window> window;  ///< null when it could not be opened (`error` says why)
  std::string error;
  bool skipped = false;  ///< Xvfb is not installed

  explicit RealWindow(const char* title);
};

/// The shell world's main menu drawn into a real window; shots are saved as PNG files named
/// `prefix` + name in the temporary folder.
struct WindowedMenu : Menu {
  Window* window = nullptr;
  std::string prefix;
  WindowedMenu(Window& w, std::vector<MainMenuWindow> extra, std::string shotPrefix)
      : Menu(false, std::move(extra)), window(&w), prefix(std::move(shotPrefix)) {
    AttachWindow(*engine, w);
    ui->AttachToRenderer(Renderer2D::Of(*engine));
  }
  /// The screen as drawn now.
  Texture Shot(const std::string& name) {
    window->RequestReadBack();
    engine->RunFrame();
    Texture shown(1, 1);
    EXPECT_TRUE(window->ReadBack(shown));
    const std::vector<std::uint8_t> png = EncodeToPNG(shown);
    std::ofstream(std::filesystem::temp_directory_path() / (prefix + name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return shown;
  }
  /// The menu goes (a match is played).
  void Leave() {
    engine->Destroy(menu->gameObject());
    engine->Destroy(engine->Find("Main Menu Canvas"));
    Step();
  }
};

}  // namespace kx::testing
