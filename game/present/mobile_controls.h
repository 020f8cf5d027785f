#pragma once
// The on-screen controls a touch screen (or the mouse as a finger) plays with: the stick the
// players read and the buttons that press the match's virtual buttons.
#include <string>

#include "engine/core/handle.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"

namespace kx {

/// The on-screen stick: a finger on it moves the handle toward the finger and sets the stick
/// (full range `radius` canvas units from the centre, clamped to the unit circle); letting go
/// centres it. The handle shows the stick's value every frame, so a reset also centres it.
class OnScreenStick : public ui::PointerTarget {
 public:
  VirtualJoystick joystick;
  Handle<GameObject> handle;  ///< a child node of the stick
  float radius = 90;          ///< canvas units

  void OnPointerDown(const ui::PointerEvent& e) override { Move(e); }
  void OnDrag(const ui::PointerEvent& e) override { Move(e); }
  void OnPointerUp(const ui::PointerEvent&) override { joystick.ResetInput(); }
  /// Puts the handle where the stick's value points.
  void Follow();

 protected:
  void LateUpdate() override { Follow(); }
  void OnDisable() override;

 private:
  void Move(const ui::PointerEvent& e);
};

/// One on-screen button: held while a finger is on it, it holds the virtual button `button`
/// of `input` (the press and the release count in the frame they land).
class OnScreenButton : public ui::PointerTarget {
 public:
  std::string button;      ///< "Action", "PassB", "PassX", "PassY" or "Fire1"
  Input* input = nullptr;  ///< the input the match reads; not owned

  void OnPointerDown(const ui::PointerEvent&) override;
  void OnPointerUp(const ui::PointerEvent&) override { Release(); }
  bool held() const { return held_; }

 protected:
  /// Hidden with a finger still on it: the button lets go rather than stay held.
  void OnDisable() override { Release(); }

 private:
  void Release();
  bool held_ = false;
};

/// The first key bound to the virtual button `button` ("Space" for "Action"); empty when none.
std::string KeyFor(const InputBindings& bindings, std::string_view button);

/// Shows the on-screen controls while the referee wants them (`wanted`) and the player last
/// used touch or the mouse (or nothing yet); hides them while he plays with keys or a gamepad.
class OnScreenControlsView : public Component {
 public:
  const Input* input = nullptr;
  Handle<GameObject> controls;
  bool wanted = false;
  void Follow();

 protected:
  void LateUpdate() override { Follow(); }
};

}  // namespace kx
