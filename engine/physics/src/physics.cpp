/*
 * Keeps the enabled colliders of an engine in creation order, reports trigger overlaps between
 * them and answers circle queries. Colliders add and remove themselves as they are enabled and
 * disabled. Step compares the pairs overlapping now with those of the step before and fills the
 * event queue; DispatchTriggers takes that queue and calls the objects. Step clears the queue
 * before refilling it, so dispatch has to run between two steps or the earlier calls are lost.
 * Queries read the live transforms and don't depend on Step.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace kx {

namespace {
// Shared by the colliders of every engine, so an order number identifies one collider; the first
// gets 1.
std::uint64_t g_next_collider = 0;
}  // namespace

Collider2D::Collider2D(bool circle) : order_(++g_next_collider), circle_(circle) {}

// The cast relies on `circle_` matching the real class, which the two derived constructors ensure.
float Collider2D::Radius() const { return circle_ ? static_cast<const CircleCollider2D*>(this)->radius : 0.f; }

Vec2 Collider2D::Size() const { return circle_ ? Vec2{} : static_cast<const BoxCollider2D*>(this)->size; }

CircleShape Collider2D::WorldCircle() const {
  Vec3 c, s;
  transform().TransformPointAndScale(Vec3(offset, 0), c, s);
  // A circle stays a circle under uneven scale by taking the larger axis: radius 0.5 with scale
  // (2, -3) becomes 1.5.
  return {c.xy(), Radius() * std::max(std::abs(s.x), std::abs(s.y))};
}

BoxShape Collider2D::WorldBox() const {
  Vec3 c, s;
  transform().TransformPointAndScale(Vec3(offset, 0), c, s);
  const Vec2 size = Size();
  // The absolute value keeps a mirrored object from producing negative half sizes, which the box
  // tests can't take: size (1, 1) with scale (-2, 1) gives (1, 0.5).
  return {c.xy(), {std::abs(size.x * s.x) * 0.5f, std::abs(size.y * s.y) * 0.5f}};
}

void Collider2D::OnEnable() { Physics2D::Of(engine()).Add(this); }

void Collider2D::OnDisable() {
  // Looks the service up without creating it, unlike Of, so disabling a collider can't bring a
  // physics world into being.
  if (Physics2D* p = engine().FindService<Physics2D>()) p->Remove(this);
}

bool CollidersOverlap(const Collider2D& a, const Collider2D& b) {
  if (a.IsCircle() && b.IsCircle()) return Overlaps(a.WorldCircle(), b.WorldCircle());
  if (a.IsCircle()) return Overlaps(a.WorldCircle(), b.WorldBox());
  // The mixed test takes the circle first, so the arguments swap here; overlap is symmetric and
  // the answer is the same.
  if (b.IsCircle()) return Overlaps(b.WorldCircle(), a.WorldBox());
  return Overlaps(a.WorldBox(), b.WorldBox());
}

Physics2D& Physics2D::Of(Engine& engine) {
  // Returning early for an existing world also keeps the hooks from being added twice, which would
  // step it twice per fixed step.
  if (Physics2D* p = engine.FindService<Physics2D>()) return *p;
  Physics2D& world = engine.Service<Physics2D>();
  // Hooks go before services when the engine ends, so the world outlives them.
  engine.AddHook(FramePhase::Physics, [&world] { world.Step(); });
  engine.AddHook(FramePhase::Triggers, [&world] { world.DispatchTriggers(); });
  return world;
}

void Physics2D::Add(Collider2D* c) {
  const auto order = c->creationOrder();
  // Searching by creation order puts a collider that was disabled and enabled again back in its
  // old place, not at the end. Step and the queries take their result order from this list.
  auto it = std::lower_bound(colliders_.begin(), colliders_.end(), order, [](const Handle<Collider2D>& h, std::uint64_t o) {
    const Collider2D* x = h.Get();
    return x && x->creationOrder() < o;
  });
  if (it != colliders_.end() && it->Refers(c)) return;
  colliders_.insert(it, Handle<Collider2D>(c));
}

void Physics2D::Remove(Collider2D* c) {
  // Handles whose collider is already gone are dropped in the same pass.
  std::erase_if(colliders_, [c](const Handle<Collider2D>& h) { return h.Refers(c) || !h; });
}

std::vector<Collider2D*> Physics2D::Colliders() const {
  std::vector<Collider2D*> out;
  out.reserve(colliders_.size());
  for (const auto& h : colliders_)
    if (Collider2D* c = h.Get(); c && c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  if (ignore) {
    // Both rows are written so the lookup gives the same answer whichever layer comes first.
    ignore_[a] |= 1u << b;
    ignore_[b] |= 1u << a;
  } else {
    ignore_[a] &= ~(1u << b);
    ignore_[b] &= ~(1u << a);
  }
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) const {
  // A layer outside 0-31 has no bit here, so it is reported as not ignored; the check also keeps
  // the index and shift in range.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (ignore_[a] >> b) & 1u;
}

Physics2D::Proxy Physics2D::MakeProxy(Collider2D* c) {
  constexpr float kSlack = 1e-3f;
  Proxy p{c, c->IsCircle(), {}, {}, 0, 0, 0, 0};
  Vec2 center, half;
  if (p.circle) {
    p.round = c->WorldCircle();
    center = p.round.center;
    half = {p.round.radius, p.round.radius};
  } else {
    p.box = c->WorldBox();
    center = p.box.center;
    half = p.box.half;
  }
  p.minX = center.x - half.x - kSlack;
  p.maxX = center.x + half.x + kSlack;
  p.minY = center.y - half.y - kSlack;
  p.maxY = center.y + half.y + kSlack;
  return p;
}

bool Physics2D::ProxiesOverlap(const Proxy& a, const Proxy& b) {
  if (a.circle && b.circle) return Overlaps(a.round, b.round);
  if (a.circle) return Overlaps(a.round, b.box);
  if (b.circle) return Overlaps(b.round, a.box);
  return Overlaps(a.box, b.box);
}

void Physics2D::Step() {
  // World shapes once per collider, then sort and sweep along x: only pairs whose bounds
  // meet get the exact test (the same test CollidersOverlap makes).
  std::vector<Proxy>& live = live_;
  live.clear();
  for (const auto& h : colliders_)
    if (Collider2D* c = h.Get(); c && c->isActiveAndEnabled()) {
      const Proxy p = MakeProxy(c);
      if (p.minX <= p.maxX && p.minY <= p.maxY) live.push_back(p);  // a shape with NaN in it overlaps nothing
    }
  // Sweep order: by left edge, ties by place. The colliders move a little per step, so the
  // last step's order, when the same colliders take part, needs only a few moves (insertion
  // sort); the result is the same order either way.
  std::vector<std::uint32_t>& byMinX = byMinX_;
  auto before = [&](std::uint32_t a, std::uint32_t b) {
    return live[a].minX < live[b].minX || (live[a].minX == live[b].minX && a < b);
  };
  // The old order holds places in `live`, so it is reusable just when the same colliders stand at
  // the same places. The stored pointers are compared and not followed, as their colliders may be
  // gone.
  bool same = lastLive_.size() == live.size();
  for (std::size_t i = 0; same && i < live.size(); ++i) same = lastLive_[i] == live[i].collider;
  if (same) {
    for (std::size_t i = 1; i < byMinX.size(); ++i) {
      const std::uint32_t v = byMinX[i];
      std::size_t j = i;
      for (; j > 0 && before(v, byMinX[j - 1]); --j) byMinX[j] = byMinX[j - 1];
      byMinX[j] = v;
    }
  } else {
    byMinX.resize(live.size());
    for (std::uint32_t i = 0; i < byMinX.size(); ++i) byMinX[i] = i;
    std::sort(byMinX.begin(), byMinX.end(), before);
    lastLive_.clear();
    for (const Proxy& p : live) lastLive_.push_back(p.collider);
  }
  std::vector<Bounds>& sweep = sweep_;
  sweep.clear();
  // Bounds are copied side by side in sweep order so the inner loop reads memory in sequence; `i`
  // leads back to the full proxy.
  for (std::uint32_t i : byMinX) sweep.push_back({live[i].minX, live[i].maxX, live[i].minY, live[i].maxY, i});
  std::vector<Pair>& now = now_;
  now.clear();
  for (std::size_t k = 0; k < sweep.size(); ++k) {
    const Bounds& p = sweep[k];
    // Left edges ascend, so the first one past p.maxX ends the search: with p spanning 0 to 2 and
    // later edges at 1, 1.5 and 3, the loop stops at 3.
    for (std::size_t m = k + 1; m < sweep.size() && sweep[m].minX <= p.maxX; ++m) {
      const Bounds& q = sweep[m];
      if ((q.minY > p.maxY) | (q.maxY < p.minY)) continue;
      // The older collider first, as the pair list is ordered.
      const Proxy& a = live[std::min(p.live, q.live)];
      // `live` follows the order of colliders_, so the smaller place belongs to the older
      // collider.
      const Proxy& b = live[std::max(p.live, q.live)];
      // The cheap rejections come before the exact shape test. Two colliders of one object don't
      // report each other.
      if (!a.collider->isTrigger && !b.collider->isTrigger) continue;
      if (a.collider->gameObject() == b.collider->gameObject()) continue;
      if (GetIgnoreLayerCollision(a.collider->layer, b.collider->layer)) continue;
      if (!ProxiesOverlap(a, b)) continue;
      now.push_back({a.collider->creationOrder(), b.collider->creationOrder(), a.collider, b.collider});
    }
  }
  // The sweep finds pairs from left to right, but the merge below needs them by creation order.
  std::sort(now.begin(), now.end(), [](const Pair& x, const Pair& y) {
    return std::pair(x.a_order, x.b_order) < std::pair(y.a_order, y.b_order);
  });
  // Both lists are sorted by (a, b) creation order; merge them into enter / stay / exit.
  events_.clear();
  auto key = [](const Pair& p) { return std::pair(p.a_order, p.b_order); };
  std::size_t i = 0, j = 0;
  // Example: old pairs (1,2), (1,3) and new pairs (1,3), (2,4) give Exit for (1,2), Stay for (1,3)
  // and Enter for (2,4).
  while (i < pairs_.size() || j < now.size()) {
    if (j == now.size() || (i < pairs_.size() && key(pairs_[i]) < key(now[j]))) {
      // A pair also ends up here when one collider was disabled or destroyed, since it then takes
      // no part in the new list. Dispatch sorts out which side can still be called.
      events_.push_back({pairs_[i].a, pairs_[i].b, TriggerEvent::Exit});
      ++i;
    } else if (i == pairs_.size() || key(now[j]) < key(pairs_[i])) {
      events_.push_back({now[j].a, now[j].b, TriggerEvent::Enter});
      ++j;
    } else {
      events_.push_back({now[j].a, now[j].b, TriggerEvent::Stay});
      ++i;
      ++j;
    }
  }
  pairs_.swap(now);  // the old list's storage serves the next step
}

void Physics2D::DispatchTriggers() {
  // The queue is a snapshot: callbacks may create, move or destroy colliders freely, and even
  // run a step of their own (its calls wait in the next queue).
  std::vector<Event> local;
  // A dispatch started from inside a callback gets its own list, because clearing the shared one
  // would pull it from under the outer loop.
  std::vector<Event>& events = dispatching_ ? local : delivering_;
  events.clear();
  // Swapping empties events_ before the first callback, so a step run by a callback fills a fresh
  // queue and not the one being walked.
  events.swap(events_);
  const bool outer = !dispatching_;
  dispatching_ = true;
  auto deliver = [](const Handle<Collider2D>& to, const Handle<Collider2D>& other, TriggerEvent kind) {
    // Handles are resolved anew for each call, since the call to the first side may have destroyed
    // either collider.
    Collider2D* receiver = to.Get();
    Collider2D* sender = other.Get();
    if (!receiver || !sender) return;
    GameObject* object = receiver->gameObject();
    if (!object || !object->activeInHierarchy()) return;
    object->SendTrigger(kind, *sender);
  };
  for (const Event& e : events) {
    deliver(e.a, e.b, e.kind);
    deliver(e.b, e.a, e.kind);
  }
  // Just the outermost call resets the flag; a nested one doing so would let a further dispatch
  // take the list still in use.
  if (outer) dispatching_ = false;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 point, float radius, LayerMask mask) const {
  const CircleShape probe{point, radius};
  std::vector<Collider2D*> out;
  for (const auto& h : colliders_) {
    Collider2D* c = h.Get();
    // Being registered is not enough: the collider must also be active and enabled at the time of
    // the query.
    if (!c || !mask.Contains(c->layer) || !c->isActiveAndEnabled()) continue;
    const bool hit = c->IsCircle() ? Overlaps(probe, c->WorldCircle()) : Overlaps(probe, c->WorldBox());
    if (hit) out.push_back(c);
  }
  return out;
}

Collider2D* Physics2D::OverlapCircle(Vec2 point, float radius, LayerMask mask) const {
  auto all = OverlapCircleAll(point, radius, mask);
  // Results are in creation order, so the front one is the oldest. The whole list is built even
  // though one entry is used.
  return all.empty() ? nullptr : all.front();
}

std::vector<RaycastHit2D> Physics2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                                   LayerMask mask) const {
  const Vec2 dir = direction.Normalized();
  // A zero direction or a negative distance shrinks the sweep to the start circle, so just what it
  // already touches is hit.
  const float reach = dir == Vec2{} ? 0.f : std::max(0.f, distance);
  const CircleShape probe{origin, radius};
  std::vector<RaycastHit2D> out;
  for (const auto& h : colliders_) {
    Collider2D* c = h.Get();
    if (!c || !mask.Contains(c->layer) || !c->isActiveAndEnabled()) continue;
    const auto contact = c->IsCircle() ? CastCircle(probe, dir, reach, c->WorldCircle())
                                       : CastCircle(probe, dir, reach, c->WorldBox());
    if (!contact) continue;
    // The guard avoids 0 / 0 for a cast without length.
    out.push_back({c, contact->point, contact->normal, contact->distance, reach > 0.f ? contact->distance / reach : 0.f});
  }
  // Hits were gathered in creation order and a stable sort keeps it among equals: distances 2, 0,
  // 0 from colliders 1, 2, 3 come out as 2, 3, 1.
  std::stable_sort(out.begin(), out.end(),
                   [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
  return out;
}

RaycastHit2D Physics2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, LayerMask mask) const {
  auto all = CircleCastAll(origin, radius, direction, distance, mask);
  // With no hit the result has a null collider and tests false.
  return all.empty() ? RaycastHit2D{} : all.front();
}

}  // namespace kx
