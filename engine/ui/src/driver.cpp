/*
 * Drives the interface from code much as a person would: it finds nodes by name path, feeds
 * touches, keys and text to the input, and runs engine frames so that the interface reacts. Click,
 * Type and SetSlider first go through CheckUsable, which refreshes the layout and hit-tests the
 * node's centre. A failed action returns false and leaves its reason, with a dump of the node
 * tree, in error_. The reading methods run no frame and no layout, so they report the state as it
 * stands.
 */
#include "engine/ui/driver.h"

#include <fmt/format.h>

#include "engine/ui/build.h"

namespace kx::ui {

namespace {
// Starts at the node itself, so a node carrying a Canvas is its own answer and the nearest canvas
// wins. The canvas may be disabled; CheckUsable tests for that.
Canvas* CanvasOf(const GameObject& node) {
  for (const Transform* t = &node.transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) return c;
  return nullptr;
}
}  // namespace

GameObject* UiDriver::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  // Without a slash, substr(0, npos) yields the whole path, so `first` is then the complete name.
  const std::string_view first = path.substr(0, slash);
  const auto objects = ui_.engine().Objects();
  if (slash == std::string_view::npos) {
    // Roots get a pass of their own, so a nested node of the same name that is listed earlier
    // cannot hide a root.
    for (GameObject* o : objects)
      if (!o->transform().parent() && o->name() == first) return o;
    for (GameObject* o : objects)
      if (o->name() == first) return o;
    return nullptr;
  }
  // Walk down child names from every root of that name; the first full match wins.
  const std::string rest(path.substr(slash + 1));
  for (GameObject* o : objects) {
    if (o->transform().parent() || o->name() != first) continue;
    if (GameObject* found = FindByPath(o, rest)) return found;
  }
  return nullptr;
}

// The result is false every time, so that callers can write `return Fail(...)`. The dump is taken
// here, while the tree still shows the failing state.
bool UiDriver::Fail(std::string why) {
  error_ = std::move(why) + "\n" + Dump();
  return false;
}

Vec2 UiDriver::ScreenCenter(GameObject& node) const {
  RectTransform* rt = node.GetComponent<RectTransform>();
  Canvas* canvas = CanvasOf(node);
  // Callers cannot tell this default value from a real point, so CheckUsable rules out both cases
  // before it asks for the centre.
  if (!rt || !canvas) return {};
  return ui_.CanvasToScreen(*canvas, rt->CanvasRect().center());
}

// The tests run from the broadest obstacle to the narrowest, so the message names the first thing
// in the way. `node` may be set even when the result is false.
bool UiDriver::CheckUsable(std::string_view path, GameObject*& node) {
  // The rects and the hit test below depend on computed positions, which would be stale if
  // something moved since the last layout.
  ui_.UpdateLayout();
  node = Find(path);
  const std::string p(path);
  if (!node) return Fail("no node at '" + p + "'");
  if (!node->activeInHierarchy()) return Fail("'" + p + "' is hidden");
  Canvas* canvas = CanvasOf(*node);
  if (!canvas || !canvas->enabled()) return Fail("'" + p + "' is not on a canvas");
  RectTransform* rt = node->GetComponent<RectTransform>();
  if (!rt) return Fail("'" + p + "' is not an interface node");
  const Rect r = rt->CanvasRect();
  if (r.width <= 0 || r.height <= 0) return Fail("'" + p + "' has no size");
  PointerTarget* own = nullptr;
  // With several enabled targets on the node the last one is kept, and the hit test must return
  // exactly that one.
  for (PointerTarget* t : node->GetComponents<PointerTarget>())
    if (t->enabled()) own = t;
  if (!own) return Fail("'" + p + "' does not take touches");
  if (!own->AcceptsPointer()) return Fail("'" + p + "' is not interactable");
  const Vec2 c = ScreenCenter(*node);
  // The far edges are exclusive: on a screen 800 wide, x = 799.5 passes and x = 800 is off screen.
  if (c.x < 0 || c.y < 0 || c.x >= ui_.input().ScreenWidth() || c.y >= ui_.input().ScreenHeight())
    return Fail("'" + p + "' is off screen");
  Hit hit = ui_.HitTest(c.x, c.y);
  // Only the centre is probed. Another target there counts as a cover even if it belongs to a
  // child of this node, while a cover elsewhere on the node goes unnoticed.
  if (hit.target != own) {
    const std::string by = hit.graphic ? hit.graphic->gameObject()->name() : std::string("nothing");
    return Fail("'" + p + "' is covered by '" + by + "'");
  }
  return true;
}

