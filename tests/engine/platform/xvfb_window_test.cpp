// Opens a real SDL window on a private Xvfb display, draws a scene and checks what the window
// shows and the PNG screenshot taken through the renderer. Skipped only when Xvfb is missing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/platform/real_window/real_window.h"
#include "tests/engine/platform/xvfb.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using testing::FindXvfb;
using testing::Xvfb;

TEST(XvfbWindow, ShowsTheSceneAndTheScreenshotMatches) {
  const std::string binary = FindXvfb();
  if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
  testing::NoteRealWindowOpened();
  Xvfb server(binary);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);

  std::string error;
  // A window twice as wide as tall shows the 160x120 frame letterboxed.
  auto window = CreateSdlWindow(
      {.title = "kx test", .width = 480, .height = 240, .frameWidth = 160, .frameHeight = 120}, &error);
  ASSERT_TRUE(window) << error;
  EXPECT_EQ(window->Letterbox(), (LetterboxRect{80, 0, 320, 240}));

  Engine engine;
  std::vector<std::pair<int, int>> clicks;
  Input input;
  AttachWindow(
      engine, *window,
      [&](const SDL_Event& e) {
        if (e.type == SDL_MOUSEBUTTONDOWN) clicks.emplace_back(e.button.x, e.button.y);
      },
      &input);
  // A click in window pixels reaches the handler in frame pixels (origin top-left).
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 240;
  click.button.y = 120;
  SDL_PushEvent(&click);
  GameObject* cam = engine.CreateObject("Main Camera");
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 3.f;  // 20 px per unit
  camera->backgroundColor = {0.f, 0.4f, 0.f, 1.f};
  auto red = Texture::Create(1, 1);
  red->SetPixel32(0, 0, {255, 0, 0, 255});
  red->Apply();
  GameObject* box = engine.CreateObject("box");
  box->transform().localPosition = {-2, 1, 0};
  auto* r = box->AddComponent<SpriteRenderer>();
  r->sprite = Sprite::Create({.texture = red, .rect = {0, 0, 1, 1}, .pixelsPerUnit = 0.5f});  // 2 x 2 units
  Renderer2D::Of(engine).AddInterfacePass([](Canvas& c) {
    c.Draw({.x0 = 120, .y0 = 0, .x1 = 160, .y1 = 20, .tint = {0, 0, 1, 1}});  // bottom-right panel
  });

  window->RequestReadBack();
  engine.RunFrame();
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{80, 60}}));
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 1);  // the mouse acts as a touch, in frame pixels
  EXPECT_FLOAT_EQ(input.GetTouch(0).x, 80.f);
  EXPECT_FLOAT_EQ(input.GetTouch(0).y, 60.f);

  // The screenshot through the renderer, as a PNG file.
  const fs::path dir = fs::temp_directory_path() / ("kx_xvfb_" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const fs::path file = dir / "KX_Screenshot.png";
  {
    auto png = EncodeToPNG(*CaptureScreen(Renderer2D::Of(engine).Frame()));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  TexturePtr shot = LoadImageFile(file, &error);
  fs::remove_all(dir);
  ASSERT_TRUE(shot) << error;
  Texture shown(1, 1);
  ASSERT_TRUE(window->ReadBack(shown));

  // Known places (texture coordinates, y up): the box spans world (-3..-1, 0..2), i.e.
  // pixels x 20..60, y 60..100; the panel x 120..160, y 0..20; the rest is background.
  struct Probe {
    int x, y;
    Color32 want;
  } probes[] = {
      {40, 80, {255, 0, 0, 255}}, {140, 10, {0, 0, 255, 255}}, {100, 60, {0, 102, 0, 255}}, {5, 115, {0, 102, 0, 255}}};
  for (const auto& p : probes) {
    EXPECT_EQ(shot->GetPixel32(p.x, p.y), p.want) << "screenshot at " << p.x << "," << p.y;
    const Color32 s = shown.GetPixel32(p.x, p.y);
    EXPECT_NEAR(s.r, p.want.r, 2) << "window at " << p.x << "," << p.y;
    EXPECT_NEAR(s.g, p.want.g, 2) << "window at " << p.x << "," << p.y;
    EXPECT_NEAR(s.b, p.want.b, 2) << "window at " << p.x << "," << p.y;
  }
  window->ToggleFullscreen();
  window->ToggleFullscreen();
  EXPECT_FALSE(window->Fullscreen());
  EXPECT_TRUE(window->PumpEvents());
}

}  // namespace
}  // namespace kx
