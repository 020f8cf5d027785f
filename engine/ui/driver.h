#pragma once
// Drives the interface the way a player would, for tests: clicks, typing, sliders and toggles
// go through real touches and keys, one frame at a time. Every action checks first that the
// node can be used (visible, interactable, not covered) and otherwise fails with a reason
// and a dump of the tree in error(). Paths are "Root/Child/Grandchild" from a root object's
// name ("Row[2]" is the third child named Row); a single name finds the first object of that
// name anywhere.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui_system.h"

namespace kx::ui {

class UiDriver {
 public:
  explicit UiDriver(UiSystem& ui) : ui_(ui) {}

  /// The object at `path`, or null.
  GameObject* Find(std::string_view path) const;

  /// A tap in the middle of the node; false unless it is visible, interactable and the
  /// topmost thing there. Runs two frames (down, up).
  bool Click(std::string_view path);
  /// Focuses the input field with a click, empties it and types `text` (one frame).
  bool Type(std::string_view path, std::string_view text);
  /// Drags the slider to `value` (a press at its place, then the exact value).
  bool SetSlider(std::string_view path, float value);
  /// Clicks the toggle when it is not already in that state.
  bool SetToggle(std::string_view path, bool on);
  /// A tap at a screen point (pixels, origin top-left). Two frames.
  void Touch(float x, float y);
  /// A key down for one frame, then up. Two frames.
  void PressKey(Key key);
  /// Runs frames.
  void Step(int frames = 1);

  /// Text shown by the node: an input field's text, else its Text, else the first Text
  /// below it. Nullopt when there is none.
  std::optional<std::string> ReadText(std::string_view path) const;
  /// The node's graphic colour.
  std::optional<Color> ReadColor(std::string_view path) const;
  /// Active in the hierarchy, on a canvas.
  bool Visible(std::string_view path) const;
  bool Interactable(std::string_view path) const;
  /// The texts of every visible Text at or below the node, in drawing order (toasts under
  /// their parent, rows of a list).
  std::vector<std::string> VisibleTexts(std::string_view path) const;
  /// Every visible text on every canvas, bottom canvas first (what a player can read now).
  std::vector<std::string> ScreenTexts() const;

  /// The whole interface tree, one node a line (passwords masked), for failure messages.
  std::string Dump() const;
  /// Why the last failed action failed.
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string why);
  bool CheckUsable(std::string_view path, GameObject*& node);
  Vec2 ScreenCenter(GameObject& node) const;

  UiSystem& ui_;
  std::string error_;
  int finger_ = 1000;
};

}  // namespace kx::ui
