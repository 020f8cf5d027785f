#include "engine/platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"

namespace kx {

LetterboxRect ComputeLetterbox(int window_w, int window_h, int frame_w, int frame_h) {
  if (window_w <= 0 || window_h <= 0 || frame_w <= 0 || frame_h <= 0) return {};
  // Compare aspects in integers: window_w / window_h against frame_w / frame_h.
  const long long lhs = static_cast<long long>(window_w) * frame_h;
  const long long rhs = static_cast<long long>(frame_w) * window_h;
  LetterboxRect r;
  if (lhs > rhs) {  // window wider: bars left and right
    r.height = window_h;
    r.width = static_cast<int>(rhs / frame_h);
  } else {  // window taller (or equal): bars top and bottom
    r.width = window_w;
    r.height = static_cast<int>(static_cast<long long>(window_w) * frame_h / frame_w);
  }
  r.x = (window_w - r.width) / 2;
  r.y = (window_h - r.height) / 2;
  return r;
}

void WindowToFrame(const LetterboxRect& box, int frame_w, int frame_h, float wx, float wy, float& fx, float& fy) {
  if (box.width <= 0 || box.height <= 0) {
    fx = wx;
    fy = wy;
    return;
  }
  fx = (wx - static_cast<float>(box.x)) * static_cast<float>(frame_w) / static_cast<float>(box.width);
  fy = (wy - static_cast<float>(box.y)) * static_cast<float>(frame_h) / static_cast<float>(box.height);
}

namespace {

class NullWindow final : public Window {
 public:
  explicit NullWindow(const WindowDef& def)
      : Window(def.frameWidth, def.frameHeight), w_(def.width), h_(def.height), fullscreen_(def.fullscreen) {}
  void Present(const FrameBuffer& frame) override {
    if (!readback_requested_) return;
    readback_requested_ = false;
    last_ = frame;
  }
  bool PumpEvents() override { return true; }
  void SetFullscreen(bool on) override { fullscreen_ = on; }
  bool Fullscreen() const override { return fullscreen_; }
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  bool ReadBack(Texture& out) override {
    if (last_.Width() == 0) return false;
    ReadScreen(last_, out);
    return true;
  }

 private:
  int w_, h_;
  bool fullscreen_;
  FrameBuffer last_;
};

class SdlWindow final : public Window {
 public:
  explicit SdlWindow(const WindowDef& def) : Window(def.frameWidth, def.frameHeight) {}
  ~SdlWindow() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Last SDL user gone (audio keeps its own subsystem): release SDL's own globals too.
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }

  bool Open(const WindowDef& def, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(error, "video");
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, def.width, def.height, flags);
    if (!window_) return Fail(error, "window");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return Fail(error, "renderer");
    // Point scaling keeps sprite texels sharp at every window size.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // ABGR8888 is r, g, b, a in memory on little-endian machines: the frame's own layout.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame_w_, frame_h_);
    if (!texture_) return Fail(error, "frame texture");
    if (def.fullscreen) SetFullscreen(true);
    return true;
  }

