#pragma once
// Game objects, their transform and their components.
//
// Naming: properties read like fields (`name()`, `activeSelf()`, `transform()`), operations are
// verbs (`SetActive`, `AddComponent`). All of it runs on the main thread.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace kx {

class Engine;
class GameObject;
class Component;
class RoutineScheduler;

enum class TriggerEvent { Enter, Stay, Exit };

/// Position, scale and rotation of a game object relative to its parent, and the hierarchy.
/// World = parent's world transform applied to (translate * rotate * scale) of this one, so a
/// parent with x scale -1 mirrors its children.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const { return parent_; }
  /// Topmost ancestor (this when it has no parent).
  Transform& root();
  /// Moves this object under `parent` (null: to the top). Keeps the world position when
  /// `keepWorldPosition`. Refused (logged) when `parent` is this object or one of its children.
  void SetParent(Transform* parent, bool keepWorldPosition = true);
  const std::vector<Transform*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  /// Index among the parent's children (or among nothing: 0).
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  /// True when `other` is this transform or one of its ancestors.
  bool IsChildOf(const Transform& other) const;

  Vec3 localPosition{};      ///< relative to the parent, world units
  Vec3 localScale{1, 1, 1};  ///< relative to the parent
  float localRotation = 0;   ///< degrees, counter-clockwise about z

  /// World position.
  Vec3 position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }
  /// Sets the local position so that the world position becomes `world`.
  void SetPosition(Vec3 world);
  /// Product of the scales up the hierarchy.
  Vec3 lossyScale() const;
  /// Sum of the rotations up the hierarchy (degrees).
  float rotation() const;
  /// A point in this object's local space -> world space.
  Vec3 TransformPoint(Vec3 local) const;
  /// TransformPoint(local) and lossyScale() in one walk up the hierarchy (the same values).
  void TransformPointAndScale(Vec3 local, Vec3& point, Vec3& scale) const;
  /// A world point -> this object's local space (a zero scale axis maps to 0).
  Vec3 InverseTransformPoint(Vec3 world) const;

 private:
  friend class Engine;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

/// A named object in the scene: an active flag, a transform and components. Created and
/// destroyed through the Engine; owned by it.
class GameObject final : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  /// The object's own flag.
  bool activeSelf() const { return active_; }
  /// Active and every ancestor active (and not destroyed).
  bool activeInHierarchy() const {
    // Asked for every component in every phase: the answer is kept until anything changes.
    return activeVersion_ == *hierarchyVersion_ ? activeCached_ : RecomputeActive();
  }
  /// Sets the own flag; components see OnEnable/OnDisable (and Awake on first activation).
  void SetActive(bool active);
  /// Survives scene loads (set on the root by Engine::DontDestroyOnLoad).
  bool persistent() const;

  /// Adds a component constructed from `args`. Outside a scene build it wakes at once when the
  /// object is active in the hierarchy.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from kx::Component");
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  /// First live component of type T (or derived), else null.
  template <class T>
  T* GetComponent() const {
    // Trigger and contact code asks the same objects for the same types every step: the last
    // few answers are kept (a new component clears them, a destroyed answer is looked up again).
    for (const Lookup& l : lookups_)
      if (l.type == &typeid(T) && (!l.hit || !IsGone(*l.hit))) return static_cast<T*>(l.result);
    T* found = nullptr;
    Component* hit = nullptr;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(*c)) {
        found = t;
        hit = c.get();
        break;
      }
    lookups_[nextLookup_] = {&typeid(T), hit, found};
    nextLookup_ = (nextLookup_ + 1) % kLookups;
    return found;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(*c)) out.push_back(t);
    return out;
  }
  /// First T on this object or below it (depth first, in child order). Inactive objects are
  /// skipped unless `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (T* t = child->gameObject().template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  /// Every T on this object and below it (depth first).
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  /// First T on this object or its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().template GetComponent<T>()) return c;
    return nullptr;
  }
  /// Every component in the order added (destroyed ones included until the end of the frame).
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Calls OnTriggerEnter/Stay/Exit(other) on each live component of this object (for physics).
  void SendTrigger(TriggerEvent event, Component& other);

 private:
  friend class Engine;
  static bool IsGone(const Component& c);
  bool RecomputeActive() const;
  void Attach(std::unique_ptr<Component> c);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.children())
      child->gameObject().template CollectInChildren<T>(out, includeInactive);
  }

  Engine* engine_;
  std::uint64_t serial_ = 0;               // creation order among the engine's objects
  const std::uint64_t* hierarchyVersion_;  // the engine's; cached answers older than it are stale
  std::string name_;
  bool active_ = true;
  bool persistent_ = false;
  mutable std::uint64_t activeVersion_ = 0;  // engine hierarchy version of activeCached_
  mutable bool activeCached_ = false;
  struct Lookup {
    const std::type_info* type = nullptr;
    Component* hit = nullptr;  // the component found; null: none of that type
    void* result = nullptr;    // the same as the asked type
  };
  static constexpr std::size_t kLookups = 4;
  mutable Lookup lookups_[kLookups];
  mutable std::size_t nextLookup_ = 0;
  void ForgetLookups() const {
    for (Lookup& l : lookups_) l = {};
  }
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

