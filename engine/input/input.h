#pragma once
// Input: touches, pointer, keys, controller, and the virtual controls the game reads
// (buttons "Action", "PassB", "PassX", "PassY", "Fire1"; axes "Horizontal", "Vertical").
//
// Devices push events at any time (window pump, scripted source, on-screen controls);
// BeginFrame() turns what arrived since the previous frame into this frame's state, so every
// reader in one frame sees the same presses. A press and release inside one frame still
// reads as pressed this frame.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/keys.h"

namespace kx {

/// Names of the virtual buttons and axes.
inline constexpr std::string_view kButtonAction = "Action";
inline constexpr std::string_view kButtonPassB = "PassB";
inline constexpr std::string_view kButtonPassX = "PassX";
inline constexpr std::string_view kButtonPassY = "PassY";
inline constexpr std::string_view kButtonFire1 = "Fire1";
inline constexpr std::string_view kAxisHorizontal = "Horizontal";
inline constexpr std::string_view kAxisVertical = "Vertical";

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger (or the mouse acting as one) in this frame.
struct Touch {
  int fingerId = 0;
  float x = 0.f;  ///< screen pixels from the left edge
  float y = 0.f;  ///< screen pixels from the top edge
  TouchPhase phase = TouchPhase::Began;
};

/// The kind of device the player used last (on-screen controls show for touch and the mouse).
enum class InputDevice { None, Pointer, Keyboard, Pad };

/// Finger id the mouse uses when it acts as a touch.
inline constexpr int kMouseFingerId = -1;

/// Which devices drive which virtual control. Defaults: arrows or WASD for the axes, Space
/// or Enter for "Action", J "PassB", K "PassX", L "PassY", left Ctrl and the left mouse
/// button for "Fire1"; controller A/B/X/Y for "Action"/"PassB"/"PassX"/"PassY", right
/// shoulder for "Fire1", left stick and d-pad for the axes.
struct InputBindings {
  struct AxisKeys {
    std::string axis;
    Key negative = Key::Unknown;
    Key positive = Key::Unknown;
  };
  std::vector<std::pair<Key, std::string>> keyButtons;
  std::vector<std::pair<PadButton, std::string>> padButtons;
  std::vector<AxisKeys> axisKeys;
  std::vector<std::string> pointerButtons;  ///< buttons the primary pointer button presses
  float padDeadZone = 0.2f;                 ///< stick deflection (0..1) read as 0

  static InputBindings Defaults();
};

class Input;

/// Something that pushes events at the start of each frame (a test script, a replay).
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Called by Input::BeginFrame before the frame's state is built; `frame` counts from 1.
  virtual void Feed(Input& input, std::uint64_t frame) = 0;
};

class Input {
 public:
  Input();

  /// The input the game reads; the window pump and the frame loop drive it.
  static Input& Main();

  // ---- events (any time) ----
  void SetKey(Key key, bool down);
  void SetPadButton(PadButton button, bool down);
  /// Left stick, -1..1 per axis, +y up.
  void SetPadStick(float x, float y);
  /// An on-screen (or other) press of a virtual button by name.
  void SetVirtualButton(std::string_view name, bool down);
  /// Primary pointer button (left mouse); position in screen pixels.
  void SetPointerButton(bool down);
  void SetPointerPosition(float x, float y);
  void BeginTouch(int fingerId, float x, float y);
  void MoveTouch(int fingerId, float x, float y);
  /// Ends a touch; `canceled` for a touch the system took away.
  void EndTouch(int fingerId, float x, float y, bool canceled = false);
  /// Text typed since the last frame (UTF-8), for the focused input field.
  void AddText(std::string_view utf8);
  /// Drops every held key, button and touch (window lost focus, scene change in tests).
  void ReleaseAll();

  void AddSource(InputSource* source);
  void RemoveSource(InputSource* source);
  void SetBindings(InputBindings bindings) { bindings_ = std::move(bindings); }
  const InputBindings& Bindings() const { return bindings_; }
  /// Size of the screen in pixels; normalised finger positions are scaled by it.
  void SetScreenSize(float width, float height);
  float ScreenWidth() const { return screenW_; }
  float ScreenHeight() const { return screenH_; }

  // ---- frame ----
  /// Builds this frame's state from what arrived since the previous call. Once per frame,
  /// before any component reads input.
  void BeginFrame();
  /// Adds virtual-button presses made since BeginFrame (on-screen buttons routed by the
  /// interface in the same frame) to this frame's state.
  void ApplyVirtualPresses();
  /// Number of BeginFrame calls so far.
  std::uint64_t Frame() const { return frame_; }