bool UiDriver::Click(std::string_view path) {
  GameObject* node = nullptr;
  if (!CheckUsable(path, node)) return false;
  const Vec2 c = ScreenCenter(*node);
  // Success means that the touch was delivered; whether it had an effect is for the caller to
  // check, as Type and SetToggle do.
  Touch(c.x, c.y);
  return true;
}

bool UiDriver::Type(std::string_view path, std::string_view text) {
  GameObject* node = nullptr;
  if (!CheckUsable(path, node)) return false;
  InputField* field = node->GetComponent<InputField>();
  if (!field) return Fail("'" + std::string(path) + "' is not an input field");
  if (!Click(path)) return false;
  // AddText names no field, so the text can reach this one only through the focus that the click
  // was meant to give.
  if (!field->isFocused()) return Fail("'" + std::string(path) + "' did not take the focus");
  field->SetText("");  // as select-all and delete
  ui_.input().AddText(text);
  Step();
  return true;
}

bool UiDriver::SetSlider(std::string_view path, float value) {
  GameObject* node = nullptr;
  if (!CheckUsable(path, node)) return false;
  Slider* slider = node->GetComponent<Slider>();
  if (!slider) return Fail("'" + std::string(path) + "' is not a slider");
  // Press where the value lies, then settle on the exact value as a fine drag would.
  RectTransform* rt = node->GetComponent<RectTransform>();
  const Rect r = rt->CanvasRect();
  const float span = slider->maxValue() - slider->minValue();
  // The value's share of the range: 2.5 in 0..10 gives 0.25. Values outside the range press at an
  // end, and an empty range gives 0 instead of a division by zero.
  const float t = span != 0 ? std::clamp((value - slider->minValue()) / span, 0.f, 1.f) : 0.f;
  Vec2 at = slider->direction == SliderDirection::LeftToRight ? Vec2{r.x + r.width * t, r.center().y}
                                                              : Vec2{r.center().x, r.y + r.height * t};
  // A share of 1 lands exactly on the right or top edge; stepping back 0.01 canvas units keeps the
  // press inside the rect.
  at.x = std::min(at.x, r.xMax() - 0.01f);
  at.y = std::min(at.y, r.yMax() - 0.01f);
  const Vec2 s = ui_.CanvasToScreen(*CanvasOf(*node), at);
  // Each touch takes a new finger id, and its begin and end must carry the same one.
  const int f = ++finger_;
  ui_.input().BeginTouch(f, s.x, s.y);
  Step();
  // Set after the frame that handles the press, so that frame cannot replace the exact value with
  // one derived from the finger's position.
  slider->SetValue(value);
  ui_.input().EndTouch(f, s.x, s.y);
  Step();
  return true;
}

bool UiDriver::SetToggle(std::string_view path, bool on) {
  GameObject* node = Find(path);
  Toggle* toggle = node ? node->GetComponent<Toggle>() : nullptr;
  if (!toggle) return Fail("'" + std::string(path) + "' is not a toggle");
  // A toggle already in the wanted state succeeds untouched, even when it is hidden or covered.
  if (toggle->isOn() == on) return true;
  if (!Click(path)) return false;
  if (toggle->isOn() != on) return Fail("'" + std::string(path) + "' did not change");
  return true;
}

void UiDriver::Touch(float x, float y) {
  const int f = ++finger_;
  ui_.input().BeginTouch(f, x, y);
  // Press and release are given a frame each, so that one frame runs with the finger down.
  Step();
  ui_.input().EndTouch(f, x, y);
  Step();
}

void UiDriver::PressKey(Key key) {
  ui_.input().SetKey(key, true);
  Step();
  ui_.input().SetKey(key, false);
  Step();
}

void UiDriver::Step(int frames) {
  for (int i = 0; i < frames; ++i) ui_.engine().RunFrame();
}

