#pragma once
// Building interface trees from code: canvases, nodes, templates instantiated under a
// parent, and finding children by name.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

namespace kx::ui {

/// A root object with a Canvas (and a RectTransform covering it).
Canvas* CreateCanvas(Engine& engine, std::string name, Vec2 referenceResolution = {1920, 1080}, int sortOrder = 0);
/// A child object of `parent` with a RectTransform.
RectTransform* CreateNode(GameObject* parent, std::string name);
/// A child node with component T added (T's constructor arguments follow the name).
template <class T, class... A>
T* AddNode(GameObject* parent, std::string name, A&&... args) {
  RectTransform* rt = CreateNode(parent, std::move(name));
  return rt ? rt->gameObject()->AddComponent<T>(std::forward<A>(args)...) : nullptr;
}

/// An interface template: a name and the builder that fills a fresh root node with its
/// children and components (from authored data). Instantiate runs it under a parent.
struct Template {
  std::string name;
  std::function<void(GameObject& root)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

/// A new copy of `tmpl` under `parent` (active; components wake after the builder wired
/// them). Null, logged, when the template is empty or the parent is gone.
GameObject* Instantiate(const Template& tmpl, GameObject* parent);

/// A descendant of `root` (inactive ones included): a plain name searches the whole subtree
/// depth first in child order; "a/b/c" walks down child names from `root`. Null when none.
GameObject* FindChild(const GameObject* root, std::string_view nameOrPath);
/// The node reached from `root` by child names "a/b/c" (each a direct child), or null.
/// "name[i]" picks the i-th (from 0) of several children with that name.
GameObject* FindByPath(const GameObject* root, std::string_view path);
/// Component T on the descendant FindChild finds, or null.
template <class T>
T* FindChild(const GameObject* root, std::string_view nameOrPath) {
  GameObject* o = FindChild(root, nameOrPath);
  return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace kx::ui
