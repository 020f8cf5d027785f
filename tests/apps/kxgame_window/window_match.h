#pragma once
// A quick-play match as kxgame plays it in a window, on a private Xvfb display: the test's
// own rules, a clock moved one 50th of a second per frame, input sent as SDL events through
// the window's event pump (keys, mouse clicks, gamepad buttons) and screenshots read back
// from the window (kept as PNG files for a person to look at).
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/quick_play.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "tests/engine/platform/xvfb.h"

namespace kx::testing {

inline constexpr double kFrameSeconds = 0.02;

class WindowMatch {
 public:
  /// False (with a failure or a skip reason in `why`) when no window or match can be made.
  bool Open(std::uint64_t seed, std::string& why, const char* screen = "1280x720x24") {
    const std::string binary = FindXvfb();
    if (binary.empty()) {
      why = "Xvfb is not installed";
      return false;
    }
    server_ = std::make_unique<Xvfb>(binary, screen);
    if (server_->display().empty()) {
      why = "Xvfb did not start";
      return false;
    }
    setenv("DISPLAY", server_->display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    window_ = CreateSdlWindow(WindowDef{}, &why);  // as kxgame opens it
    if (!window_) return false;
    RegisterGameAssetTypes(db_);
    db_.LoadAll();
    const std::filesystem::path rules = std::filesystem::path(KX_SOURCE_DIR) / "tests/apps/kxgame_window/short_match_rules.json";
    const LoadReport extra = db_.LoadFiles({std::filesystem::relative(rules, db_.root()).generic_string()});
    if (!extra.ok()) {
      why = extra.ToString();
      return false;
    }
    AssetDatabase::SetCurrent(&db_);
    Input::Main().ReleaseAll();
    clock_ = std::make_shared<ManualClock>();
    QuickPlaySetup setup;
    setup.seed = seed;
    setup.rules = "Window Test Short Match";
    setup.clock = clock_;
    match_ = QuickPlayMatch::Start(db_, *window_, setup, &why);
    return match_ != nullptr;
  }
  ~WindowMatch() {
    match_.reset();
    window_.reset();
    AssetDatabase::SetCurrent(nullptr);
  }

  QuickPlayMatch& match() { return *match_; }
  GameManager& referee() { return match_->referee(); }
  UIManager& ui() { return *match_->view().ui; }
  Window& window() { return *window_; }
  std::uint64_t frames() const { return frames_; }

  /// One frame of 1/50 s; false once the match was left.
  bool Step() {
    clock_->Advance(kFrameSeconds);
    ++frames_;
    return match_->Step();
  }

  // ---- input, as SDL events the window's pump takes ----
  void Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  }
  /// The left button at a frame point (pixels, origin top-left), pressed or released.
  void Mouse(float fx, float fy, bool down) {
    const LetterboxRect box = window_->Letterbox();
    const int wx = box.x + static_cast<int>(fx * static_cast<float>(box.width) / static_cast<float>(window_->FrameWidth()));
    const int wy = box.y + static_cast<int>(fy * static_cast<float>(box.height) / static_cast<float>(window_->FrameHeight()));
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = wx;
    m.motion.y = wy;
    SDL_PushEvent(&m);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = wx;
    e.button.y = wy;
    SDL_PushEvent(&e);
  }
  void PadButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }

  /// What the window shows after the next frame (frame size, bottom row first); also written
  /// to <build>/window_shots/<name>.png.
  Texture Shot(const std::string& name) {
    Renderer2D::Of(match_->engine()).SetAutoRender(true);
    window_->RequestReadBack();
    Step();
    Texture shown(1, 1);
    EXPECT_TRUE(window_->ReadBack(shown)) << name;
    const std::filesystem::path dir = std::filesystem::current_path() / "build" / "window_shots";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<std::uint8_t> png = EncodeToPNG(shown);
    std::ofstream(dir / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return shown;
  }

 private:
  std::unique_ptr<Xvfb> server_;
  std::unique_ptr<Window> window_;
  AssetDatabase db_{KX_DATA_DIR};
  std::shared_ptr<ManualClock> clock_;
  std::unique_ptr<QuickPlayMatch> match_;
  std::uint64_t frames_ = 0;
};

}  // namespace kx::testing