std::optional<std::string> UiDriver::ReadText(std::string_view path) const {
  GameObject* node = Find(path);
  if (!node) return std::nullopt;
  // The input field comes first, so its content is returned and not a label among its children. An
  // empty string means empty text; nullopt means there was nothing to read.
  if (InputField* f = node->GetComponent<InputField>()) return f->text();
  if (Text* t = node->GetComponent<Text>()) return t->text;
  if (Text* t = node->GetComponentInChildren<Text>(true)) return t->text;
  return std::nullopt;
}

std::optional<Color> UiDriver::ReadColor(std::string_view path) const {
  GameObject* node = Find(path);
  Graphic* g = node ? node->GetComponent<Graphic>() : nullptr;
  if (!g) return std::nullopt;
  // This is the graphic's own colour, before Draw multiplies it by the context's dim.
  return g->color;
}

bool UiDriver::Visible(std::string_view path) const {
  GameObject* node = Find(path);
  // Weaker than CheckUsable: size, screen position, covering nodes and the canvas's enabled state
  // play no part.
  return node && node->activeInHierarchy() && CanvasOf(*node);
}

bool UiDriver::Interactable(std::string_view path) const {
  GameObject* node = Find(path);
  Selectable* s = node ? node->GetComponent<Selectable>() : nullptr;
  return s && s->IsInteractable();
}

std::vector<std::string> UiDriver::VisibleTexts(std::string_view path) const {
  std::vector<std::string> out;
  GameObject* node = Find(path);
  if (!node || !node->activeInHierarchy()) return out;
  for (Text* t : node->GetComponentsInChildren<Text>())
    if (t->enabled()) out.push_back(t->DisplayedText());
  return out;
}

std::vector<std::string> UiDriver::ScreenTexts() const {
  std::vector<std::string> out;
  for (Canvas* c : ui_.Canvases())
    for (Text* t : c->gameObject()->GetComponentsInChildren<Text>())
      if (t->enabled()) out.push_back(t->DisplayedText());
  return out;
}

namespace {
// Writes one line per node, indented two spaces a level, such as "  Play (hidden) [10,20 100x40]
// button". The hidden mark reflects the node's own switch, so children of a hidden parent are not
// marked for it.
void DumpNode(const GameObject& node, int depth, std::string& out) {
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + node.name();
  if (!node.activeSelf()) out += " (hidden)";
  if (auto* rt = node.GetComponent<RectTransform>()) {
    const Rect r = rt->CanvasRect();
    out += fmt::format(" [{:.0f},{:.0f} {:.0f}x{:.0f}]", r.x, r.y, r.width, r.height);
  }
  if (auto* c = node.GetComponent<Canvas>()) out += fmt::format(" canvas(order {})", c->sortOrder);
  if (auto* s = node.GetComponent<Selectable>()) {
    if (dynamic_cast<Button*>(s)) out += " button";
    else if (auto* t = dynamic_cast<Toggle*>(s)) out += t->isOn() ? " toggle(on)" : " toggle(off)";
    else if (auto* sl = dynamic_cast<Slider*>(s)) out += fmt::format(" slider({})", sl->value());
    else if (auto* f = dynamic_cast<InputField*>(s)) out += f->isFocused() ? " input(focused)" : " input";
    if (!s->interactable) out += " not-interactable";
  }
  if (auto* t = node.GetComponent<Text>()) out += " \"" + t->DisplayedText() + "\"";
  if (auto* g = node.GetComponent<Graphic>(); g && !node.GetComponent<Text>())
    out += fmt::format(" colour({:.2f},{:.2f},{:.2f},{:.2f})", g->color.r, g->color.g, g->color.b, g->color.a);
  out += "\n";
  for (Transform* child : node.transform().children())
    if (!child->gameObject().destroyed()) DumpNode(child->gameObject(), depth + 1, out);
}
}  // namespace

std::string UiDriver::Dump() const {
  std::string out;
  // Roots without a RectTransform are left out, which keeps objects outside the interface from
  // filling the dump.
  for (GameObject* o : ui_.engine().Objects())
    if (!o->transform().parent() && o->GetComponent<RectTransform>()) DumpNode(*o, 0, out);
  return out;
}

}  // namespace kx::ui
