/*
 * Translates SDL events into calls on Input, so that keys, text, mouse, fingers and game
 * controllers end up in one state object. HandleSdlEvent is the entry point: it picks the fields
 * of each event, maps codes through the helpers and returns true for the input events it takes.
 * Controllers are opened and closed as their device events arrive, and the open ones live in one
 * shared map that the axis handler reads. CloseSdlControllers empties that map and belongs before
 * SDL shuts down.
 */
#include "engine/input/sdl_input.h"

#include <map>

namespace kx {
namespace {

// Open controllers by joystick instance id, built on first use. The map owns the open handles:
// whoever erases an entry must close it first. There is no locking, so callers have to stay on one
// thread.
std::map<SDL_JoystickID, SDL_GameController*>& Controllers() {
  static std::map<SDL_JoystickID, SDL_GameController*> controllers;
  return controllers;
}

// The value returned for an unmapped button is a mere filler; callers must check `known` before
// using it, or such a button would press A.
PadButton PadFromSdl(Uint8 b, bool& known) {
  known = true;
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: known = false; return PadButton::A;
  }
}

// The Sint16 range is lopsided, so each sign has its own divisor: -32768 gives exactly -1 and
// 32767 exactly 1.
float AxisValue(Sint16 v) { return v < 0 ? v / 32768.f : v / 32767.f; }

}  // namespace

// Letters, digits 1-9 and F1-F12 are runs in both enums, so an offset carries over: SDL_SCANCODE_C
// is two past A and becomes Key::A + 2, which is Key::C. Reordering Key inside such a run breaks
// this.
Key KeyFromSdlScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    // SDL places 0 after 9 while Key places it before 1, so it can't join the digit run above.
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_AC_BACK: return Key::Escape;  // the phone's back button
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    default: return Key::Unknown;
  }
}

bool HandleSdlEvent(Input& input, const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is consumed here, so a held key reaches Input as one press.
      if (e.key.repeat) return true;
      input.SetKey(KeyFromSdlScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
      return true;
    case SDL_TEXTINPUT: input.AddText(e.text.text); return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // already seen as a finger
      input.SetPointerPosition(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      // A drag with the left button held also moves the mouse's touch; plain hovering moves just
      // the pointer.
      if (e.motion.state & SDL_BUTTON_LMASK)
        input.MoveTouch(kMouseFingerId, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Other mouse buttons are consumed without effect, as are the clicks SDL makes up from
      // touches, which would otherwise count twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
      input.SetPointerPosition(x, y);
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      input.SetPointerButton(down);
      if (down) input.BeginTouch(kMouseFingerId, x, y);
      else input.EndTouch(kMouseFingerId, x, y);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL reports finger positions as fractions of the window: 0.5 on a 1280 wide screen becomes
      // 640.
      const float x = e.tfinger.x * input.ScreenWidth(), y = e.tfinger.y * input.ScreenHeight();
      // Finger ids are 64-bit; fold them into the int range kept clear of the mouse's id.
      const int id = static_cast<int>(e.tfinger.fingerId & 0x3fffffff);
      if (e.type == SDL_FINGERDOWN) input.BeginTouch(id, x, y);
      else if (e.type == SDL_FINGERMOTION) input.MoveTouch(id, x, y);
      else input.EndTouch(id, x, y);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        // This event's `which` is a device index, while removal and axis events carry the instance
        // id, so the map is keyed by the latter.
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        Controllers()[id] = c;
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = Controllers().find(e.cdevice.which);
      if (it != Controllers().end()) {
        SDL_GameControllerClose(it->second);
        Controllers().erase(it);
      }
      // Input holds one stick and one set of buttons, so both are reset to keep nothing held down.
      input.SetPadStick(0.f, 0.f);
      for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) input.SetPadButton(static_cast<PadButton>(b), false);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      bool known = false;
      PadButton b = PadFromSdl(e.cbutton.button, known);
      if (known) input.SetPadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = Controllers().find(e.caxis.which);
      // Motion from a controller that isn't open is consumed and leaves the stick as it was.
      if (it == Controllers().end()) return true;
      SDL_GameController* c = it->second;
      // SDL's stick y grows downward; ours grows upward.
      input.SetPadStick(AxisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)),
                        -AxisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY)));
      return true;
    }
    case SDL_WINDOWEVENT:
      // Key releases can go to another window once focus is lost, so everything held is let go
      // now. The result is still false, as for other window events.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.ReleaseAll();
      return false;
    default: return false;
  }
}

void CloseSdlControllers() {
  for (auto& [id, c] : Controllers()) SDL_GameControllerClose(c);
  // Clearing drops the closed pointers, so a second call finds nothing to close.
  Controllers().clear();
}

}  // namespace kx
