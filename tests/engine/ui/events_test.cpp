/*
 * Checks who is called by an event, in what order, and what happens when the list changes during a
 * call. Persistent listeners run before runtime ones even when added later, and they survive
 * RemoveAllListeners. A listener tied to an object is dropped once that object is destroyed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/events.h"
#include "fixture.h"

namespace kx::ui {
namespace {

TEST(UiEvent, PersistentFirstAndRemoveAllKeepsThem) {
  Event<int> e;
  std::string calls;
  e.AddListener([&](int v) { calls += "r" + std::to_string(v); });
  e.AddPersistentListener([&](int v) { calls += "p" + std::to_string(v); });
  e.Invoke(1);
  EXPECT_EQ(calls, "p1r1");
  e.RemoveAllListeners();
  EXPECT_EQ(e.ListenerCount(), 1);
  EXPECT_EQ(e.RuntimeListenerCount(), 0);
  calls.clear();
  e.Invoke(2);
  EXPECT_EQ(calls, "p2");
}

TEST(UiEvent, InvokeRunsOverASnapshot) {
  Event<> e;
  std::string calls;
  // Captured by reference because the first listener is added before the second has an id; by the
  // time Invoke runs, the real id is in place.
  ListenerId second = 0;
  e.AddListener([&] {
    calls += "a";
    e.RemoveListener(second);                 // removed before its turn: not called
    e.AddListener([&] { calls += "late"; });  // added meanwhile: waits for the next Invoke
  });
  second = e.AddListener([&] { calls += "b"; });
  e.AddListener([&] { calls += "c"; });
  e.Invoke();
  EXPECT_EQ(calls, "ac");
  calls.clear();
  e.RemoveAllListeners();
  e.Invoke();
  EXPECT_EQ(calls, "");
  EXPECT_FALSE(e.RemoveListener(12345));
}

TEST(UiEvent, ListenersOfDestroyedTargetsAreDropped) {
  testing::UiFixture f;
  GameObject* window = f.engine.CreateObject("Window");
  Event<> e;
  int calls = 0;
  e.AddListener(window, [&] { ++calls; });
  e.Invoke();
  Destroy(window);
  e.Invoke();
  EXPECT_EQ(calls, 1) << "a destroyed window is never called";
  EXPECT_EQ(e.ListenerCount(), 0);
}

}  // namespace
}  // namespace kx::ui
