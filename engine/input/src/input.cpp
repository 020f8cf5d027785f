/*
 * Turns device events into a per-frame snapshot of keys, buttons, pointer, touches and text.
 * Setters record live state and edges; BeginFrame first lets the sources push their events, then
 * latches the result, and the getters read the latched values. ApplyVirtualPresses must follow
 * BeginFrame to add on-screen presses to the same frame. The stick position, pointer position and
 * last device skip the latch and show at once. ScriptedInput is one such source, replaying steps
 * by frame number, while VirtualJoystick keeps its own value apart from Input.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

namespace kx {

InputBindings InputBindings::Defaults() {
  InputBindings b;
  b.keyButtons = {{Key::Space, std::string(kButtonAction)}, {Key::Enter, std::string(kButtonAction)},
                  {Key::J, std::string(kButtonPassB)},      {Key::K, std::string(kButtonPassX)},
                  {Key::L, std::string(kButtonPassY)},      {Key::LeftCtrl, std::string(kButtonFire1)}};
  b.padButtons = {{PadButton::A, std::string(kButtonAction)},
                  {PadButton::B, std::string(kButtonPassB)},
                  {PadButton::X, std::string(kButtonPassX)},
                  {PadButton::Y, std::string(kButtonPassY)},
                  {PadButton::RightShoulder, std::string(kButtonFire1)}};
  b.axisKeys = {{std::string(kAxisHorizontal), Key::Left, Key::Right},
                {std::string(kAxisHorizontal), Key::A, Key::D},
                {std::string(kAxisVertical), Key::Down, Key::Up},
                {std::string(kAxisVertical), Key::S, Key::W}};
  b.pointerButtons = {std::string(kButtonFire1)};
  return b;
}

// Only changes leave an edge, so a repeated key-down from a held key does not read as a new press.
void Input::Edge::Set(bool d) {
  if (d && !live) pressed = true;
  if (!d && live) released = true;
  live = d;
}

// A press and release since the last frame give down and up true with held false.
void Input::Edge::Latch() {
  down = pressed;
  up = released;
  held = live;
  pressed = released = false;
}

// Or-ing keeps edges already latched this frame; clearing the pending ones stops the next Latch
// from reporting them again.
void Input::Edge::Merge() {
  down = down || pressed;
  up = up || released;
  held = live;
  pressed = released = false;
}

Input::Input() : bindings_(InputBindings::Defaults()) {}

Input& Input::Main() {
  static Input input;
  return input;
}

namespace {
template <typename E>
std::size_t Index(E e) {
  return static_cast<std::size_t>(e);
}
}  // namespace

void Input::SetKey(Key key, bool down) {
  if (key == Key::Unknown || key >= Key::Count) return;
  keys_[Index(key)].Set(down);
  if (down) lastDevice_ = InputDevice::Keyboard;
}

void Input::SetPadButton(PadButton button, bool down) {
  if (button >= PadButton::Count) return;
  pad_[Index(button)].Set(down);
  if (down) lastDevice_ = InputDevice::Pad;
}

void Input::SetPadStick(float x, float y) {
  padX_ = std::clamp(x, -1.f, 1.f);
  padY_ = std::clamp(y, -1.f, 1.f);
  // A stick resting inside the dead zone must not take over as the last device.
  if (std::fabs(padX_) > bindings_.padDeadZone || std::fabs(padY_) > bindings_.padDeadZone)
    lastDevice_ = InputDevice::Pad;
}

void Input::SetVirtualButton(std::string_view name, bool down) {
  auto it = virtual_.find(name);
  if (it == virtual_.end()) it = virtual_.emplace(std::string(name), Edge{}).first;
  it->second.Set(down);
}

void Input::SetPointerButton(bool down) {
  pointer_.Set(down);
  if (down) lastDevice_ = InputDevice::Pointer;
}

// A move from (100, 100) to (101, 101) sums to 2 and leaves the last device alone, yet the
// position still updates.
void Input::SetPointerPosition(float x, float y) {
  // A real move of the mouse, not the same place reported again.
  if (std::fabs(x - pointerX_) + std::fabs(y - pointerY_) > 2.f) lastDevice_ = InputDevice::Pointer;
  pointerX_ = x;
  pointerY_ = y;
}

void Input::BeginTouch(int fingerId, float x, float y) {
  // A finger id reused before its end was seen ends the old touch first.
  for (auto& t : live_) {
    if (t.touch.fingerId == fingerId && !t.ended) t.ended = true;
  }
  // An ended touch stays in live_ until BeginFrame has shown its end, so one frame can list the
  // same finger id twice.
  live_.push_back({Touch{fingerId, x, y, TouchPhase::Began}});
  lastDevice_ = InputDevice::Pointer;
}

void Input::MoveTouch(int fingerId, float x, float y) {
  for (auto& t : live_) {
    if (t.touch.fingerId == fingerId && !t.ended) {
      if (t.touch.x != x || t.touch.y != y) t.moved = true;
      t.touch.x = x;
      t.touch.y = y;
    }
  }
}

void Input::EndTouch(int fingerId, float x, float y, bool canceled) {
  for (auto& t : live_) {
    if (t.touch.fingerId == fingerId && !t.ended) {
      t.touch.x = x;
      t.touch.y = y;
      t.ended = true;
      t.canceled = canceled;
    }
  }
}

void Input::AddText(std::string_view utf8) { pendingText_.append(utf8); }

// Going through Set makes the next frame report a release for whatever was held; touches end as
// canceled instead.
void Input::ReleaseAll() {
  for (auto& k : keys_) k.Set(false);
  for (auto& p : pad_) p.Set(false);
  for (auto& [name, v] : virtual_) v.Set(false);
  pointer_.Set(false);
  padX_ = padY_ = 0.f;
  for (auto& t : live_) {
    if (!t.ended) t.ended = t.canceled = true;
  }
}

void Input::AddSource(InputSource* source) {
  // Sources are held as plain pointers and not owned, so one must be removed before it is
  // destroyed.
  if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Input::RemoveSource(InputSource* source) { std::erase(sources_, source); }

void Input::SetScreenSize(float width, float height) {
  if (width > 0.f && height > 0.f) {
    screenW_ = width;
    screenH_ = height;
  }
}

void Input::BeginFrame() {
  ++frame_;
  // A source may remove itself while feeding: feed from a copy (kept, so a frame allocates
  // nothing; a frame begun from inside a feed uses its own).
  std::vector<InputSource*> nested;
  std::vector<InputSource*>& sources = inFeed_ ? nested : feeding_;
  sources.assign(sources_.begin(), sources_.end());
  // Only the outermost call clears the flag, so a second nested call still keeps off feeding_,
  // which the outer loop is walking.
  const bool outer = !inFeed_;
  inFeed_ = true;
  for (InputSource* s : sources) s->Feed(*this, frame_);
  if (outer) inFeed_ = false;

  for (auto& k : keys_) k.Latch();
  for (auto& p : pad_) p.Latch();
  for (auto& [name, v] : virtual_) v.Latch();
  pointer_.Latch();
  pointerHeld_ = pointer_.held;
  pointerDown_ = pointer_.down;
  pointerUp_ = pointer_.up;

  // A touch that began since the last frame reads Began even when it already ended (a tap
  // inside one frame); its end shows in the next frame, then it is gone.
  touches_.clear();
  // A tap that starts and ends before frame 5 reads Began in frame 5 and Ended in frame 6, and is
  // erased at the end of that call.
  for (auto& t : live_) {
    const bool fresh = t.began;
    if (fresh) {
      t.touch.phase = TouchPhase::Began;
    } else if (t.ended) {
      t.touch.phase = t.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    } else {
      t.touch.phase = t.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    touches_.push_back(t.touch);
    t.gone = !fresh && t.ended;
    t.began = false;
    t.moved = false;
  }
  std::erase_if(live_, [](const LiveTouch& t) { return t.gone; });

  text_ = std::move(pendingText_);
  pendingText_.clear();
}

void Input::ApplyVirtualPresses() {
  for (auto& [name, v] : virtual_) v.Merge();
}

bool Input::GetKey(Key key) const { return key < Key::Count && keys_[Index(key)].held; }
bool Input::GetKeyDown(Key key) const { return key < Key::Count && keys_[Index(key)].down; }
bool Input::GetKeyUp(Key key) const { return key < Key::Count && keys_[Index(key)].up; }

// The member pointer picks held, down or up, so one search over bindings and virtual buttons
// serves three getters.
bool Input::ButtonSources(std::string_view name, bool Edge::*field) const {
  for (const auto& [key, button] : bindings_.keyButtons)
    if (button == name && key < Key::Count && keys_[Index(key)].*field) return true;
  for (const auto& [padButton, button] : bindings_.padButtons)
    if (button == name && padButton < PadButton::Count && pad_[Index(padButton)].*field) return true;
  for (const auto& button : bindings_.pointerButtons)
    if (button == name && pointer_.*field) return true;
  auto it = virtual_.find(name);
  return it != virtual_.end() && it->second.*field;
}

bool Input::GetButton(std::string_view name) const { return ButtonSources(name, &Edge::held); }
bool Input::GetButtonDown(std::string_view name) const { return ButtonSources(name, &Edge::down); }
// With Space and Enter both bound to one button, letting go of Space while Enter is held gives no
// release.
bool Input::GetButtonUp(std::string_view name) const { return ButtonSources(name, &Edge::up) && !GetButton(name); }

float Input::GetAxis(std::string_view name) const {
  float keys = 0.f;
  for (const auto& a : bindings_.axisKeys) {
    if (a.axis != name) continue;
    if (GetKey(a.positive)) keys += 1.f;
    if (GetKey(a.negative)) keys -= 1.f;
  }
  // Left and A together sum to -2 and clamp to -1; Left and D cancel to 0, which lets the
  // controller decide.
  keys = std::clamp(keys, -1.f, 1.f);
  if (keys != 0.f) return keys;

  float pad = 0.f;
  if (name == kAxisHorizontal) {
    pad = padX_;
    // The d-pad overrides the stick, and with opposite directions held the later test wins: left
    // or down.
    if (pad_[Index(PadButton::DpadRight)].held) pad = 1.f;
    if (pad_[Index(PadButton::DpadLeft)].held) pad = -1.f;
  } else if (name == kAxisVertical) {
    pad = padY_;
    if (pad_[Index(PadButton::DpadUp)].held) pad = 1.f;
    if (pad_[Index(PadButton::DpadDown)].held) pad = -1.f;
  }
  // Values outside the dead zone pass unscaled: with 0.2, a stick at 0.25 reads 0.25.
  return std::fabs(pad) < bindings_.padDeadZone ? 0.f : pad;
}

void VirtualJoystick::SetInput(float horizontal, float vertical) {
  if (!std::isfinite(horizontal) || !std::isfinite(vertical)) {
    ResetInput();
    return;
  }
  // (3, 4) has length 5 and becomes (0.6, 0.8), keeping its direction.
  const float len = std::hypot(horizontal, vertical);
  if (len > 1.f) {
    horizontal /= len;
    vertical /= len;
  }
  h_ = horizontal;
  v_ = vertical;
}

void VirtualJoystick::Drag(float dx, float dy, float radius) {
  // Written as a negation so that a NaN radius is refused too; the value then stays as it was.
  if (!(radius > 0.f)) return;
  SetInput(dx / radius, -dy / radius);
}

ScriptedInput& ScriptedInput::At(std::uint64_t frame, Step step) {
  steps_.emplace(frame, std::move(step));
  return *this;
}

ScriptedInput& ScriptedInput::TapKey(std::uint64_t frame, Key key) { return HoldKey(frame, frame, key); }

// Holding from 3 to 5 reads as held in frames 3, 4 and 5, with the release seen in frame 6.
ScriptedInput& ScriptedInput::HoldKey(std::uint64_t first, std::uint64_t last, Key key) {
  At(first, [key](Input& in) { in.SetKey(key, true); });
  return At(last + 1, [key](Input& in) { in.SetKey(key, false); });
}

ScriptedInput& ScriptedInput::TapButton(std::uint64_t frame, std::string_view name) {
  std::string n(name);
  At(frame, [n](Input& in) { in.SetVirtualButton(n, true); });
  return At(frame + 1, [n](Input& in) { in.SetVirtualButton(n, false); });
}

ScriptedInput& ScriptedInput::Tap(std::uint64_t frame, float x, float y, int fingerId) {
  At(frame, [=](Input& in) { in.BeginTouch(fingerId, x, y); });
  return At(frame + 1, [=](Input& in) { in.EndTouch(fingerId, x, y); });
}

void ScriptedInput::Feed(Input& input, std::uint64_t frame) {
  auto [first, last] = steps_.equal_range(frame);
  for (auto it = first; it != last; ++it) it->second(input);
}

// If the last step belongs to a tap at frame 10, its release is at 11, so Done(10) is false and
// Done(11) true.
bool ScriptedInput::Done(std::uint64_t frame) const { return steps_.empty() || steps_.rbegin()->first <= frame; }

}  // namespace kx
