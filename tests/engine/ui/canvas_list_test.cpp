// The interface keeps its list of top-level canvases between changes of the hierarchy; what it
// hands out must equal the list worked out afresh after any change.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"

namespace kx::ui {
namespace {

using testing::UiFixture;

// Enabled canvases on active objects with no canvas above them, by sort order, then creation.
std::vector<Canvas*> Afresh(const Engine& e) {
  std::vector<Canvas*> out;
  for (Canvas* c : e.FindObjectsOfType<Canvas>()) {
    bool nested = false;
    for (Transform* p = c->transform().parent(); p && !nested; p = p->parent())
      nested = p->gameObject().GetComponent<Canvas>() != nullptr;
    if (c->enabled() && !nested) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

struct Canvases : UiFixture {
  Canvas* hud = CreateCanvas(engine, "Hud", {1920, 1080}, 5);
  Canvas* toasts = CreateCanvas(engine, "Toasts", {1920, 1080}, 5);
  Canvas* inner = nullptr;  // a canvas inside the first one's tree
  GameObject* panel = CreateNode(root(), "Panel")->gameObject();

  Canvases() {
    inner = CreateNode(panel, "Inner")->gameObject()->AddComponent<Canvas>();
    inner->sortOrder = -3;
  }
};

TEST(UiCanvases, KeptListEqualsTheListWorkedOutAfreshAfterEveryChange) {
  const std::vector<std::pair<const char*, std::function<void(Canvases&)>>> changes = {
      {"a new canvas",
       [](Canvases& f) {
         CreateCanvas(f.engine, "New", {1920, 1080}, 1);
       }},
      {"sort order changed", [](Canvases& f) { f.toasts->sortOrder = -1; }},
      {"a canvas disabled", [](Canvases& f) { f.hud->SetEnabled(false); }},
      {"a canvas's object deactivated", [](Canvases& f) { f.hud->gameObject()->SetActive(false); }},
      {"the outer canvas destroyed (the inner one goes with it)", [](Canvases& f) { Destroy(f.root()); }},
      {"the outer canvas component alone destroyed (the inner one is on top now)",
       [](Canvases& f) { Destroy(static_cast<Component*>(f.canvas)); }},
      {"the inner tree moved out", [](Canvases& f) { f.panel->transform().SetParent(nullptr); }},
      {"a top canvas moved under another", [](Canvases& f) { f.toasts->transform().SetParent(&f.hud->transform()); }},
      {"a canvas added above a top one",
       [](Canvases& f) {
         GameObject* frame = f.engine.CreateObject("Frame");
         f.hud->transform().SetParent(&frame->transform());
         frame->AddComponent<Canvas>();
       }},
      {"changes made inside the frame's pass",
       [](Canvases& f) {
         f.engine.AddHook(FramePhase::EventBus, [&f] {
           f.toasts->sortOrder = 9;
           CreateCanvas(f.engine, "Late", {1920, 1080}, 2);
         });
       }},
  };
  for (const auto& [name, apply] : changes) {
    SCOPED_TRACE(name);
    Canvases f;
    ASSERT_EQ(f.ui.Canvases(), Afresh(f.engine));  // kept before the change
    ASSERT_EQ(f.ui.Canvases().size(), 3u);         // the inner canvas is part of the first tree
    apply(f);
    EXPECT_EQ(f.ui.Canvases(), Afresh(f.engine)) << "at once";
    f.engine.RunFrame();
    EXPECT_EQ(f.ui.Canvases(), Afresh(f.engine)) << "after the frame";
    f.engine.RunFrame();
    EXPECT_EQ(f.ui.Canvases(), Afresh(f.engine)) << "a frame later";
  }
}

}  // namespace
}  // namespace kx::ui