  void Present(const FrameBuffer& frame) override {
    if (frame.Width() != frame_w_ || frame.Height() != frame_h_) {
      LogWarning("KX: frame size differs from the window's reference resolution; frame skipped");
      return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      const auto* src = reinterpret_cast<const std::uint8_t*>(frame.Pixels().data());
      const std::size_t row = static_cast<std::size_t>(frame_w_) * 4;
      for (int y = 0; y < frame_h_; ++y)
        std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch, src + y * row, row);
      SDL_UnlockTexture(texture_);
    }
    // The window's size as the renderer draws it now. Without a window manager a size change
    // (F11, a resize from outside) may come with no resize event, and the renderer would keep
    // drawing into its old viewport: the view is set to the whole window again whenever the
    // size moved.
    const int w = Width(), h = Height();
    if (w != drawn_w_ || h != drawn_h_) {
      const SDL_Rect whole{0, 0, w, h};
      SDL_RenderSetViewport(renderer_, &whole);
      drawn_w_ = w;
      drawn_h_ = h;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const LetterboxRect box = Letterbox();
    const SDL_Rect dst{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    if (readback_requested_) {
      readback_requested_ = false;
      CaptureBackBuffer(box);
    }
    SDL_RenderPresent(renderer_);
  }

  bool PumpEvents() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) open_ = false;
      MapPointer(e);
      if (handler_) handler_(e);
    }
    return open_;
  }

  // Desktop fullscreen is a borderless window over the whole display, placed and sized by
  // hand: a window manager's fullscreen state is not needed (without a window manager nobody
  // would move the window or give it back its size).
  void SetFullscreen(bool on) override {
    if (on == fullscreen_) return;
    if (on) {
      SDL_Rect bounds{};
      if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) != 0) return;
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
      SDL_RaiseWindow(window_);
    } else {
      SDL_SetWindowBordered(window_, SDL_TRUE);
      if (windowed_.w > 0 && windowed_.h > 0) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
      }
    }
    fullscreen_ = on;
  }
  bool Fullscreen() const override { return fullscreen_; }
  int Width() const override {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
  }
  int Height() const override {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
  }
  bool ReadBack(Texture& out) override {
    if (shown_.Width() == 0) return false;
    ReadScreen(shown_, out);
    return true;
  }

 private:
  bool Fail(std::string* error, const char* what) {
    if (error) *error = std::string("SDL ") + what + ": " + SDL_GetError();
    return false;
  }

  // Keeps what the window really shows (read from the renderer, scaled back to frame size).
  void CaptureBackBuffer(const LetterboxRect& box) {
    if (box.width <= 0 || box.height <= 0) return;
    std::vector<Color32> window_px(static_cast<std::size_t>(box.width) * box.height);
    const SDL_Rect r{box.x, box.y, box.width, box.height};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, window_px.data(), box.width * 4) != 0) return;
    shown_.Resize(frame_w_, frame_h_);
    auto dst = shown_.MutablePixels();
    for (int y = 0; y < frame_h_; ++y) {
      const int sy = std::min(box.height - 1, y * box.height / frame_h_);
      for (int x = 0; x < frame_w_; ++x) {
        const int sx = std::min(box.width - 1, x * box.width / frame_w_);
        dst[static_cast<std::size_t>(y) * frame_w_ + x] = window_px[static_cast<std::size_t>(sy) * box.width + sx];
      }
    }
  }

  // Window pixels to frame pixels for mouse and finger events.
  void MapPointer(SDL_Event& e) const {
    const LetterboxRect box = Letterbox();
    float fx = 0, fy = 0;
    auto map = [&](Sint32& x, Sint32& y) {
      WindowToFrame(box, frame_w_, frame_h_, static_cast<float>(x), static_cast<float>(y), fx, fy);
      x = static_cast<Sint32>(fx);
      y = static_cast<Sint32>(fy);
    };
    switch (e.type) {
      case SDL_MOUSEMOTION: map(e.motion.x, e.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: map(e.button.x, e.button.y); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        WindowToFrame(box, frame_w_, frame_h_, e.tfinger.x * static_cast<float>(Width()),
                      e.tfinger.y * static_cast<float>(Height()), fx, fy);
        e.tfinger.x = fx / static_cast<float>(frame_w_);
        e.tfinger.y = fy / static_cast<float>(frame_h_);
        break;
      default: break;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool fullscreen_ = false;
  bool open_ = true;
  int drawn_w_ = -1, drawn_h_ = -1;
  SDL_Rect windowed_{0, 0, 0, 0};  // place and size before fullscreen
  FrameBuffer shown_;
};

}  // namespace

std::unique_ptr<Window> CreateNullWindow(const WindowDef& def) { return std::make_unique<NullWindow>(def); }

std::unique_ptr<Window> CreateSdlWindow(const WindowDef& def, std::string* error) {
  auto w = std::make_unique<SdlWindow>(def);
  if (!w->Open(def, error)) return nullptr;
  return w;
}

}  // namespace kx
