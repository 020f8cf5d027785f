/*
 * Builds interface trees out of engine objects and finds nodes in them by name. Node creation and
 * template instantiation refuse a null or destroyed parent, and a template's builder gets a root
 * that already hangs under its parent. A lookup takes one of two routes: a plain name searches the
 * whole subtree, while a name with slashes is walked one direct child at a time. Both routes pass
 * over destroyed objects, and a miss gives null.
 */
#include "engine/ui/build.h"

#include "engine/core/log.h"

namespace kx::ui {

Canvas* CreateCanvas(Engine& engine, std::string name, Vec2 referenceResolution, int sortOrder) {
  GameObject* root = engine.CreateObject(std::move(name));
  root->AddComponent<RectTransform>();
  Canvas* canvas = root->AddComponent<Canvas>();
  canvas->referenceResolution = referenceResolution;
  canvas->sortOrder = sortOrder;
  return canvas;
}

RectTransform* CreateNode(GameObject* parent, std::string name) {
  if (!parent || parent->destroyed()) return nullptr;
  GameObject* o = parent->engine().CreateObject(std::move(name), parent);
  return o->AddComponent<RectTransform>();
}

GameObject* Instantiate(const Template& tmpl, GameObject* parent) {
  if (!tmpl) {
    LogError("KX: interface template '" + tmpl.name + "' has no builder");
    return nullptr;
  }
  if (!parent || parent->destroyed()) {
    LogError("KX: no parent for interface template '" + tmpl.name + "'");
    return nullptr;
  }
  // The batch must exist before the first node is created and stay alive through the builder, so
  // that components wake only once everything is wired. It ends when the function returns.
  Engine::AwakeBatch batch(parent->engine());
  // Cannot be null here, because CreateNode refuses only the parents already ruled out above.
  RectTransform* root = CreateNode(parent, tmpl.name);
  tmpl.build(*root->gameObject());
  return root->gameObject();
}

namespace {
GameObject* Search(const GameObject& node, std::string_view name) {
  for (Transform* child : node.transform().children()) {
    GameObject& c = child->gameObject();
    if (c.destroyed()) continue;
    if (c.name() == name) return &c;
    // A child's subtree is searched before its next sibling, so a deep match under the first child
    // wins over a direct child further on.
    if (GameObject* found = Search(c, name)) return found;
  }
  return nullptr;
}

// "Row" is the first direct child named Row; "Row[2]" the third (rows made from one template
// share their name).
GameObject* DirectChild(const GameObject& node, std::string_view name) {
  std::size_t index = 0;
  if (!name.empty() && name.back() == ']') {
    const std::size_t open = name.rfind('[');
    // Requires at least one character between the brackets. For "Row[2]", open is 3 and the digits
    // are the one character at 4; "Row[]" or "Row[x]" is kept whole as a literal name.
    if (open != std::string_view::npos && open + 2 < name.size()) {
      std::size_t n = 0;
      bool digits = true;
      for (char ch : name.substr(open + 1, name.size() - open - 2)) {
        digits = digits && ch >= '0' && ch <= '9';
        n = n * 10 + static_cast<std::size_t>(ch - '0');
      }
      if (digits) {
        index = n;
        name = name.substr(0, open);
      }
    }
  }
  for (Transform* child : node.transform().children()) {
    GameObject& c = child->gameObject();
    // The index counts down only on live children whose name matches, so other siblings do not
    // shift it.
    if (!c.destroyed() && c.name() == name && index-- == 0) return &c;
  }
  return nullptr;
}
}  // namespace

GameObject* FindByPath(const GameObject* root, std::string_view path) {
  if (!root || root->destroyed() || path.empty()) return nullptr;
  const GameObject* node = root;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    node = DirectChild(*node, path.substr(0, slash));
    if (!node) return nullptr;
    // Without a further slash the rest becomes empty and ends the loop, so "a/" finds the same
    // node as "a".
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(node);
}

GameObject* FindChild(const GameObject* root, std::string_view nameOrPath) {
  if (!root || root->destroyed() || nameOrPath.empty()) return nullptr;
  if (nameOrPath.find('/') == std::string_view::npos) return Search(*root, nameOrPath);
  return FindByPath(root, nameOrPath);
}

}  // namespace kx::ui
