#pragma once
// The window the game is shown in: an SDL2 window, or a null one for headless runs.
//
// The game always draws a frame of its reference resolution; the window scales it uniformly
// to fit (black bars on the long side) and maps pointer positions back into the frame.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/frame.h"
#include "engine/render/texture.h"

union SDL_Event;

namespace kx {

/// Where the frame lands inside the window, in window pixels (origin top-left).
struct LetterboxRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const LetterboxRect&, const LetterboxRect&) = default;
};

/// The largest rectangle of the frame's aspect that fits the window, centred. Empty when
/// either size is not positive.
LetterboxRect ComputeLetterbox(int window_w, int window_h, int frame_w, int frame_h);

/// A window point (pixels, origin top-left) as a frame point (pixels, origin top-left,
/// possibly outside the frame on the bars).
void WindowToFrame(const LetterboxRect& box, int frame_w, int frame_h, float wx, float wy, float& fx, float& fy);

struct WindowDef {
  std::string title = "kxgame";
  int width = 1280;  ///< initial window size, pixels
  int height = 720;
  int frameWidth = 1280;  ///< reference resolution the game draws at
  int frameHeight = 720;
  bool fullscreen = false;  ///< desktop fullscreen at start
  bool resizable = true;
};

class Window {
 public:
  virtual ~Window() = default;
  /// Shows one frame: uploaded once, scaled into the letterbox, presented.
  virtual void Present(const FrameBuffer& frame) = 0;
  /// Takes every pending window event; false once the window was asked to close.
  virtual bool PumpEvents() = 0;
  virtual void SetFullscreen(bool on) = 0;
  virtual bool Fullscreen() const = 0;
  void ToggleFullscreen() { SetFullscreen(!Fullscreen()); }
  /// Current size of the window's drawable area, pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  int FrameWidth() const { return frame_w_; }
  int FrameHeight() const { return frame_h_; }
  LetterboxRect Letterbox() const { return ComputeLetterbox(Width(), Height(), frame_w_, frame_h_); }
  /// Asks the next Present to keep a copy of what the window then shows.
  void RequestReadBack() { readback_requested_ = true; }
  /// What the window showed at the last Present after RequestReadBack (scaled to the frame
  /// size, bottom row first); false when nothing was kept.
  virtual bool ReadBack(Texture& out) = 0;

  /// Called for every raw SDL event after pointer coordinates were mapped into the frame
  /// (the input module's handler plugs in here). Not called by the null window.
  void SetEventHandler(std::function<void(const SDL_Event&)> handler) { handler_ = std::move(handler); }

 protected:
  Window(int frame_w, int frame_h) : frame_w_(frame_w), frame_h_(frame_h) {}
  std::function<void(const SDL_Event&)> handler_;
  bool readback_requested_ = false;
  int frame_w_;
  int frame_h_;
};

/// A window that shows nothing: keeps a copy of the last frame (ReadBack returns it).
std::unique_ptr<Window> CreateNullWindow(const WindowDef& def);
/// An SDL2 window; null (with `error` set) when no video device is available.
std::unique_ptr<Window> CreateSdlWindow(const WindowDef& def, std::string* error = nullptr);

}  // namespace kx
