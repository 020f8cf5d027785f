#pragma once
// A headless engine with the interface system and a driver, plus small node builders.
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/build.h"
#include "engine/ui/driver.h"
#include "engine/ui/ui_system.h"

namespace kx::ui::testing {

struct UiFixture {
  Engine engine;
  Input input;
  UiSystem ui{engine, input};
  UiDriver driver{ui};
  Canvas* canvas = CreateCanvas(engine, "Canvas");

  GameObject* root() const { return canvas->gameObject(); }

  /// A node of `size` centred at canvas point `at` (anchors bottom-left).
  static RectTransform* Box(GameObject* parent, std::string name, Vec2 at, Vec2 size) {
    RectTransform* rt = CreateNode(parent, std::move(name));
    rt->Place({0, 0}, at, size);
    return rt;
  }
  static Button* MakeButton(GameObject* parent, std::string name, Vec2 at, Vec2 size, std::string label = "") {
    RectTransform* rt = Box(parent, std::move(name), at, size);
    rt->gameObject()->AddComponent<Image>();
    Button* b = rt->gameObject()->AddComponent<Button>();
    if (!label.empty()) {
      Text* t = AddNode<Text>(rt->gameObject(), "Label");
      t->rectTransform()->Stretch();
      t->text = std::move(label);
    }
    return b;
  }
};

}  // namespace kx::ui::testing
