#pragma once
// The interface's frame work: latches the input at the start of the frame, lays out every
// canvas, routes touches and typed keys to the controls, and draws the canvases into the
// frame after the sprites (lowest sortOrder first, each tree parent before children).
#include <map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/ui/controls.h"

namespace kx::ui {

/// What lies under a screen point.
struct Hit {
  Graphic* graphic = nullptr;  ///< topmost graphic that takes touches (null: nothing)
  Canvas* canvas = nullptr;
  Vec2 position;  ///< the point in that canvas's units
  /// Nearest PointerTarget at or above the graphic (null when the touch just stops there).
  PointerTarget* target = nullptr;
};

class UiSystem {
 public:
  /// Hooks into `engine`: at BeginFrame (order 50, after the window pump) it latches `input`
  /// and handles touches and keys. The engine's touch count reads `input`.
  UiSystem(Engine& engine, Input& input);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// The system created last and still alive.
  static UiSystem* Current();

  Engine& engine() const { return engine_; }
  Input& input() const { return input_; }

  /// Canvases drawn and touched, lowest sortOrder first (creation order among equals).
  std::vector<Canvas*> Canvases() const;
  /// Lays out every canvas for the input's screen size.
  void UpdateLayout();
  /// The topmost touchable graphic at a screen point (pixels, origin top-left).
  Hit HitTest(float screenX, float screenY);
  /// Screen point (pixels, origin top-left) of a canvas point of `canvas`.
  Vec2 CanvasToScreen(const Canvas& canvas, Vec2 p) const;
  /// Draws every canvas into `target` (the input's screen size follows the target's size).
  void Draw(kx::Canvas& target);
  /// Draws the interface as an interface pass of `renderer` (after its sprites), with the
  /// renderer's shared interface material for graphics that name none. Once.
  void AttachToRenderer(Renderer2D& renderer, int order = 0);

  /// Distance in canvas units a finger moves before a scroll view takes the drag over.
  float dragThreshold = 10;

 private:
  struct Press {
    Handle<PointerTarget> target;
    Handle<Canvas> canvas;
    Vec2 pressPosition;
    Vec2 last;
    bool takenOver = false;
  };
  void Process();
  void ProcessKeys();
  PointerEvent Event(int finger, Vec2 pos, const Press& press);

  Engine& engine_;
  Input& input_;
  HookId hook_ = 0;
  std::map<int, Press> presses_;
  MaterialPtr defaultMaterial_;
  Renderer2D* renderer_ = nullptr;
  std::uint64_t pass_ = 0;
  UiSystem* previous_ = nullptr;
  mutable std::vector<Canvas*> topLevel_;      // live canvases on active objects with no canvas above
  mutable std::uint64_t topLevelVersion_ = 0;  // the engine's hierarchy version topLevel_ was made at
};

}  // namespace kx::ui
