#pragma once
// The whole game in a real window for the flow tests: the app on the shipped content with a
// data folder of its own, frames run until a condition, screenshots saved as PNG and read
// back by canvas point, clicks through the interface driver, and a few colour tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "apps/kxgame/game_app.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/ui/driver.h"
#include "game/core/save_record.h"
#include "game/shell/main_menu.h"
#include "tests/engine/platform/real_window/real_window.h"
#include "tests/engine/platform/xvfb.h"
#include "tests/shipped_content.h"

namespace kx::flow {

namespace fs = std::filesystem;

inline constexpr int kW = 1280, kH = 720;
inline constexpr float kScale = kW / 1920.f;  // screen pixels per canvas unit

struct GameRun {
  std::unique_ptr<test::CurrentShippedContent> content;
  std::unique_ptr<GameApp> app;
  std::unique_ptr<ui::UiDriver> driver;
  Window* window = nullptr;
  fs::path shots;
  /// Wall-clock pause after each frame of `RunUntil`, for answers from another process.
  int framePauseMicros = 0;

  /// Starts the game in `w` on the data folder `data`; `configure` adjusts the set-up (an
  /// online service, no authored waits, no autopilot) before the game is made.
  void Start(Window& w, const fs::path& data, const std::function<void(GameAppConfig&)>& configure = {}) {
    window = &w;
    content = std::make_unique<test::CurrentShippedContent>();
    ASSERT_TRUE(content->report.ok()) << content->report.ToString();
    GameAppConfig c;
    c.window = &w;
    c.fixedFrameTime = true;  // every frame 0.02 s of game time, however fast the machine draws
    c.autopilot = true;
    c.storage.data_folder = data;
    if (configure) configure(c);
    std::string error;
    app = GameApp::Create(content->db, c, &error);
    ASSERT_TRUE(app) << error;
    driver = std::make_unique<ui::UiDriver>(app->ui());
  }
  void Stop() {
    driver.reset();
    app.reset();
    content.reset();
    // What a new process starts without.
    GameSave::current.reset();
    GameSave::currentLocal.reset();
    LocalSaveData::current.reset();
  }
  bool RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      app->engine().RunFrame();
      if (framePauseMicros > 0) usleep(static_cast<useconds_t>(framePauseMicros));
    }
    return done();
  }
  // The toasts gone (they stand over the windows' tops).
  bool ToastsGone() {
    return RunUntil([&] { return !driver->Visible("Announcements/AnnouncementParent/Announcement"); }, 600);
  }
  // The screen as drawn, saved as `name`.png; texel rows run bottom to top.
  Texture Shot(const std::string& name) {
    window->RequestReadBack();
    app->engine().RunFrame();
    Texture shown(1, 1);
    EXPECT_TRUE(window->ReadBack(shown));
    auto png = EncodeToPNG(shown);
    std::ofstream(shots / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return shown;
  }
  bool Click(const std::string& path) {
    const bool ok = driver->Click(path);
    EXPECT_TRUE(ok) << driver->error();
    return ok;
  }
  // The main menu is open and started; the welcome screen a new player meets is closed.
  bool MainMenu() {
    const bool open = RunUntil([] { return MainMenuUIManager::instance() && MainMenuUIManager::instance()->isInit; }, 400);
    app->engine().RunFrame();
    if (open && driver->Visible("Main Menu Canvas/Windows/Welcome")) Click("Main Menu Canvas/Windows/Welcome/Panel/OK");
    return open;
  }
};

// The colour at a canvas point (1920 x 1080 units, y up) of the shot.
inline Color32 At(const Texture& t, float cx, float cy) {
  return t.GetPixel32(static_cast<int>(cx * kScale), static_cast<int>(cy * kScale));
}
inline bool Navy(Color32 c) { return c.b > c.r + 15 && c.r < 90 && c.g < 110; }
inline bool AccentRed(Color32 c) { return c.r > 120 && c.r > c.g + 60 && c.b < 90; }
inline bool FieldGreen(Color32 c) { return c.g > c.r + 20 && c.g > c.b + 10; }
inline std::string Describe(Color32 c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

/// The game in its window on a private Xvfb display, with a fresh data folder and a screenshot
/// folder, both named after `name`.
struct XvfbGame {
  std::unique_ptr<testing::Xvfb> server;
  std::unique_ptr<Window> window;
  fs::path data;

  /// Starts the display, the window and `run` with `configure` (a fatal failure when one does
  /// not come up).
  void Open(const std::string& xvfb, const std::string& name, GameRun& run,
            const std::function<void(GameAppConfig&)>& configure = {}) {
    testing::NoteRealWindowOpened();
    server = std::make_unique<testing::Xvfb>(xvfb, "1280x720x24");
    ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server->display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    window = CreateSdlWindow({.title = "kxgame", .width = kW, .height = kH, .frameWidth = kW, .frameHeight = kH}, &error);
    ASSERT_TRUE(window) << error;
    data = fs::temp_directory_path() / ("kx_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(data);
    run.shots = fs::temp_directory_path() / ("kx_" + name + "_shots");
    fs::create_directories(run.shots);
    run.Start(*window, data, configure);
  }
};

}  // namespace kx::flow
