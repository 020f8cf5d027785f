// FindObjectsOfType / FindObjectOfType answer from per-type lists kept as components come and
// go; every answer must equal a plain search over the objects, in the same order, after any
// kind of change, however many searches ran before it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/engine/core/headless.h"

namespace kx {
namespace {

struct Probe : Component {
  std::function<void(Probe&)> onAwake, onUpdate, onDestroy;

 protected:
  void Awake() override {
    if (onAwake) onAwake(*this);
  }
  void Update() override {
    if (onUpdate) onUpdate(*this);
  }
  void OnDestroy() override {
    if (onDestroy) onDestroy(*this);
  }
};
struct Special : Probe {};
struct Other : Component {};
// Not a component: reached through a second base, so its address differs from the component's.
struct Tag {
  virtual ~Tag() = default;
  int tag = 7;
};
struct Tagged : Other, Tag {};

// The search as a walk over every live object and its components.
template <class T>
std::vector<T*> Searched(const Engine& e, bool includeInactive) {
  std::vector<T*> out;
  for (GameObject* o : e.Objects())
    if (includeInactive || o->activeInHierarchy())
      for (T* t : o->GetComponents<T>()) out.push_back(t);
  return out;
}

template <class T>
std::string Differs(const Engine& e, const char* type) {
  std::string out;
  for (bool inactive : {false, true}) {
    const std::vector<T*> want = Searched<T>(e, inactive);
    if (e.FindObjectsOfType<T>(inactive) != want)
      out += std::string(" FindObjectsOfType<") + type + ">(" + (inactive ? "true" : "false") + ")";
    if (e.FindObjectOfType<T>(inactive) != (want.empty() ? nullptr : want.front()))
      out += std::string(" FindObjectOfType<") + type + ">(" + (inactive ? "true" : "false") + ")";
  }
  return out;
}

// Empty when every kept answer equals the search.
std::string Mismatches(const Engine& e) {
  return Differs<Probe>(e, "Probe") + Differs<Special>(e, "Special") + Differs<Other>(e, "Other") +
         Differs<Tag>(e, "Tag") + Differs<Component>(e, "Component");
}

// A small scene: two trees and a loose object, each kind of component on several objects, one
// object with two probes, one inactive branch. Held by handle: a change may destroy any of them
// (the changes then skip what is gone).
struct World {
  Engine e{test::Headless()};
  Handle<GameObject> a = e.CreateObject("a");
  Handle<GameObject> a1 = e.CreateObject("a1", a.Get());
  Handle<GameObject> a2 = e.CreateObject("a2", a.Get());
  Handle<GameObject> b = e.CreateObject("b");
  Handle<GameObject> b1 = e.CreateObject("b1", b.Get());
  Handle<GameObject> loose = e.CreateObject("loose");
  std::vector<std::string> failures;  // mismatches seen inside callbacks

