/*
 * Turns touches and typed text into control state, and control state into what the nodes show.
 * User actions and the public setters meet in one method per control, such as SetValue or Apply,
 * which stores the new state, refreshes the visuals and only then notifies, so listeners see a
 * finished change. Setting a state that is already held notifies nobody. Input fields share a
 * single static focus handle, so at most one is focused at a time. The scroll view and the stick
 * work from rects computed by the last layout, and the on-screen controls release their input when
 * disabled.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>

namespace kx::ui {

void Button::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) onClick.Invoke();
}

// ---- Toggle -------------------------------------------------------------------------------

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  UpdateGraphic();
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::UpdateGraphic() {
  // Switches the graphic's whole object, so anything below the checkmark hides with it.
  if (Graphic* g = graphic.Get()) g->gameObject()->SetActive(isOn_);
}

// ---- Slider -------------------------------------------------------------------------------

float Slider::Clamp(float v) const {
  // NaN would pass through std::clamp unchanged, so it becomes the minimum.
  if (std::isnan(v)) v = min_;
  // std::clamp needs ordered bounds, and a range may run backwards. With min 10 and max 0, a value
  // of 7.5 is kept and normalises to 0.25.
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  if (max_ == min_) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}

void Slider::SetRange(float min, float max) {
  if (std::isnan(min) || std::isnan(max)) return;
  min_ = min;
  max_ = max;
  SetValue(value_);
  // Needed even when the value stayed put, since SetValue then returns early. A value of 5 moves
  // from 0.5 to 0.25 when the range grows from 0..10 to 0..20.
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  const float next = Clamp(v);
  if (next == value_) return;
  value_ = next;
  UpdateVisuals();
  onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  UpdateVisuals();
}

// Pointer and rect are both in canvas units. With the rect starting at 100 and 200 wide, a touch
// at 150 gives t = 0.25, which is 2 in a range of 0..8. Drags may leave the rect, hence the clamp
// on t.
void Slider::SetFromPointer(const PointerEvent& e) {
  if (!IsInteractable()) return;
  RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  if (!rt) return;
  const Rect r = rt->CanvasRect();
  float t = 0;
  if (direction == SliderDirection::LeftToRight) t = r.width > 0 ? (e.position.x - r.x) / r.width : 0;
  else t = r.height > 0 ? (e.position.y - r.y) / r.height : 0;
  SetNormalizedValue(std::clamp(t, 0.f, 1.f));
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const bool horizontal = direction == SliderDirection::LeftToRight;
  // Only the anchors along the slider's direction are written; the other axis keeps its authored
  // layout.
  if (RectTransform* fill = fillRect.Get()) {
    if (horizontal) {
      fill->anchorMin.x = 0;
      fill->anchorMax.x = t;
    } else {
      fill->anchorMin.y = 0;
      fill->anchorMax.y = t;
    }
  }
  if (RectTransform* h = handleRect.Get()) {
    if (horizontal) h->anchorMin.x = h->anchorMax.x = t;
    else h->anchorMin.y = h->anchorMax.y = t;
  }
}

// ---- Input field --------------------------------------------------------------------------

namespace {
// Length of the UTF-8 sequence starting with byte `b` (1 for stray continuation bytes).
std::size_t SequenceLength(unsigned char b) {
  // Checked from the highest lead byte down: 0xE2, which starts "€", fails the first test and
  // gives 3.
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}
}  // namespace

int Utf16Length(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = SequenceLength(static_cast<unsigned char>(s[i]));
    n += len == 4 ? 2 : 1;
    i += len;
  }
  return n;
}

std::string_view CutToUtf16Limit(std::string_view s, int limit) {
  if (limit <= 0) return s;
  int units = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t len = SequenceLength(static_cast<unsigned char>(s[i]));
    const int u = len == 4 ? 2 : 1;
    // Stops before a character that would pass the limit or whose bytes are cut off at the end.
    // With limit 3, "ab" followed by an emoji gives "ab", because the emoji needs 2 units and only
    // 1 is left.
    if (units + u > limit || i + len > s.size()) break;
    units += u;
    i += len;
  }
  return s.substr(0, i);
}

void InputField::SetText(std::string_view utf8) { Apply(std::string(utf8), true); }
void InputField::SetTextWithoutNotify(std::string_view utf8) { Apply(std::string(utf8), false); }

void InputField::Apply(std::string next, bool notify) {
  // The cut is a view into `next`, so it is copied into its own string before `next` is replaced.
  if (characterLimit > 0) next = std::string(CutToUtf16Limit(next, characterLimit));
  if (next == text_) {
    // Unchanged text is still shown again, which is how a text component attached later gets
    // filled.
    UpdateVisuals();
    return;
  }
  text_ = std::move(next);
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::Append(std::string_view utf8) {
  std::string typed;
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of multi-byte characters are all 0x80 or above, so this filter never splits one.
    if (u < 0x20 || u == 0x7F) continue;  // one line: no breaks, tabs or other controls
    typed += c;
  }
  // Applies to typed text only; SetText takes its string without this filter.
  if (contentType == ContentType::IntegerNumber)
    std::erase_if(typed, [](char c) { return !(c >= '0' && c <= '9') && c != '-'; });
  if (typed.empty()) return;
  Apply(text_ + typed, true);
}

void InputField::Backspace() {
  if (text_.empty()) return;
  // Steps back over continuation bytes (10xxxxxx) to the lead byte. For "a€", 4 bytes long, i goes
  // from 3 to 1 and "a" remains.
  std::size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  Apply(text_.substr(0, i), true);
}

bool InputField::isFocused() const { return focused_.Refers(this) && focused_.Get(); }

InputField* InputField::Focused() { return focused_.Get(); }

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  InputField* current = focused_.Get();
  if (current == this) return;
  // The old field ends its edit, and fires onEndEdit, before this one takes the focus.
  if (current) current->DeactivateInputField();
  focused_ = this;
}

void InputField::DeactivateInputField() {
  if (!isFocused()) return;
  // Cleared before the event, so a listener that deactivates this field again returns at the check
  // above instead of firing twice.
  focused_.reset();
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(const PointerEvent&) { ActivateInputField(); }

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::LateUpdate() {
  // Catches a component that was assigned, swapped or destroyed since the text was last shown.
  if (textComponent.Get() != shownIn_) UpdateVisuals();
}

void InputField::UpdateVisuals() {
  shownIn_ = textComponent.Get();
  if (Text* t = textComponent.Get()) {
    t->displayOverride.reset();
    // Counts every byte that is not a continuation byte, giving one asterisk per character: "a€"
    // shows as "**".
    if (contentType == ContentType::Password) {
      // The text component never holds the secret, so nothing that reads or dumps it can leak it.
      t->text = std::string(
          static_cast<std::size_t>(std::count_if(
              text_.begin(), text_.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; })),
          '*');
    } else {
      t->text = text_;
    }
  }
  if (Graphic* p = placeholder.Get()) p->gameObject()->SetActive(text_.empty());
}

// ---- Scroll view --------------------------------------------------------------------------

float ScrollRect::Overflow() const {
  RectTransform* c = content.Get();
  RectTransform* self = gameObject()->GetComponent<RectTransform>();
  if (!c || !self) return 0;
  // Zero when the content fits, which pins the scroll position to the top.
  return std::max(0.f, c->rect().height - self->rect().height);
}

float ScrollRect::verticalNormalizedPosition() const {
  const float overflow = Overflow();
  RectTransform* c = content.Get();
  if (overflow <= 0 || !c) return 1;
  // The content's y runs from 0 at the top to the overflow at the bottom. Content 1000 high in a
  // view of 400 overflows by 600, so y = 150 gives 0.75.
  return std::clamp(1 - c->anchoredPosition.y / overflow, 0.f, 1.f);
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
  RectTransform* c = content.Get();
  if (!c) return;
  c->anchoredPosition.y = (1 - std::clamp(t, 0.f, 1.f)) * Overflow();
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  RectTransform* c = content.Get();
  if (!c) return;
  if (vertical) c->anchoredPosition.y = std::clamp(c->anchoredPosition.y + e.delta.y, 0.f, Overflow());
  if (horizontal) {
    RectTransform* self = gameObject()->GetComponent<RectTransform>();
    const float over = self ? std::max(0.f, c->rect().width - self->rect().width) : 0.f;
    // Horizontal scrolling runs the other way: x goes from 0 down to minus the overflow as the
    // content moves left.
    c->anchoredPosition.x = std::clamp(c->anchoredPosition.x + e.delta.x, -over, 0.f);
  }
}

// ---- On-screen controls -------------------------------------------------------------------

void OnScreenButton::OnPointerDown(const PointerEvent& e) {
  if (!e.input) return;
  // Remembered so that OnDisable, which gets no event, can still release a held button.
  pressedOn_ = e.input;
  e.input->SetVirtualButton(buttonName, true);
}

void OnScreenButton::OnPointerUp(const PointerEvent& e) {
  if (Input* in = e.input ? e.input : pressedOn_) in->SetVirtualButton(buttonName, false);
  pressedOn_ = nullptr;
}

void OnScreenButton::OnDisable() {
  if (pressedOn_) pressedOn_->SetVirtualButton(buttonName, false);
  pressedOn_ = nullptr;
}

void OnScreenStick::ResetInput() {
  joystick_.ResetInput();
  if (RectTransform* h = handle.Get()) h->anchoredPosition = {};
}

void OnScreenStick::Follow(const PointerEvent& e) {
  RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  // A range of zero or less would break the divisions below.
  if (!rt || range <= 0) return;
  // Measured from the node's centre, not from the press point, so an off-centre touch deflects at
  // once. With range 100, a finger 50 units to the right sends 0.5.
  const Vec2 d = e.position - rt->CanvasRect().center();
  joystick_.SetInput(d.x / range, d.y / range);
  // The handle follows what the joystick reports, not the raw finger offset.
  if (RectTransform* h = handle.Get()) h->anchoredPosition = Vec2{joystick_.Horizontal(), joystick_.Vertical()} * range;
}

}  // namespace kx::ui