  // ---- reading (this frame's state) ----
  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;
  bool GetKeyUp(Key key) const;
  /// Virtual button held this frame (any bound key, controller button or on-screen press).
  bool GetButton(std::string_view name) const;
  /// Virtual button pressed this frame.
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  /// "Horizontal" or "Vertical", -1..1 (+x right, +y up); keys win over the stick; 0 for
  /// unknown names.
  float GetAxis(std::string_view name) const;
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  /// Touch i of this frame (0 <= i < TouchCount()), in the order the fingers went down.
  const Touch& GetTouch(int i) const { return touches_.at(static_cast<std::size_t>(i)); }
  bool PointerHeld() const { return pointerHeld_; }
  bool PointerDown() const { return pointerDown_; }
  bool PointerUp() const { return pointerUp_; }
  float PointerX() const { return pointerX_; }
  float PointerY() const { return pointerY_; }
  /// Text typed since the previous frame.
  const std::string& TextThisFrame() const { return text_; }
  /// The device of the last key, button, stick push, touch or mouse move or click (None
  /// before any).
  InputDevice LastDevice() const { return lastDevice_; }

 private:
  struct Edge {
    bool live = false;                            // current device state
    bool pressed = false;                         // went down since the last frame
    bool released = false;                        // went up since the last frame
    bool held = false, down = false, up = false;  // this frame
    void Set(bool d);
    void Latch();
    void Merge();  // adds edges that arrived after Latch to this frame
  };
  struct LiveTouch {
    Touch touch;
    bool began = true;
    bool moved = false;
    bool ended = false;
    bool canceled = false;
    bool gone = false;
  };
  bool ButtonSources(std::string_view name, bool Edge::*field) const;

  InputBindings bindings_;
  std::array<Edge, static_cast<std::size_t>(Key::Count)> keys_{};
  std::array<Edge, static_cast<std::size_t>(PadButton::Count)> pad_{};
  std::map<std::string, Edge, std::less<>> virtual_;
  Edge pointer_;
  float padX_ = 0.f, padY_ = 0.f;
  float pointerX_ = 0.f, pointerY_ = 0.f;
  bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
  std::vector<LiveTouch> live_;
  std::vector<Touch> touches_;
  std::string pendingText_, text_;
  std::vector<InputSource*> sources_;
  std::vector<InputSource*> feeding_;  // sources_ as this frame's feeding began (reused)
  bool inFeed_ = false;
  std::uint64_t frame_ = 0;
  InputDevice lastDevice_ = InputDevice::None;
  float screenW_ = 1920.f, screenH_ = 1080.f;
};

/// The on-screen stick: a value inside the unit circle, +x right, +y up.
class VirtualJoystick {
 public:
  float Horizontal() const { return h_; }
  float Vertical() const { return v_; }
  /// Sets the value; longer than 1 is scaled back onto the unit circle.
  void SetInput(float horizontal, float vertical);
  /// A drag of the handle by (dx, dy) screen pixels (y down) from the stick's centre, with the
  /// handle's full range `radius` pixels (> 0).
  void Drag(float dx, float dy, float radius);
  /// Back to the centre.
  void ResetInput() { h_ = v_ = 0.f; }

 private:
  float h_ = 0.f, v_ = 0.f;
};

/// Input pushed by a test: each step runs at the start of its frame (frames count from 1,
/// see Input::Frame). Steps of one frame run in the order they were added.
class ScriptedInput : public InputSource {
 public:
  using Step = std::function<void(Input&)>;
  ScriptedInput& At(std::uint64_t frame, Step step);
  /// Key down at `frame`, up at `frame` + 1.
  ScriptedInput& TapKey(std::uint64_t frame, Key key);
  /// Key down from `first` to `last` inclusive, up at `last` + 1.
  ScriptedInput& HoldKey(std::uint64_t first, std::uint64_t last, Key key);
  /// Virtual button down at `frame`, up at `frame` + 1.
  ScriptedInput& TapButton(std::uint64_t frame, std::string_view name);
  /// A finger down at `frame` and up at `frame` + 1 at the same place.
  ScriptedInput& Tap(std::uint64_t frame, float x, float y, int fingerId = 0);
  void Feed(Input& input, std::uint64_t frame) override;
  bool Done(std::uint64_t frame) const;

 private:
  std::multimap<std::uint64_t, Step> steps_;
};

}  // namespace kx
