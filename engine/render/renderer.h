#pragma once
// The software renderer of an engine: each frame it clears to the main camera's background,
// draws every enabled sprite renderer by sorting order (ties by creation order), then runs the
// interface passes in order, into one RGBA frame that the window shows.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/render/canvas.h"
#include "engine/render/frame.h"
#include "engine/render/material.h"

namespace kx {

class Camera;
class Engine;
class SpriteRenderer;
namespace detail {
class BandRaster;
}

class Renderer2D {
 public:
  /// The renderer of `engine` (installs its render hook on first use; 1280 x 720).
  static Renderer2D& Of(Engine& engine);
  /// The renderer of `engine` when it was made, else null.
  static Renderer2D* Find(Engine& engine);
  explicit Renderer2D(Engine& engine);
  ~Renderer2D();
  Renderer2D(const Renderer2D&) = delete;
  Renderer2D& operator=(const Renderer2D&) = delete;

  /// Frame size in pixels (the game's reference resolution); also the screen size.
  void SetResolution(int width, int height);
  const FrameBuffer& Frame() const { return frame_; }
  /// The frame; while a frame is being drawn, its clear is done first (see Canvas::BeginClear).
  FrameBuffer& Frame() {
    canvas_.FinishClear();
    return frame_;
  }

  /// Draws the frame now (the render hook calls it once per frame while auto-render is on).
  void Render();
  /// Headless runs that never look at the screen may switch drawing off (default on).
  void SetAutoRender(bool on) { auto_render_ = on; }
  std::uint64_t FramesRendered() const { return frames_; }

  /// A pass that draws after the sprites (the interface); lower `order` draws first.
  using InterfacePass = std::function<void(Canvas&)>;
  std::uint64_t AddInterfacePass(InterfacePass pass, int order = 0);
  void RemoveInterfacePass(std::uint64_t id);
  /// Called with the finished frame (the window shows it).
  void SetPresenter(std::function<void(const FrameBuffer&)> present) { present_ = std::move(present); }

  /// The material sprites without one use (default sprite program).
  const Material& DefaultSpriteMaterial() const { return *default_sprite_; }
  /// The material interface images without one use (default interface program).
  const MaterialPtr& DefaultUiMaterial() const { return default_ui_; }

  /// Off: the canvas draws every quad through its general path (tests compare the two).
  void SetFastPaths(bool on);
  /// The frame is drawn in `bands` horizontal bands at once, one thread each (the renderer's
  /// own, made on first use and kept); 1 draws on the calling thread alone. The bytes are the
  /// same either way. Default 4, at most kMaxBands.
  void SetBands(int bands);
  int Bands() const;
  static constexpr int kMaxBands = 16;
  /// The band count renderers made from now on start with (clamped to 1..kMaxBands; main thread).
  static void SetDefaultBands(int bands);

  /// Sprites drawn in the last frame, in draw order.
  const std::vector<SpriteRenderer*>& LastDrawn() const { return drawn_; }

  // Registration (done by the sprite renderers themselves).
  void Add(SpriteRenderer* r);
  void Remove(SpriteRenderer* r);

 private:
  struct Pass {
    std::uint64_t id;
    int order;
    InterfacePass fn;
  };
  void DrawSprites(Canvas& canvas, const Camera* camera);

  Engine* engine_;
  FrameBuffer frame_;
  Canvas canvas_{frame_};  // kept, so its scratch buffers are not made again every frame
  bool auto_render_ = true;
  std::uint64_t frames_ = 0;
  std::vector<Handle<SpriteRenderer>> renderers_;
  std::vector<SpriteRenderer*> drawn_;
  std::vector<SpriteRenderer*> on_screen_;
  std::vector<Pass> passes_;
  std::uint64_t next_pass_ = 1;
  std::function<void(const FrameBuffer&)> present_;
  std::shared_ptr<Material> default_sprite_;
  MaterialPtr default_ui_;
  std::unique_ptr<detail::BandRaster> bands_;  // records the frame's draws while bands > 1
};

}  // namespace kx
