/*
 * Implements the transform tree, the active state of objects and the attaching of components.
 * Changes here update the local data first, then tell the engine that the hierarchy changed, and
 * last ask it to sync, which is where callbacks may run. World values are not stored: they are
 * computed by walking up the parents.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"

namespace kx {
namespace {
// Turns around the z axis and leaves z alone: (1, 0, 0) by 90 degrees gives about (0, 1, 0).
Vec3 Rotate(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// An axis scaled to 0 cannot be undone; it maps to 0 instead of infinity.
float SafeInverse(float v) { return v == 0 ? 0 : 1 / v; }
}  // namespace

// --- Transform -------------------------------------------------------------------------------

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool keepWorldPosition) {
  if (parent == parent_) return;
  // Refuses a parent from this transform's own subtree, itself included; a cycle would make every
  // walk to the root endless.
  if (parent && parent->IsChildOf(*this)) {
    LogError("KX: SetParent refused: \"" + owner_->name() + "\" cannot go under itself");
    return;
  }
  // Both are read before the links change, as they depend on the old parent.
  const bool wasActive = owner_->activeInHierarchy();
  const Vec3 world = position();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  // Must precede the second activeInHierarchy() below, which could otherwise answer from the state
  // cached under the old parent.
  owner_->engine().HierarchyChanged();
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPosition) SetPosition(world);
  if (wasActive != owner_->activeInHierarchy()) owner_->engine().Sync(owner_);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& c = parent_->children_;
  return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& c = parent_->children_;
  std::erase(c, this);
  // Clamped after removal: among three siblings, index 9 becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(c.size()));
  c.insert(c.begin() + index, this);
}

void Transform::SetPosition(Vec3 world) { localPosition = parent_ ? parent_->InverseTransformPoint(world) : world; }

Vec3 Transform::lossyScale() const { return parent_ ? Scale(parent_->lossyScale(), localScale) : localScale; }

float Transform::rotation() const { return parent_ ? parent_->rotation() + localRotation : localRotation; }

// Scales, rotates, then moves, and repeats that in each parent. With localScale 2, rotation 90 and
// localPosition (5, 0, 0), the point (1, 0, 0) becomes about (5, 2, 0).
Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = Rotate(Scale(local, localScale), localRotation) + localPosition;
  return parent_ ? parent_->TransformPoint(p) : p;
}

void Transform::TransformPointAndScale(Vec3 local, Vec3& point, Vec3& scale) const {
  // The chain from here to the top; the point goes up it, the scale is multiplied from the
  // top down, in the same order as the recursive versions.
  constexpr int kDepth = 16;
  const Transform* chain[kDepth];
  int n = 0;
  for (const Transform* t = this; t; t = t->parent_) {
    // Sixteen levels fit in the array; a seventeenth falls back to the recursive versions, which
    // give the same values. The array holds at least this transform, so chain[n - 1] exists.
    if (n == kDepth) {  // deeper than any scene of ours: the plain walks
      point = TransformPoint(local);
      scale = lossyScale();
      return;
    }
    chain[n++] = t;
  }
  Vec3 p = local;
  for (int i = 0; i < n; ++i)
    p = Rotate(Scale(p, chain[i]->localScale), chain[i]->localRotation) + chain[i]->localPosition;
  Vec3 s = chain[n - 1]->localScale;
  for (int i = n - 2; i >= 0; --i) s = Scale(s, chain[i]->localScale);
  point = p;
  scale = s;
}

// Undoes TransformPoint in reverse: the parents first, then position, rotation and scale.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = Rotate(p - localPosition, -localRotation);
  return {p.x * SafeInverse(localScale.x), p.y * SafeInverse(localScale.y), p.z * SafeInverse(localScale.z)};
}

// --- GameObject ------------------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), hierarchyVersion_(&engine.hierarchyVersion_), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

// Active means switched on, not destroyed, and under an active parent. The answer is stored with
// the hierarchy version it was computed for.
bool GameObject::RecomputeActive() const {
  const Transform* parent = transform_.parent();
  activeCached_ = active_ && !destroyed() && (!parent || parent->gameObject().activeInHierarchy());
  activeVersion_ = *hierarchyVersion_;
  return activeCached_;
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // The version moves before Sync, so the components below are judged by the new state.
  engine_->HierarchyChanged();
  engine_->Sync(this);
}

bool GameObject::persistent() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->gameObject().persistent_;
}

bool GameObject::IsGone(const Component& c) { return c.destroyed(); }

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Set before OnAttached, which may wake the component at once and needs its object.
  raw->object_ = this;
  components_.push_back(std::move(c));
  ForgetLookups();
  engine_->OnAttached(raw);
}

void GameObject::SendTrigger(TriggerEvent event, Component& other) {
  // Index loop: a callback may add components.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    // Checked on each turn, since an earlier callback may have destroyed the component or this
    // object; both stay in memory until the engine processes destroys.
    if (c->destroyed() || destroyed()) continue;
    switch (event) {
      case TriggerEvent::Enter: c->OnTriggerEnter(other); break;
      case TriggerEvent::Stay: c->OnTriggerStay(other); break;
      case TriggerEvent::Exit: c->OnTriggerExit(other); break;
    }
  }
}

// --- Component -------------------------------------------------------------------------------

Component::Component() = default;
Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Without an object only the flag is stored; it takes effect when the component is attached.
  if (object_) {
    object_->engine().HierarchyChanged();
    object_->engine().SyncComponent(this);
  }
}

RoutineScheduler& Component::routines() {
  // Created on first use, so the engine tests routines_ for null before stopping routines.
  if (!routines_) routines_ = std::make_unique<RoutineScheduler>(*this);
  return *routines_;
}

void Destroy(GameObject* object) {
  if (object) object->engine().Destroy(object);
}

void Destroy(Component* component) {
  // A component not yet attached has no engine to queue it, so the call does nothing.
  if (component && component->gameObject()) component->engine().Destroy(component);
}

}  // namespace kx
