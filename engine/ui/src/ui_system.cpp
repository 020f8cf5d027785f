/*
 * Runs the interface each frame: a BeginFrame hook latches input, lays out the canvases, turns
 * touches into pointer calls on controls and feeds typed text to the focused field. Drawing
 * happens apart from that, in a pass the renderer calls. Hit testing and drawing share the same
 * tree walk and canvas order, so what is drawn last is also what a touch finds first. From Began
 * to Ended or Canceled, presses_ ties a finger id to the control it went down on.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/render/shader.h"

namespace kx::ui {

namespace {
UiSystem* g_current = nullptr;

// An empty `a` means no clip yet, so `b` passes through whole. Rectangles that do not overlap give
// a size of zero, not a negative one: x spans 0..10 and 20..30 give x0 = 20, x1 = 10 and width 0.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  const float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
  return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Visits the node and everything drawn above it, in drawing order, with the clip of the
// scroll views it lies in.
template <class Fn>
void Walk(GameObject& node, std::optional<Rect> clip, Fn& fn) {
  if (node.destroyed() || !node.activeSelf()) return;
  fn(node, clip);
  // Narrowed only after fn ran, so the scroll view's own graphics keep the outer clip and just its
  // descendants are cut to its rectangle. `clip` is a by-value copy, so siblings are unaffected.
  if (auto* scroll = node.GetComponent<ScrollRect>(); scroll && scroll->enabled())
    if (auto* rt = node.GetComponent<RectTransform>()) clip = Intersect(clip, rt->CanvasRect());
  for (Transform* child : node.transform().children()) Walk(child->gameObject(), clip, fn);
}

// The search starts on the graphic's own object and passes over disabled targets. An enabled
// target that refuses pointers is still returned; Process then ignores the touch instead of trying
// a parent.
PointerTarget* TargetAbove(Graphic* g) {
  for (Transform* t = &g->transform(); t; t = t->parent()) {
    for (PointerTarget* p : t->gameObject().GetComponents<PointerTarget>())
      if (p->enabled()) return p;
  }
  return nullptr;
}
}  // namespace

UiSystem::UiSystem(Engine& engine, Input& input) : engine_(engine), input_(input) {
  hook_ = engine_.AddHook(
      FramePhase::BeginFrame,
      [this] {
        input_.BeginFrame();
        Process();
        input_.ApplyVirtualPresses();  // on-screen buttons count in the frame they are touched
      },
      50);
  engine_.SetTouchCountSource([this] { return input_.TouchCount(); });
  defaultMaterial_ = Material::Create(FindShader(kUiDefaultShader));
  previous_ = g_current;
  g_current = this;
}

UiSystem::~UiSystem() {
  // The hook and the pass both capture `this`, so they must go before the object does. An attached
  // renderer is held by raw pointer and has to be alive here.
  engine_.RemoveHook(hook_);
  if (renderer_) renderer_->RemoveInterfacePass(pass_);
  engine_.SetTouchCountSource({});
  if (g_current == this) g_current = previous_;
}

UiSystem* UiSystem::Current() { return g_current; }

std::vector<Canvas*> UiSystem::Canvases() const {
  // Which canvases are on top of their trees changes only with the hierarchy (an object made
  // active or inactive, moved, a component added or destroyed); enabled flags and sort orders
  // are read afresh on every call.
  if (topLevelVersion_ != engine_.hierarchyVersion()) {
    topLevel_.clear();
    for (Canvas* c : engine_.FindObjectsOfType<Canvas>()) {
      // A canvas below another one is part of that one's tree.
      Transform* p = c->transform().parent();
      bool nested = false;
      // The ancestor's enabled flag is not looked at, so a canvas below a disabled one stays
      // nested and is left out along with it.
      for (; p && !nested; p = p->parent()) nested = p->gameObject().GetComponent<Canvas>() != nullptr;
      if (!nested) topLevel_.push_back(c);
    }
    topLevelVersion_ = engine_.hierarchyVersion();
  }
  std::vector<Canvas*> out;
  out.reserve(topLevel_.size());
  for (Canvas* c : topLevel_)
    if (c->enabled()) out.push_back(c);
  // HitTest walks this order backwards and Draw forwards; a stable sort keeps the two in agreement
  // for canvases with equal sortOrder.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

void UiSystem::UpdateLayout() {
  for (Canvas* c : Canvases()) c->UpdateLayout(input_.ScreenWidth(), input_.ScreenHeight());
}

Vec2 UiSystem::CanvasToScreen(const Canvas& canvas, Vec2 p) const {
  // Canvas y grows upwards and screen y downwards, hence the flip: at height 1080 and scale 2,
  // canvas point (100, 40) becomes (200, 1000).
  return {p.x * canvas.scale(), input_.ScreenHeight() - p.y * canvas.scale()};
}

Hit UiSystem::HitTest(float screenX, float screenY) {
  auto canvases = Canvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    canvas->UpdateLayout(input_.ScreenWidth(), input_.ScreenHeight());
    const Vec2 p = canvas->ScreenToCanvas(screenX, screenY, input_.ScreenHeight());
    Graphic* top = nullptr;
    auto visit = [&](GameObject& node, const std::optional<Rect>& clip) {
      if (clip && !clip->Contains(p)) return;
      for (Graphic* g : node.GetComponents<Graphic>()) {
        if (!g->enabled() || !g->raycastTarget) continue;
        RectTransform* rt = g->rectTransform();
        // Later nodes are drawn over earlier ones, so overwriting `top` leaves the topmost graphic
        // at the end of the walk.
        if (rt && rt->CanvasRect().Contains(p)) top = g;
      }
    };
    Walk(*canvas->gameObject(), std::nullopt, visit);
    // A hit ends the search even when no target is found, so a plain graphic with raycastTarget
    // set shields the canvases behind it.
    if (top) return {top, canvas, p, TargetAbove(top)};
  }
  return {};
}

PointerEvent UiSystem::Event(int finger, Vec2 pos, const Press& press) {
  PointerEvent e;
  e.fingerId = finger;
  e.position = pos;
  e.pressPosition = press.pressPosition;
  // Measured from press.last, so callers build the event before they move `last` forward.
  e.delta = pos - press.last;
  e.input = &input_;
  return e;
}

void UiSystem::Process() {
  UpdateLayout();
  for (int i = 0; i < input_.TouchCount(); ++i) {
    const Touch& t = input_.GetTouch(i);
    if (t.phase == TouchPhase::Began) {
      // Drops a press left under a reused finger id; otherwise, if this touch hits nothing, its
      // later moves would reach the old control.
      presses_.erase(t.fingerId);
      Hit hit = HitTest(t.x, t.y);
      InputField* focused = InputField::Focused();
      // Comes before the acceptance check, so touching empty space or a control that refuses
      // pointers also ends editing.
      if (focused && hit.target != focused) focused->DeactivateInputField();
      if (!hit.target || !hit.target->AcceptsPointer()) continue;
      Press press{hit.target, hit.canvas, hit.position, hit.position, false};
      presses_[t.fingerId] = press;
      hit.target->OnPointerDown(Event(t.fingerId, hit.position, press));
      continue;
    }
    auto it = presses_.find(t.fingerId);
    if (it == presses_.end()) continue;
    Press& press = it->second;
    Canvas* canvas = press.canvas.Get();
    PointerTarget* target = press.target.Get();
    const Vec2 pos = canvas ? canvas->ScreenToCanvas(t.x, t.y, input_.ScreenHeight()) : press.last;
    // A press whose canvas or target is gone is dropped with no further pointer calls.
    if (!canvas || !target) {
      presses_.erase(it);
      continue;
    }
    if (t.phase == TouchPhase::Moved) {
      // Distance is taken from the press position, so slow drags add up over frames. With a
      // threshold of 10, a press at (50, 50) is handed over at (50, 61) but not at (50, 60).
      if (!press.takenOver && Distance(pos, press.pressPosition) > dragThreshold && !target->TakesDragsFromChildren()) {
        // A drag on a row of a scroll list scrolls the list instead of pressing the row.
        for (Transform* p = target->transform().parent(); p; p = p->parent()) {
          PointerTarget* scroller = nullptr;
          for (PointerTarget* c : p->gameObject().GetComponents<PointerTarget>())
            if (c->enabled() && c->TakesDragsFromChildren()) scroller = c;
          if (!scroller) continue;
          target->OnPointerUp(Event(t.fingerId, pos, press));
          press.target = scroller;
          press.takenOver = true;
          target = scroller;
          // The scroller goes down at the previous position, so the OnDrag below still carries
          // this frame's movement: with last y 55 and current y 61, it gets a down with delta 0,
          // then a drag with delta 6.
          target->OnPointerDown(Event(t.fingerId, press.last, press));
          break;
        }
      }
      target->OnDrag(Event(t.fingerId, pos, press));
      press.last = pos;
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      const PointerEvent e = Event(t.fingerId, pos, press);
      target->OnPointerUp(e);
      // A click needs a real end, no scroll takeover, and the same target still under the finger;
      // Canceled gives only the pointer up.
      if (t.phase == TouchPhase::Ended && !press.takenOver && target->AcceptsPointer()) {
        Hit over = HitTest(t.x, t.y);
        if (over.target == target) target->OnPointerClick(e);
      }
      presses_.erase(it);
    }
  }
  ProcessKeys();
}

void UiSystem::ProcessKeys() {
  InputField* field = InputField::Focused();
  if (!field) return;
  if (!field->IsInteractable()) {
    field->DeactivateInputField();
    return;
  }
  // Text goes in before the keys are handled, so characters arriving in the same frame as Enter
  // are appended before the field is deactivated.
  if (!input_.TextThisFrame().empty()) field->Append(input_.TextThisFrame());
  if (input_.GetKeyDown(Key::Backspace)) field->Backspace();
  if (input_.GetKeyDown(Key::Enter) || input_.GetKeyDown(Key::Escape) || input_.GetKeyDown(Key::Tab))
    field->DeactivateInputField();
}

void UiSystem::AttachToRenderer(Renderer2D& renderer, int order) {
  if (renderer_) return;
  renderer_ = &renderer;
  defaultMaterial_ = renderer.DefaultUiMaterial();
  pass_ = renderer.AddInterfacePass([this](kx::Canvas& target) { Draw(target); }, order);
  // Gives layout and hit tests the frame's size before the first Draw, which then refreshes it on
  // each call.
  input_.SetScreenSize(static_cast<float>(renderer.Frame().Width()), static_cast<float>(renderer.Frame().Height()));
}

void UiSystem::Draw(kx::Canvas& target) {
  const float w = static_cast<float>(target.Width()), h = static_cast<float>(target.Height());
  input_.SetScreenSize(w, h);
  for (Canvas* canvas : Canvases()) {
    canvas->UpdateLayout(w, h);
    DrawContext ctx;
    ctx.target = &target;
    ctx.scale = canvas->scale();
    ctx.defaultMaterial = defaultMaterial_.get();
    auto visit = [&](GameObject& node, const std::optional<Rect>& clip) {
      if (clip) {
        // Rounded outwards so that partly covered edge pixels are kept: x from 10.3 to 20.2 at
        // scale 1.5 is 15.45 to 30.3, giving pixels 15 to 31.
        const int x0 = static_cast<int>(std::floor(clip->x * ctx.scale));
        const int y0 = static_cast<int>(std::floor(clip->y * ctx.scale));
        const int x1 = static_cast<int>(std::ceil(clip->xMax() * ctx.scale));
        const int y1 = static_cast<int>(std::ceil(clip->yMax() * ctx.scale));
        ctx.clip = RectInt{x0, y0, x1 - x0, y1 - y0};
      } else {
        // One context serves the whole canvas, so a clip from an earlier node would otherwise
        // carry over.
        ctx.clip.reset();
      }
      const std::vector<Graphic*> graphics = node.GetComponents<Graphic>();
      if (graphics.empty()) return;
      const std::vector<Selectable*> selectables = node.GetComponents<Selectable>();  // looked up once a node
      for (Graphic* g : graphics) {
        if (!g->enabled()) continue;
        // Reset for each graphic, so the disabled tint reaches only the graphic its Selectable
        // names.
        ctx.dim = Color::White();
        for (Selectable* s : selectables)
          if (s->targetGraphic.Get() == g && !s->IsInteractable()) ctx.dim = s->disabledTint;
        g->Draw(ctx);
      }
    };
    Walk(*canvas->gameObject(), std::nullopt, visit);
  }
}

}  // namespace kx::ui
