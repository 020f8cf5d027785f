/*
 * On-screen touch input and its visibility. The stick turns a pointer position into a joystick
 * value and its handle is then placed from what the joystick reports. Buttons set a virtual button
 * on the input and apply it at once. The view shows the controls only while no other kind of
 * device was used last.
 */
#include "game/present/mobile_controls.h"

#include "engine/ui/rect_transform.h"

namespace kx {

void OnScreenStick::Move(const ui::PointerEvent& e) {
  const ui::RectTransform* rt = gameObject()->GetComponent<ui::RectTransform>();
  if (!rt || !(radius > 0.f)) return;
  const Vec2 centre = rt->CanvasRect().center();
  // With a radius of 50, a pointer 25 right of the centre gives 0.5 across.
  joystick.SetInput((e.position.x - centre.x) / radius, (e.position.y - centre.y) / radius);
  Follow();
}

void OnScreenStick::Follow() {
  GameObject* h = handle.Get();
  if (!h) return;
  if (auto* rt = h->GetComponent<ui::RectTransform>())
    rt->anchoredPosition = {joystick.Horizontal() * radius, joystick.Vertical() * radius};
}

void OnScreenStick::OnDisable() {
  // Without the reset, a direction held while the stick is hidden would stay in force.
  joystick.ResetInput();
  Follow();
}

void OnScreenButton::OnPointerDown(const ui::PointerEvent&) {
  if (!input) return;
  held_ = true;
  input->SetVirtualButton(button, true);
  input->ApplyVirtualPresses();  // the match may read its input before the interface ran
}

void OnScreenButton::Release() {
  // A release without an earlier accepted press leaves the virtual button alone.
  if (!held_ || !input) return;
  held_ = false;
  input->SetVirtualButton(button, false);
  input->ApplyVirtualPresses();
}

std::string KeyFor(const InputBindings& bindings, std::string_view button) {
  for (const auto& [key, name] : bindings.keyButtons)
    if (name == button) return std::string(KeyName(key));
  return {};
}

void OnScreenControlsView::Follow() {
  GameObject* c = controls.Get();
  if (!c) return;
  const InputDevice d = input ? input->LastDevice() : InputDevice::None;
  const bool show = wanted && (d == InputDevice::None || d == InputDevice::Pointer);
  if (c->activeSelf() != show) c->SetActive(show);
}

}  // namespace kx
