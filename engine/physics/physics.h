#pragma once
// 2D physics: circle and box colliders on layers, trigger callbacks every fixed step, and
// overlap / circle-cast queries. Shapes are axis-aligned (object rotation is ignored); there
// are no dynamics, only overlap tests, so every pair with a trigger on one side reports.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/geometry.h"

namespace kx {

class Engine;

/// A set of layers 0-31.
struct LayerMask {
  std::uint32_t bits = 0xFFFFFFFFu;
  static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
  static constexpr LayerMask Nothing() { return {0u}; }
  /// The mask of one layer (empty for a layer outside 0-31).
  static constexpr LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  constexpr LayerMask operator|(LayerMask o) const { return {bits | o.bits}; }
};

/// Base of the collider components. Takes part while enabled and active in the hierarchy.
class Collider2D : public Component {
 public:
  bool isTrigger = false;
  int layer = 0;  ///< 0-31
  Vec2 offset{};  ///< shape centre in the object's local space

  /// Order of construction; ties in every result are broken by it.
  std::uint64_t creationOrder() const { return order_; }
  bool IsCircle() const { return circle_; }
  /// The shape in world space (valid for the matching kind).
  CircleShape WorldCircle() const;
  BoxShape WorldBox() const;

 protected:
  /// `circle`: a CircleCollider2D, else a BoxCollider2D (the only two kinds).
  explicit Collider2D(bool circle);
  void OnEnable() override;
  void OnDisable() override;

 private:
  float Radius() const;
  Vec2 Size() const;
  std::uint64_t order_;
  bool circle_;
};

class CircleCollider2D final : public Collider2D {
 public:
  CircleCollider2D() : Collider2D(true) {}
  float radius = 0.5f;  ///< world units before the object's scale (largest axis)
};

class BoxCollider2D final : public Collider2D {
 public:
  BoxCollider2D() : Collider2D(false) {}
  Vec2 size{1.f, 1.f};  ///< width and height before the object's scale
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;          ///< contact point on the collider
  Vec2 normal;         ///< surface normal there
  float distance = 0;  ///< travelled, world units
  float fraction = 0;  ///< distance / cast distance (0 for a zero-length cast)
  explicit operator bool() const { return collider != nullptr; }
};

/// The physics of one engine: created on first use, runs in the engine's fixed steps.
class Physics2D {
 public:
  /// The physics of `engine` (installs its fixed-step hooks on first use).
  static Physics2D& Of(Engine& engine);

  /// Every collider on `mask` overlapping the circle, in creation order. Triggers included.
  std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius, LayerMask mask = LayerMask::Everything()) const;
  /// The first (in creation order) such collider, or null.
  Collider2D* OverlapCircle(Vec2 point, float radius, LayerMask mask = LayerMask::Everything()) const;
  /// Sweeps a circle from `origin` along `direction` (any length; zero hits only what the start
  /// circle overlaps) for `distance` world units; the nearest hit, ties by creation order.
  /// Colliders overlapping the start circle are hit at distance 0.
  RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                          LayerMask mask = LayerMask::Everything()) const;
  /// Every hit of that sweep, nearest first, ties by creation order.
  std::vector<RaycastHit2D> CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                          LayerMask mask = LayerMask::Everything()) const;

  /// Whether colliders on layers a and b produce trigger callbacks (default: all pairs do).
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  /// One fixed step: finds the overlapping pairs and queues their enter/stay/exit calls.
  void Step();
  /// Delivers the queued calls of the last step, pair by pair in creation order; for each
  /// pair the older collider's object hears first. The queue is the step's snapshot: an
  /// object destroyed meanwhile is skipped on both sides, one deactivated meanwhile hears
  /// nothing but is still reported to its partner.
  void DispatchTriggers();

  /// Enabled colliders in creation order.
  std::vector<Collider2D*> Colliders() const;

  // Registration (done by the colliders themselves).
  void Add(Collider2D* c);
  void Remove(Collider2D* c);

 private:
  struct Pair {
    std::uint64_t a_order, b_order;
    Handle<Collider2D> a, b;
  };
  struct Event {
    Handle<Collider2D> a, b;
    TriggerEvent kind;
  };
  // A collider's world shape and bounds, computed once per step.
  struct Proxy {
    Collider2D* collider;
    bool circle;
    CircleShape round;
    BoxShape box;
    float minX, maxX, minY, maxY;  // bounds, a little wide so rounding never drops a pair
  };
  static Proxy MakeProxy(Collider2D* c);
  static bool ProxiesOverlap(const Proxy& a, const Proxy& b);

  std::vector<Handle<Collider2D>> colliders_;  // sorted by creation order
  std::vector<Pair> pairs_;                    // overlapping at the last step, sorted
  std::vector<Event> events_;
  std::uint32_t ignore_[32] = {};
  // Working lists of a step, kept so a step allocates nothing once they have grown.
  std::vector<Proxy> live_;
  std::vector<std::uint32_t> byMinX_;  // the last step's order, reused while the same colliders take part
  std::vector<Collider2D*> lastLive_;  // the colliders of that order
  struct Bounds {
    float minX, maxX, minY, maxY;
    std::uint32_t live;  // place in live_
  };
  std::vector<Bounds> sweep_;  // bounds in sweep order, packed
  std::vector<Pair> now_;
  std::vector<Event> delivering_;
  bool dispatching_ = false;
};

/// True when two enabled colliders' shapes overlap now.
bool CollidersOverlap(const Collider2D& a, const Collider2D& b);

}  // namespace kx