/// Behaviour attached to a game object. Override the lifecycle calls you need.
///
/// Order: Awake (once, when the object is first active in the hierarchy; parents before
/// children), OnEnable (each time it becomes active and enabled), Start (once, before its first
/// FixedUpdate/Update), FixedUpdate (each fixed step), Update, LateUpdate, OnDisable, OnDestroy
/// (at the end of the frame Destroy was called in; only when it woke).
class Component : public Object {
 public:
  Component();
  ~Component() override;

  /// Owning object (null only before the component is attached).
  GameObject* gameObject() const { return object_; }
  Transform& transform() const { return object_->transform(); }
  Engine& engine() const { return object_->engine(); }

  bool enabled() const { return enabled_; }
  /// Enables or disables this component (OnEnable/OnDisable when the object is active).
  void SetEnabled(bool enabled);
  /// Enabled, woken, not destroyed and its object active in the hierarchy.
  bool isActiveAndEnabled() const {
    return object_ && enabled_ && awoken_ && !destroyed() && object_->activeInHierarchy();
  }

  /// The routines owned by this component (created on first use; cancelled when destroyed).
  RoutineScheduler& routines();

  /// Update order of this component type: lower runs earlier in every phase (default 0).
  /// Read once, when the component is added.
  virtual int ExecutionOrder() const { return 0; }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions note that the type has no such step, so the frame loop skips it after.
  virtual void FixedUpdate() { missingSteps_ |= kNoFixedUpdate; }
  virtual void Update() { missingSteps_ |= kNoUpdate; }
  virtual void LateUpdate() { missingSteps_ |= kNoLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  /// `other` is the other object's collider component.
  virtual void OnTriggerEnter(Component& other) { (void)other; }
  virtual void OnTriggerStay(Component& other) { (void)other; }
  virtual void OnTriggerExit(Component& other) { (void)other; }

  /// Framework step before Awake (singleton claims); false skips Awake.
  virtual bool BeforeAwake() { return true; }
  /// Framework step after OnDestroy (singleton release).
  virtual void AfterDestroy() {}

 private:
  friend class Engine;
  friend class GameObject;
  GameObject* object_ = nullptr;
  std::unique_ptr<RoutineScheduler> routines_;
  std::uint64_t serial_ = 0;
  int order_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;
  bool started_ = false;
  bool finalized_ = false;
  static constexpr std::uint8_t kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4;
  std::uint8_t missingSteps_ = 0;  // per-frame steps its type does not override
};

/// Destroys an object with everything under it, or one component, at the end of the frame.
/// Reads as gone at once. Null is ignored.
void Destroy(GameObject* object);
void Destroy(Component* component);

}  // namespace kx
