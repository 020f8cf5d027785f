#pragma once
// Interactive nodes: buttons, toggles, sliders, input fields, scroll views and the on-screen
// stick and buttons of the match. The UiSystem routes touches to them: the topmost graphic
// under a finger picks the nearest PointerTarget at or above it.
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/input/input.h"
#include "engine/ui/events.h"
#include "engine/ui/graphics.h"

namespace kx::ui {

struct PointerEvent {
  int fingerId = 0;
  Vec2 position;       ///< canvas units
  Vec2 pressPosition;  ///< where the finger went down, canvas units
  Vec2 delta;          ///< movement since the last event, canvas units
  Input* input = nullptr;
};

/// Receives touches that land on its node or on a node below it.
class PointerTarget : public Component {
 public:
  /// False makes the touch stop here without effect (a disabled button still blocks).
  virtual bool AcceptsPointer() const { return isActiveAndEnabled(); }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  /// Released over the node it was pressed on, without having been taken over by a drag.
  virtual void OnPointerClick(const PointerEvent&) {}
  /// A drag that starts on a node below this one passes to this one (scroll views).
  virtual bool TakesDragsFromChildren() const { return false; }
};

/// Base of the controls a player can use; `interactable` false makes it ignore touches.
class Selectable : public PointerTarget {
 public:
  bool interactable = true;
  /// Graphic drawn greyed (colour x disabledTint) while not interactable (optional).
  Handle<Graphic> targetGraphic;
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
  /// Interactable, enabled and active.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  bool AcceptsPointer() const override { return IsInteractable(); }
};

class Button : public Selectable {
 public:
  Event<> onClick;
  void OnPointerClick(const PointerEvent&) override;
};

class Toggle : public Selectable {
 public:
  /// Shown while on (a checkmark), hidden while off.
  Handle<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  /// Sets the state; notifies when it changed.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick(const PointerEvent&) override;

 protected:
  void OnEnable() override { UpdateGraphic(); }

 private:
  void UpdateGraphic();
  bool isOn_ = false;
};

enum class SliderDirection { LeftToRight, BottomToTop };

class Slider : public Selectable {
 public:
  SliderDirection direction = SliderDirection::LeftToRight;
  bool wholeNumbers = false;
  /// Stretched from the start to the value.
  Handle<RectTransform> fillRect;
  /// Placed at the value.
  Handle<RectTransform> handleRect;
  Event<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  /// 0..1 between min and max (0 when they are equal).
  float normalizedValue() const;
  /// Sets the range and clamps the value into it (notifies when the value moved).
  void SetRange(float min, float max);
  /// Clamped (and rounded with wholeNumbers); notifies when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * t); }

  void OnPointerDown(const PointerEvent& e) override { SetFromPointer(e); }
  void OnDrag(const PointerEvent& e) override { SetFromPointer(e); }

 protected:
  void OnEnable() override { UpdateVisuals(); }

 private:
  float Clamp(float v) const;
  void SetFromPointer(const PointerEvent& e);
  void UpdateVisuals();
  float min_ = 0, max_ = 1, value_ = 0;
};

enum class ContentType { Standard, Password, EmailAddress, IntegerNumber };

/// A one-line text entry. Focus comes with a click; typed text goes to the focused field.
class InputField : public Selectable {
 public:
  /// Most UTF-16 code units the text may hold; 0 = no limit.
  int characterLimit = 0;
  /// How the text is shown and typed. Assigning it redraws the text at once, so a password
  /// is masked whether its type is set before or after its text.
  class ContentTypeField {
   public:
    explicit ContentTypeField(InputField& owner) : owner_(owner) {}
    ContentTypeField(const ContentTypeField&) = delete;
    ContentTypeField& operator=(ContentType type) {
      value_ = type;
      owner_.UpdateVisuals();
      return *this;
    }
    operator ContentType() const { return value_; }

   private:
    InputField& owner_;
    ContentType value_ = ContentType::Standard;
  };
  ContentTypeField contentType{*this};
  /// Shows the text; for a password it only ever holds one "*" per character.
  Handle<Text> textComponent;
  /// Shown while the text is empty.
  Handle<Graphic> placeholder;
  Event<const std::string&> onValueChanged;
  /// Focus left the field (Enter, a click elsewhere, DeactivateInputField).
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  /// Sets the text, cut to the limit at a whole character; notifies when it changed.
  void SetText(std::string_view utf8);
  void SetTextWithoutNotify(std::string_view utf8);
  /// Types text at the end (control characters dropped, limit kept); notifies when changed.
  void Append(std::string_view utf8);
  /// Removes the last character.
  void Backspace();

  bool isFocused() const;
  void ActivateInputField();
  void DeactivateInputField();
  /// The focused field, if any.
  static InputField* Focused();

  void OnPointerClick(const PointerEvent&) override;

 protected:
  void OnEnable() override { UpdateVisuals(); }
  void OnDisable() override;
  /// A text component attached after the text gets it (masked) by the time it is drawn.
  void LateUpdate() override;

 private:
  void Apply(std::string next, bool notify);
  void UpdateVisuals();
  std::string text_;
  Text* shownIn_ = nullptr;
  static inline Handle<InputField> focused_;
};

/// UTF-16 code units of a UTF-8 text (a character outside the basic plane counts 2).
int Utf16Length(std::string_view utf8);
/// The longest prefix of whole characters that fits in `limit` UTF-16 code units.
std::string_view CutToUtf16Limit(std::string_view utf8, int limit);

/// Scrolls its content node by dragging; only the part inside its own rect is drawn or
/// touched. The content's top edge starts at the view's top edge.
class ScrollRect : public PointerTarget {
 public:
  Handle<RectTransform> content;
  bool horizontal = false;
  bool vertical = true;

  /// 1 at the top of the content, 0 at its bottom (1 when everything fits).
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float t);

  void OnDrag(const PointerEvent& e) override;
  bool TakesDragsFromChildren() const override { return true; }

 private:
  float Overflow() const;
};

/// An on-screen button of the match: pressing it presses the virtual button `buttonName`.
class OnScreenButton : public PointerTarget {
 public:
  std::string buttonName = "Action";
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

 protected:
  void OnDisable() override;

 private:
  Input* pressedOn_ = nullptr;
};

/// The on-screen stick: dragging from the node's centre deflects it; `range` canvas units is
/// full deflection. Letting go, or hiding it, recentres it.
class OnScreenStick : public PointerTarget {
 public:
  float range = 100;
  /// Moved with the deflection (optional).
  Handle<RectTransform> handle;

  VirtualJoystick& joystick() { return joystick_; }
  const VirtualJoystick& joystick() const { return joystick_; }
  /// Recentres the stick and its handle.
  void ResetInput();

  void OnPointerDown(const PointerEvent& e) override { Follow(e); }
  void OnDrag(const PointerEvent& e) override { Follow(e); }
  void OnPointerUp(const PointerEvent&) override { ResetInput(); }

 protected:
  void OnDisable() override { ResetInput(); }

 private:
  void Follow(const PointerEvent& e);
  VirtualJoystick joystick_;
};

}  // namespace kx::ui