  World() {
    a->AddComponent<Probe>();
    a1->AddComponent<Special>();
    a1->AddComponent<Tagged>();
    a2->AddComponent<Probe>();
    a2->AddComponent<Probe>();
    b->AddComponent<Other>();
    b1->AddComponent<Tagged>();
    b1->AddComponent<Special>();
    loose->AddComponent<Probe>();
    b1->SetActive(false);
  }
  void CheckHere(const std::string& where) {
    if (std::string m = Mismatches(e); !m.empty()) failures.push_back(where + ":" + m);
  }
};

struct Change {
  const char* name;
  std::function<void(World&)> apply;
};

TEST(FindObjects, KeptAnswersEqualTheSearchAfterEveryKindOfChange) {
  const std::vector<Change> changes = {
      {"add to an old object (lands mid-list)",
       [](World& w) {
         if (w.a) w.a->AddComponent<Special>();
       }},
      {"add to a new object", [](World& w) { w.e.CreateObject("new")->AddComponent<Tagged>(); }},
      {"add under an inactive parent",
       [](World& w) {
         if (w.b1) w.e.CreateObject("under", w.b1.Get())->AddComponent<Probe>();
       }},
      {"add inside Awake, searched there",
       [](World& w) {
         GameObject* o = w.e.CreateObject("waker");
         o->SetActive(false);
         o->AddComponent<Probe>()->onAwake = [&w](Probe& self) {
           w.CheckHere("own Awake");
           self.gameObject()->AddComponent<Special>();
           w.CheckHere("after an add in Awake");
         };
         o->SetActive(true);
       }},
      {"destroy a component",
       [](World& w) {
         if (w.a2) Destroy(w.a2->GetComponent<Probe>());
       }},
      {"destroy an object with children", [](World& w) { Destroy(w.a.Get()); }},
      {"destroy, then add to the destroyed object",
       [](World& w) {
         if (!w.b || !w.b1) return;
         GameObject* child = w.b1.Get();
         GameObject* parent = w.b.Get();
         Destroy(parent);
         child->AddComponent<Probe>();
         w.e.CreateObject("late child", parent)->AddComponent<Other>();
       }},
      {"deactivate a parent",
       [](World& w) {
         if (w.a) w.a->SetActive(false);
       }},
      {"activate the inactive branch",
       [](World& w) {
         if (w.b1) w.b1->SetActive(true);
       }},
      {"disable components (still found)",
       [](World& w) {
         for (Probe* p : w.e.FindObjectsOfType<Probe>()) p->SetEnabled(false);
         for (Other* o : w.e.FindObjectsOfType<Other>(true)) o->SetEnabled(false);
       }},
      {"re-parent under an inactive object",
       [](World& w) {
         if (w.a2 && w.b1) w.a2->transform().SetParent(&w.b1->transform());
       }},
      {"re-parent to the top",
       [](World& w) {
         if (w.b1) w.b1->transform().SetParent(nullptr);
       }},
      {"reorder siblings",
       [](World& w) {
         if (w.a2) w.a2->transform().SetSiblingIndex(0);
       }},
      {"searched in OnDestroy while others go",
       [](World& w) {
         if (!w.loose) return;
         w.loose->GetComponent<Probe>()->onDestroy = [&w](Probe&) {
           w.CheckHere("OnDestroy");
           w.e.CreateObject("made in OnDestroy")->AddComponent<Special>();
           Destroy(w.a1.Get());
           w.CheckHere("after changes in OnDestroy");
         };
         Destroy(w.loose.Get());
         if (w.a2) Destroy(w.a2->GetComponent<Probe>());
       }},
      {"changes during the Update pass",
       [](World& w) {
         auto* first = w.e.CreateObject("updater")->AddComponent<Probe>();
         first->onUpdate = [&w](Probe& self) {
           self.onUpdate = nullptr;
           w.CheckHere("Update, before");
           if (w.a1) w.a1->SetActive(false);
           w.CheckHere("Update, after a deactivation");
           w.e.CreateObject("made in Update")->AddComponent<Probe>();
           if (w.a2) Destroy(w.a2->GetComponent<Probe>());
           if (w.b1) w.b1->SetActive(true);
           w.CheckHere("Update, after adds and destroys");
         };
         w.e.RunFrame();
       }},
      {"scene load keeps only the persistent root",
       [](World& w) {
         if (w.b) w.e.DontDestroyOnLoad(w.b.Get());
         w.e.scenes().SetBuildList({"next"});
         w.e.scenes().Register("next", [](Engine& engine) {
           engine.CreateObject("scene")->AddComponent<Tagged>();
           engine.CreateObject("scene probe")->AddComponent<Special>();
         });
         ASSERT_TRUE(w.e.scenes().LoadScene("next"));
         w.CheckHere("load asked");
         w.e.RunFrame();
         w.CheckHere("loaded");
         ASSERT_TRUE(w.e.scenes().LoadScene("next"));  // and again: the first load's objects go
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    World w;
    ASSERT_EQ(Mismatches(w.e), "");  // the lists exist before the change
    change.apply(w);
    EXPECT_EQ(Mismatches(w.e), "") << "at once";
    w.e.RunFrame();  // deferred destroys, loads
    EXPECT_EQ(Mismatches(w.e), "") << "after the frame";
    w.e.RunFrame();
    EXPECT_EQ(Mismatches(w.e), "") << "a frame later";
    EXPECT_EQ(w.failures, std::vector<std::string>{});
  }

  // Every change in turn on one world: the lists live through all of them.
  World all;
  for (const Change& change : changes) {
    SCOPED_TRACE(std::string("in turn: ") + change.name);
    change.apply(all);
    EXPECT_EQ(Mismatches(all.e), "");
    all.e.RunFrame();
    EXPECT_EQ(Mismatches(all.e), "");
  }
  EXPECT_EQ(all.failures, std::vector<std::string>{});
}

// A second base of a component comes back as that base, not as the component's address, also
// when added to an old object after the first search; the order is creation, then order added.
TEST(FindObjects, AnswersAreTheAskedTypeInCreationOrder) {
  World w;
  ASSERT_EQ(w.e.FindObjectsOfType<Tag>(true).size(), 2u);
  auto* late = w.e.CreateObject("late")->AddComponent<Tagged>();
  auto* early = w.a->AddComponent<Tagged>();
  const std::vector<Tag*> tags = w.e.FindObjectsOfType<Tag>(true);
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags.front(), static_cast<Tag*>(early));  // a is the first object made
  EXPECT_EQ(tags.back(), static_cast<Tag*>(late));
  for (Tag* t : tags) EXPECT_EQ(t->tag, 7);
  const std::vector<Probe*> probes = w.a2->GetComponents<Probe>();
  std::vector<Probe*> found = w.e.FindObjectsOfType<Probe>();
  ASSERT_EQ(found.size(), 5u);  // a, a1's Special, a2's two, loose; b1's Special is inactive
  EXPECT_EQ(found[2], probes[0]);
  EXPECT_EQ(found[3], probes[1]);
}

}  // namespace
}  // namespace kx
