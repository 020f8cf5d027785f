/*
 * Drives the frame loop and owns the game objects, which in turn own their components. Attaching a
 * component files it in updateOrder_ and the type lists, and SyncComponent then wakes and enables
 * it. Destroying only marks and queues: ProcessDestroys later runs the closing callbacks, unlinks
 * and frees, so raw pointers gathered earlier in a frame stay readable. Cached run lists are
 * reused while hierarchyVersion_ and layoutVersion_ stand still, so a change to who may run has to
 * move one of them.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/routine.h"

namespace kx {
namespace {
// Live engines, oldest first; the current one is the newest.
std::vector<Engine*>& LiveEngines() {
  // Built on first use, so an engine made during static initialization still finds the list ready.
  static std::vector<Engine*> engines;
  return engines;
}

// A throwing callback is logged and skipped: one faulty component must not stop the frame.
template <class F>
void Guarded(const Component* c, const char* what, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    LogError(std::string("KX: ") + what + " on \"" + (c->gameObject() ? c->gameObject()->name() : "?") +
             "\" failed: " + e.what());
  } catch (...) {
    LogError(std::string("KX: ") + what + " on \"" + (c->gameObject() ? c->gameObject()->name() : "?") + "\" failed");
  }
}
}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      clock_(config_.clock ? config_.clock : std::make_shared<SystemClock>()),
      random_(config_.seed),
      scenes_(*this) {
  // Zero or negative times fall back to 0.02 s; a fixed step of 0 would otherwise keep the loop in
  // RunFrame from ending.
  if (config_.frameTime <= 0) config_.frameTime = 0.02;
  if (config_.fixedStep <= 0) config_.fixedStep = 0.02;
  // A frame may always cover at least one fixed step: a cap of 0.01 with a step of 0.02 becomes
  // 0.02.
  if (config_.maxFrameTime < config_.fixedStep) config_.maxFrameTime = config_.fixedStep;
  time_.fixedDeltaTime = static_cast<float>(config_.fixedStep);
  startReal_ = lastReal_ = clock_->RealSeconds();
  LiveEngines().push_back(this);
}

// Objects go first, while hooks and services still exist for their OnDestroy callbacks; services
// then go newest first. Objects still left after the eighth round are deleted without callbacks.
Engine::~Engine() {
  // OnDestroy callbacks may create objects; a few rounds catch those.
  for (int round = 0; round < 8 && !objects_.empty(); ++round) DestroyAllExcept(false);
  typeLists_.clear();
  objects_.clear();
  hooks_.clear();
  while (!services_.empty()) services_.pop_back();
  // Done last, so Current() can still return this engine to callbacks that run during the
  // teardown.
  std::erase(LiveEngines(), this);
}

// With engines A and then B alive this gives B, and A again once B is gone. Null when there is
// none.
Engine* Engine::Current() { return LiveEngines().empty() ? nullptr : LiveEngines().back(); }

// --- objects -----------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* o = owned.get();
  o->serial_ = nextObjectSerial_++;
  objects_.push_back(std::move(owned));
  // The links are set directly, without a Sync: the new object has no components to wake yet. A
  // child of a destroyed parent is marked and queued at once, so it cannot outlive that parent.
  if (parent) {
    o->transform_.parent_ = parent;
    parent->children_.push_back(&o->transform_);
    if (parent->gameObject().destroyed()) MarkTreeDestroyed(o, pendingDestroy_);
  }
  if (batchDepth_ > 0) pendingSync_.push_back(o);
  return o;
}

// Marks top down, so `out` lists a parent before the children found through it. Routines stop
// here, but OnDisable and OnDestroy wait for Finalize. An object already marked is not queued
// twice, yet its children are still searched for live ones attached since.
void Engine::MarkTreeDestroyed(GameObject* object, std::vector<GameObject*>& out) {
  if (!object->destroyed()) {
    object->MarkDestroyed();
    HierarchyChanged();
    for (auto& c : object->components_) {
      c->MarkDestroyed();
      if (c->routines_) c->routines_->StopAll();
    }
    out.push_back(object);
  }
  for (Transform* child : object->transform_.children_)
    if (!child->gameObject().destroyed()) MarkTreeDestroyed(&child->gameObject(), out);
}

void Engine::Destroy(GameObject* object) {
  if (!object || object->destroyed()) return;
  MarkTreeDestroyed(object, pendingDestroy_);
}

void Engine::Destroy(Component* c) {
  if (!c || c->destroyed()) return;
  c->MarkDestroyed();
  HierarchyChanged();
  if (c->routines_) c->routines_->StopAll();
  pendingDestroyComponents_.push_back(c);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object || object->destroyed()) return;
  // The flag goes on the root because DestroyAllExcept tests only objects without a parent; the
  // whole tree is kept with it.
  object->transform_.root().gameObject().persistent_ = true;
}

// Returns the first match in creation order and passes over inactive objects. It scans the full
// list on each call.
GameObject* Engine::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->destroyed() && o->name() == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::Objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& o : objects_)
    if (!o->destroyed()) out.push_back(o.get());
  return out;
}

std::size_t Engine::NextTypeSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

// Builds the list for one type by walking the existing objects; OnAttached keeps it up to date
// afterwards. Objects and their components are visited in serial order, which gives the sorting
// that the binary search in OnAttached relies on. Slots skipped by the resize stay null, hence the
// null checks wherever typeLists_ is walked.
Engine::TypeList& Engine::MakeTypeList(std::size_t slot, void* (*cast)(Component*)) const {
  if (typeLists_.size() <= slot) typeLists_.resize(slot + 1);
  auto list = std::make_unique<TypeList>();
  list->cast = cast;
  for (const auto& o : objects_) {
    if (o->destroyed()) continue;
    for (const auto& c : o->components_)
      if (void* as = c->destroyed() ? nullptr : cast(c.get()))
        list->entries.push_back({c.get(), as, o->serial_, c->serial_});
  }
  typeLists_[slot] = std::move(list);
  return *typeLists_[slot];
}

void Engine::OnAttached(Component* c) {
  c->serial_ = nextSerial_++;
  // Read once and kept: a later change in what ExecutionOrder() returns does not move the
  // component.
  c->order_ = c->ExecutionOrder();
  HierarchyChanged();
  // Has to come before the insert, which shifts positions in updateOrder_ that a running
  // ForEachActive indexes by; that loop reads frameList_ instead once phaseSnapshot_ is set.
  KeepPhaseOrder();
  ++layoutVersion_;
  // Sorted by order, then by serial. With (order 0, serial 2) and (order 5, serial 3) present, a
  // new (0, 7) lands between them.
  auto pos = std::upper_bound(updateOrder_.begin(), updateOrder_.end(), c, [](const Component* a, const Component* b) {
    return a->order_ != b->order_ ? a->order_ < b->order_ : a->serial_ < b->serial_;
  });
  updateOrder_.insert(pos, c);
  // On a destroyed object the component never wakes. It stays in updateOrder_ until
  // ProcessDestroys removes it with its object.
  if (c->object_->destroyed()) {
    c->MarkDestroyed();
    return;
  }
  // Before it wakes: its own Awake already finds it.
  const TypeEntry key{c, nullptr, c->object_->serial_, c->serial_};
  for (const auto& list : typeLists_)
    if (list)
      if (void* as = list->cast(c)) {
        auto& entries = list->entries;
        // Object serial decides first, then component serial: a new (1, 9) goes between (1, 4) and
        // (3, 2), although 9 is the highest component serial.
        auto at = std::upper_bound(entries.begin(), entries.end(), key, [](const TypeEntry& a, const TypeEntry& b) {
          return a.object != b.object ? a.object < b.object : a.serial < b.serial;
        });
        entries.insert(at, {c, as, key.object, key.serial});
      }
  SyncComponent(c);
}

// Brings a whole tree in line with its active state, an object's own components before its
// children. Callbacks may destroy, attach or reparent along the way, so the object is watched
// through a handle, components are walked by index and the children are copied first.
void Engine::Sync(GameObject* object) {
  if (!object || object->destroyed()) return;
  if (batchDepth_ > 0) {
    pendingSync_.push_back(object);
    return;
  }
  Handle<GameObject> alive(object);
  for (std::size_t i = 0; i < object->components_.size(); ++i) {
    SyncComponent(object->components_[i].get());
    if (!alive) return;
  }
  std::vector<Handle<GameObject>> children;
  for (Transform* t : object->transform_.children_) children.emplace_back(&t->gameObject());
  for (auto& child : children)
    if (child) Sync(child.Get());
}

// Compares what the component should be with the callbacks it has had, and sends the missing ones.
// Calling it again with nothing changed does nothing, so SetEnabled, SetActive and SetParent can
// all lead here freely.
void Engine::SyncComponent(Component* c) {
  if (!c->object_ || c->destroyed()) return;
  GameObject* o = c->object_;
  if (batchDepth_ > 0) {
    pendingSync_.push_back(o);
    return;
  }
  if (!c->awoken_) {
    if (!o->activeInHierarchy()) return;
    // Starts false so that a BeforeAwake that throws counts as a refusal. A refused component
    // keeps awoken_ false: it gets no Awake, and later no OnDestroy.
    bool claimed = false;
    Guarded(c, "BeforeAwake", [&] { claimed = c->BeforeAwake(); });
    if (!claimed || c->destroyed()) return;
    // Set before the call, so a sync triggered from inside Awake cannot run Awake a second time.
    c->awoken_ = true;
    HierarchyChanged();
    Guarded(c, "Awake", [&] { c->Awake(); });
    if (c->destroyed()) return;
  }
  // Worked out after Awake, so a component that disables itself there never sees OnEnable for it.
  const bool want = c->enabled_ && o->activeInHierarchy();
  if (want && !c->enableCalled_) {
    // The flag flips before the callback. If OnEnable calls SetEnabled(false), the nested sync
    // finds the flag set and sends the matching OnDisable.
    c->enableCalled_ = true;
    Guarded(c, "OnEnable", [&] { c->OnEnable(); });
  } else if (!want && c->enableCalled_) {
    c->enableCalled_ = false;
    Guarded(c, "OnDisable", [&] { c->OnDisable(); });
  }
}

Engine::AwakeBatch::AwakeBatch(Engine& e) : engine_(e) { ++engine_.batchDepth_; }

Engine::AwakeBatch::~AwakeBatch() {
  // Only the outermost batch wakes anything. The depth is already 0 here, so the Sync calls below
  // run at once instead of queueing again.
  if (--engine_.batchDepth_ > 0) return;
  // Wake whole trees from their roots so parents always wake before children.
  auto pending = std::move(engine_.pendingSync_);
  engine_.pendingSync_.clear();
  std::vector<Handle<GameObject>> roots;
  for (auto& h : pending) {
    if (!h) continue;
    // Several pending objects of one tree collapse into a single root, which is synced once. Parts
    // of the tree that were already awake are unaffected.
    Handle<GameObject> root(&h->transform().root().gameObject());
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  }
  for (auto& r : roots)
    if (r) engine_.Sync(r.Get());
}

// Runs the closing callbacks once, even if a component was queued both by itself and through its
// object. OnDisable needs an earlier OnEnable and OnDestroy an earlier Awake, but AfterDestroy
// runs regardless.
void Engine::Finalize(Component* c) {
  if (c->finalized_) return;
  c->finalized_ = true;
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    Guarded(c, "OnDisable", [&] { c->OnDisable(); });
  }
  if (c->awoken_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
  Guarded(c, "AfterDestroy", [&] { c->AfterDestroy(); });
}

// Works in rounds: callbacks may queue further destroys, which land in the emptied member lists
// and are picked up by the next round. Within a round all callbacks finish before anything is
// unlinked or freed, so they can still reach the other dying objects.
void Engine::ProcessDestroys() {
  while (!pendingDestroy_.empty() || !pendingDestroyComponents_.empty()) {
    auto objects = std::move(pendingDestroy_);
    auto components = std::move(pendingDestroyComponents_);
    pendingDestroy_.clear();
    pendingDestroyComponents_.clear();
    for (Component* c : components) Finalize(c);
    // Index loop because MarkTreeDestroyed below appends to `objects`; those late children are
    // finalized in this same round.
    for (std::size_t i = 0; i < objects.size(); ++i) {
      GameObject* o = objects[i];
      for (std::size_t k = 0; k < o->components_.size(); ++k) Finalize(o->components_[k].get());
      // Children attached after the Destroy call go with their parent.
      for (Transform* child : o->transform_.children_)
        if (!child->gameObject().destroyed()) MarkTreeDestroyed(&child->gameObject(), objects);
    }
    // Unlink, then delete (children before parents).
    std::unordered_set<const Component*> dead;
    std::unordered_set<const GameObject*> deadObjects(objects.begin(), objects.end());
    // Only links from surviving parents are cut. Links between two dying objects vanish with them.
    for (GameObject* o : objects) {
      for (auto& c : o->components_) dead.insert(c.get());
      if (Transform* p = o->transform_.parent_; p && !deadObjects.count(&p->gameObject()))
        std::erase(p->children_, &o->transform_);
    }
    std::vector<std::unique_ptr<Component>> deadComponents;
    for (Component* c : components) {
      // Its object is dying too and will delete it.
      if (deadObjects.count(c->object_)) continue;
      dead.insert(c);
      auto& list = c->object_->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
      if (it != list.end()) {
        deadComponents.push_back(std::move(*it));
        list.erase(it);
        c->object_->ForgetLookups();
      }
    }
    KeepPhaseOrder();
    ++layoutVersion_;
    std::erase_if(updateOrder_, [&](Component* c) { return dead.count(c) > 0; });
    for (const auto& list : typeLists_)
      if (list) std::erase_if(list->entries, [&](const TypeEntry& e) { return dead.count(e.component) > 0; });
    // Ownership is moved out first and objects_ is compacted, so the destructors run when the
    // engine's lists no longer mention the dead.
    std::vector<std::unique_ptr<GameObject>> deadOwned;
    for (auto& o : objects_)
      if (deadObjects.count(o.get())) deadOwned.push_back(std::move(o));
    std::erase_if(objects_, [](auto& p) { return !p; });
    deadComponents.clear();
    while (!deadOwned.empty()) deadOwned.pop_back();
  }
}

void Engine::DestroyAllExcept(bool keepPersistent) {
  // Objects() returns a copy, and only roots are tested since Destroy takes their children along.
  // A persistent flag therefore counts only on a root.
  for (GameObject* o : Objects())
    if (!o->transform_.parent_ && !(keepPersistent && o->persistent_)) Destroy(o);
  ProcessDestroys();
}

// --- frame loop --------------------------------------------------------------------------------

HookId Engine::AddHook(FramePhase phase, std::function<void()> fn, int order) {
  auto hook = std::make_shared<Hook>(Hook{nextHook_++, phase, order, std::move(fn)});
  // Hooks with equal phase and order keep the order they were added in: adding order 0 to a phase
  // holding 0 and 5 puts it between them.
  auto pos = std::upper_bound(hooks_.begin(), hooks_.end(), hook, [](auto& a, auto& b) {
    return a->phase != b->phase ? a->phase < b->phase : a->order < b->order;
  });
  hooks_.insert(pos, hook);
  return hook->id;
}

// The removed flag keeps a running list from calling the hook later on. Parking it in
// removedHooks_ also keeps its function alive when a hook removes itself.
bool Engine::RemoveHook(HookId id) {
  auto it = std::find_if(hooks_.begin(), hooks_.end(), [&](auto& h) { return h->id == id; });
  if (it == hooks_.end()) return false;
  (*it)->removed = true;
  if (hookDepth_ > 0) removedHooks_.push_back(std::move(*it));  // a running list may still hold it
  hooks_.erase(it);
  return true;
}

void Engine::RunHooks(FramePhase phase) {
  // Hooks are sorted by phase: copy only this phase's run (a hook may add or remove hooks).
  auto first = std::find_if(hooks_.begin(), hooks_.end(), [&](auto& h) { return h->phase == phase; });
  if (first == hooks_.end()) return;
  auto last = std::find_if(first, hooks_.end(), [&](auto& h) { return h->phase != phase; });
  // One reusable buffer per nesting depth, so a hook that runs a frame itself does not overwrite
  // the list being walked here.
  if (hookRuns_.size() <= static_cast<std::size_t>(hookDepth_))
    hookRuns_.resize(static_cast<std::size_t>(hookDepth_) + 1);
  std::vector<Hook*>& run = hookRuns_[static_cast<std::size_t>(hookDepth_)];
  run.clear();
  for (auto it = first; it != last; ++it) run.push_back(it->get());
  ++hookDepth_;
  for (Hook* h : run) {
    if (h->removed) continue;
    try {
      h->fn();
    } catch (const std::exception& e) {
      LogError(std::string("KX: frame hook failed: ") + e.what());
    }
  }
  if (--hookDepth_ == 0) removedHooks_.clear();
}

void Engine::RunPendingStarts() {
  // Nothing that could let a component start has changed since a pass found none left.
  if (startsCheckedAt_ == hierarchyVersion_) return;
  // Taken before any Start runs. If a Start changes the hierarchy, the stored version is already
  // stale and the next call scans again.
  const std::uint64_t version = hierarchyVersion_;
  // A copy, since Start may attach components and so insert into updateOrder_.
  std::vector<Component*> order = updateOrder_;
  for (Component* c : order)
    if (!c->started_ && c->isActiveAndEnabled()) {
      // Set first, so a Start that throws or leads to another pass is not repeated. The layout
      // bump follows because started_ decides who ForEachActive runs.
      c->started_ = true;
      ++layoutVersion_;
      Guarded(c, "Start", [&] { c->Start(); });
    }
  startsCheckedAt_ = version;
}

// Calls `fn` on the components that take part in one phase, in update order. The cached list holds
// positions in updateOrder_, not pointers, and is rebuilt when either version differs. A bit of
// `missing` set in missingSteps_ leaves a component out.
template <class Fn>
void Engine::ForEachActive(std::uint8_t missing, Fn&& fn) {
  auto runs = [missing](const Component* c) {
    return !(c->missingSteps_ & missing) && c->started_ && c->isActiveAndEnabled();
  };
  // The order as the phase begins: callbacks may add components (they join next frame).
  // Deletion only happens at the end of the frame, so the pointers stay valid.
  if (inPhase_) {  // a frame run from inside a callback: keep the outer phase's order intact
    std::vector<Component*> order = updateOrder_;
    for (Component* c : order)
      if (runs(c)) fn(c);
    return;
  }
  // Most frames change nothing that decides who runs: the list of the last frame serves.
  PhaseList& list = phaseLists_[missing == Component::kNoFixedUpdate ? 0 : missing == Component::kNoUpdate ? 1 : 2];
  if (list.hierarchy != hierarchyVersion_ || list.layout != layoutVersion_) {
    list.at.clear();
    for (std::size_t i = 0; i < updateOrder_.size(); ++i)
      if (runs(updateOrder_[i])) list.at.push_back(static_cast<std::uint32_t>(i));
    list.hierarchy = hierarchyVersion_;
    list.layout = layoutVersion_;
  }
  inPhase_ = true;
  phaseSnapshot_ = false;
  const std::uint64_t hierarchy = hierarchyVersion_, layout = layoutVersion_;
  auto order = [this](std::size_t i) { return phaseSnapshot_ ? frameList_[i] : updateOrder_[i]; };
  std::size_t next = 0;  // first place of the order not yet passed
  std::size_t k = 0;
  // While neither version moves, the cached answers hold and no component is asked again. A
  // callback that changes its own missingSteps_ bumps the layout and so ends this loop too.
  for (; k < list.at.size() && hierarchyVersion_ == hierarchy && layoutVersion_ == layout; ++k) {
    const std::size_t i = list.at[k];
    Component* c = order(i);
    const std::uint8_t steps = c->missingSteps_;
    fn(c);
    if (c->missingSteps_ != steps) ++layoutVersion_;
    next = i + 1;
  }
  if (k < list.at.size() || hierarchyVersion_ != hierarchy || layoutVersion_ != layout) {
    // Something changed during the phase: the rest is asked one by one, as it comes.
    const std::size_t n = phaseSnapshot_ ? frameList_.size() : updateOrder_.size();
    // Resumes right after the last component called. With cached positions 0, 2 and 5, if the one
    // at 2 enables a started component at 3, `next` is 3 and that one still runs in this phase.
    for (std::size_t i = next; i < n; ++i)
      if (Component* c = order(i); runs(c)) {
        const std::uint8_t steps = c->missingSteps_;
        fn(c);
        if (c->missingSteps_ != steps) ++layoutVersion_;
      }
  }
  inPhase_ = false;
  phaseSnapshot_ = false;
}

void Engine::AdvanceTime() {
  const double real = clock_->RealSeconds();
  std::int64_t delta;
  if (config_.fixedFrameTime) {
    delta = SecondsToTicks(config_.frameTime);
  } else {
    // A clock that went backwards gives 0, and a 0.5 s stall under a cap of 0.1 gives 0.1. As
    // lastReal_ takes the uncapped time, the rest is dropped rather than caught up later.
    delta = SecondsToTicks(std::clamp(real - lastReal_, 0.0, config_.maxFrameTime));
  }
  lastReal_ = real;
  ++time_.frameCount;
  time_.deltaTicks = delta;
  // The total is kept in whole ticks and converted from there, so rounding does not build up over
  // many frames.
  time_.ticks += delta;
  time_.time = TicksToSeconds(time_.ticks);
  time_.deltaTime = static_cast<float>(TicksToSeconds(delta));
  time_.realtimeSinceStartup = real - startReal_;
  residualTicks_ += delta;
}

void Engine::RunFrame() {
  AdvanceTime();
  RunHooks(FramePhase::BeginFrame);
  RunPendingStarts();

  const std::int64_t fixedTicks = SecondsToTicks(config_.fixedStep);
  const FrameTime frame = time_;
  // Leftover time carries over: with a step of 0.02 s, a frame of 0.05 s runs two steps and leaves
  // 0.01 s for the next frame. A short frame may run none.
  while (residualTicks_ >= fixedTicks) {
    residualTicks_ -= fixedTicks;
    time_.inFixedStep = true;
    time_.deltaTicks = fixedTicks;
    time_.deltaTime = time_.fixedDeltaTime;
    ForEachActive(Component::kNoFixedUpdate, [](Component* c) { Guarded(c, "FixedUpdate", [&] { c->FixedUpdate(); }); });
    RunHooks(FramePhase::Physics);
    RunHooks(FramePhase::Triggers);
  }
  time_.inFixedStep = false;
  // The fixed steps overwrote the delta; Update and everything after it need the frame's own
  // again.
  time_.deltaTicks = frame.deltaTicks;
  time_.deltaTime = frame.deltaTime;

  // Catches components that became active during the fixed steps, so their Start comes before
  // their first Update.
  RunPendingStarts();
  ForEachActive(Component::kNoUpdate, [](Component* c) { Guarded(c, "Update", [&] { c->Update(); }); });
  ResumeRoutines(false);
  ForEachActive(Component::kNoLateUpdate, [](Component* c) { Guarded(c, "LateUpdate", [&] { c->LateUpdate(); }); });
  RunHooks(FramePhase::EventBus);
  RunHooks(FramePhase::MainThreadQueues);
  ProcessDestroys();
  scenes_.ProcessLoads();
  // Building a scene can queue new destroys, for instance a later KeepFirst singleton copy; they
  // are gone before Render.
  ProcessDestroys();
  RunHooks(FramePhase::Render);
  ResumeRoutines(true);
  RunHooks(FramePhase::EndFrame);
}

// A negative limit means no limit. quit_ is checked between frames, so a frame under way is
// finished first.
std::int64_t Engine::Run(std::int64_t maxFrames) {
  std::int64_t n = 0;
  while ((maxFrames < 0 || n < maxFrames) && !quit_) {
    RunFrame();
    ++n;
  }
  return n;
}

// --- routines ----------------------------------------------------------------------------------

void Engine::RegisterScheduler(RoutineScheduler* s) { schedulers_.push_back(s); }

void Engine::UnregisterScheduler(RoutineScheduler* s) {
  auto it = std::find(schedulers_.begin(), schedulers_.end(), s);
  if (it == schedulers_.end()) return;
  // During a pass the entry is only emptied, because erasing would shift the positions
  // ResumeRoutines is walking. The outermost pass sweeps out the nulls.
  if (schedulerPasses_ > 0) *it = nullptr;
  else schedulers_.erase(it);
}

void Engine::ResumeRoutines(bool endOfFrame) {
  ++schedulerPasses_;
  // Fixed at the start: schedulers registered during the pass wait for the next one.
  const std::size_t n = schedulers_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (RoutineScheduler* s = schedulers_[i]; s && !s->entries_.empty()) s->Resume(endOfFrame);  // none: nothing to do
  if (--schedulerPasses_ == 0) std::erase(schedulers_, nullptr);
}

}  // namespace kx
