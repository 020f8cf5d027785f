#pragma once
// The engine: owns the objects, runs the frame loop, keeps time, scenes and random numbers.
//
// Frame order: begin-frame hooks (window/input pump) -> pending Start calls -> fixed steps
// (FixedUpdate, Physics hooks, Triggers hooks) -> pending Start calls -> Update -> routines ->
// LateUpdate -> EventBus hooks -> MainThreadQueues hooks -> deferred destroys and scene loads ->
// Render hooks -> end-of-frame routine waits -> EndFrame hooks.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace kx {

struct EngineConfig {
  /// Headless: every frame lasts exactly `frameTime` game seconds, whatever the clock says.
  /// Otherwise the frame time is the real time since the last frame, clamped to `maxFrameTime`.
  bool fixedFrameTime = true;
  double frameTime = 0.02;       ///< seconds per frame when fixedFrameTime
  double fixedStep = 0.02;       ///< seconds per fixed (physics) step
  double maxFrameTime = 0.25;    ///< seconds; longer real frames are clamped (residual dropped)
  std::shared_ptr<Clock> clock;  ///< null: the system clock
  std::uint64_t seed = 1;        ///< seed of the engine's random service
};

/// Named points of the frame where other modules plug in.
enum class FramePhase {
  BeginFrame,        ///< window and input pump
  Physics,           ///< once per fixed step, after FixedUpdate
  Triggers,          ///< once per fixed step, after Physics
  EventBus,          ///< after LateUpdate
  MainThreadQueues,  ///< after EventBus
  Render,            ///< after destroys and scene loads
  EndFrame,          ///< last thing of the frame
};

using HookId = std::uint64_t;

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine created last and still alive (null when none).
  static Engine* Current();

  // --- objects -----------------------------------------------------------------------------
  /// Creates an active object, at the top or under `parent` (local position 0).
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  GameObject* CreateObject(std::string name, GameObject* parent) {
    return CreateObject(std::move(name), parent ? &parent->transform() : nullptr);
  }
  /// Deferred destroy (end of frame); the object and everything under it read as gone at once.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  /// Marks the root of `object` to survive scene loads.
  void DontDestroyOnLoad(GameObject* object);
  /// First live object with this name that is active in the hierarchy (creation order).
  GameObject* Find(std::string_view name) const;
  /// Live objects in creation order (destroyed ones are left out).
  std::vector<GameObject*> Objects() const;
  /// Every live T on objects active in the hierarchy (all objects when `includeInactive`), in
  /// object creation order, each object's in the order added.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const TypeEntry& e : TypeListOf<T>())
      if (Found(e, includeInactive)) out.push_back(static_cast<T*>(e.as));
    return out;
  }
  /// The first of FindObjectsOfType<T>(includeInactive), else null.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const TypeEntry& e : TypeListOf<T>())
      if (Found(e, includeInactive)) return static_cast<T*>(e.as);
    return nullptr;
  }

  /// While alive, objects and components created wake only when the last batch ends (so a
  /// builder can wire fields first). Scene builders run inside one.
  class AwakeBatch {
   public:
    explicit AwakeBatch(Engine& e);
    ~AwakeBatch();
    AwakeBatch(const AwakeBatch&) = delete;
    AwakeBatch& operator=(const AwakeBatch&) = delete;

   private:
    Engine& engine_;
  };

  // --- frame loop --------------------------------------------------------------------------
  /// Runs one frame.
  void RunFrame();
  /// Runs exactly `n` frames (ignores Quit).
  void RunFrames(std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) RunFrame();
  }
  /// Runs frames until `maxFrames` ran (negative: no limit) or Quit was called.
  /// Returns the number of frames run.
  std::int64_t Run(std::int64_t maxFrames = -1);
  /// Asks Run to stop after the current frame.
  void Quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  /// Registers `fn` for `phase`; hooks of a phase run by ascending `order`, then registration.
  HookId AddHook(FramePhase phase, std::function<void()> fn, int order = 0);
  /// Removes a hook (safe from inside a hook). False when unknown.
  bool RemoveHook(HookId id);

  // --- services ----------------------------------------------------------------------------
  const FrameTime& time() const { return time_; }
  /// Real seconds since the engine started, read from the clock now.
  double RealtimeNow() const { return clock_->RealSeconds() - startReal_; }
  const EngineConfig& config() const { return config_; }
  Clock& clock() const { return *clock_; }
  Random& random() { return random_; }
  SceneManager& scenes() { return scenes_; }
  /// The engine's one T (a module's per-engine state: physics world, event bus, ...), made from
  /// `args` on first use. Services outlive every object and go, newest first, with the engine.
  template <class T, class... A>
  T& Service(A&&... args) {
    if (T* t = FindService<T>()) return *t;
    auto made = std::make_shared<T>(std::forward<A>(args)...);
    T* raw = made.get();
    services_.emplace_back(std::type_index(typeid(T)), std::move(made));
    return *raw;
  }
  /// The engine's T when it was made, else null.
  template <class T>
  T* FindService() const {
    for (const auto& [type, ptr] : services_)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(ptr.get());
    return nullptr;
  }
  /// Counts changes that can change whether a component is active and enabled (an active
  /// flag, a parent, a destroy, an enable, a wake, a new component): cached answers older
  /// than it are worked out again.
  std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  /// Touches on the screen now (fed by the input module; 0 when none is attached).
  int TouchCount() const { return touchSource_ ? touchSource_() : 0; }
  void SetTouchCountSource(std::function<int()> source) { touchSource_ = std::move(source); }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend class SceneManager;
  friend class RoutineScheduler;
  struct Hook {
    HookId id;
    FramePhase phase;
    int order;
    std::function<void()> fn;
    bool removed = false;
  };

  // Per component type asked for: every component of it (or derived) not yet deleted, ordered
  // by (object creation, order added), so a search reads a short list instead of every object.
  // Made on the first search, then kept as components are added and deleted; destroyed ones
  // and inactive objects are left out when read.
  struct TypeEntry {
    Component* component;
    void* as;  // the component as the asked type
    std::uint64_t object, serial;
  };
  struct TypeList {
    void* (*cast)(Component*);
    std::vector<TypeEntry> entries;
  };
  static bool Found(const TypeEntry& e, bool includeInactive) {
    return !e.component->destroyed() && (includeInactive || e.component->gameObject()->activeInHierarchy());
  }
  template <class T>
  static void* CastTo(Component* c) {
    return dynamic_cast<T*>(c);
  }
  template <class T>
  const std::vector<TypeEntry>& TypeListOf() const {
    static const std::size_t slot = NextTypeSlot();
    if (slot < typeLists_.size() && typeLists_[slot]) return typeLists_[slot]->entries;
    return MakeTypeList(slot, &CastTo<T>).entries;
  }
  static std::size_t NextTypeSlot();
  TypeList& MakeTypeList(std::size_t slot, void* (*cast)(Component*)) const;

  void OnAttached(Component* c);
  /// Brings Awake/OnEnable/OnDisable of `object` and everything under it up to date.
  void Sync(GameObject* object);
  void SyncComponent(Component* c);
  void MarkTreeDestroyed(GameObject* object, std::vector<GameObject*>& out);
  void Finalize(Component* c);
  void ProcessDestroys();
  void DestroyAllExcept(bool keepPersistent);
  void RunHooks(FramePhase phase);
  void RunPendingStarts();
  void HierarchyChanged() { ++hierarchyVersion_; }
  /// Runs `fn` on every started, active and enabled component whose type has the step
  /// (`missing`: the Component bit noting its absence).
  template <class Fn>
  void ForEachActive(std::uint8_t missing, Fn&& fn);
  void AdvanceTime();
  void RegisterScheduler(RoutineScheduler* s);
  void UnregisterScheduler(RoutineScheduler* s);
  void ResumeRoutines(bool endOfFrame);

  EngineConfig config_;
  std::shared_ptr<Clock> clock_;
  Random random_;
  SceneManager scenes_;
  FrameTime time_;
  std::int64_t residualTicks_ = 0;
  double lastReal_ = 0;
  double startReal_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::uint64_t nextObjectSerial_ = 1;
  mutable std::vector<std::unique_ptr<TypeList>> typeLists_;  // by type slot; null: not asked yet

  std::vector<Component*> updateOrder_;  // sorted by (order, serial)
  std::vector<Component*> frameList_;    // updateOrder_ as the running phase began, once it changed
  bool inPhase_ = false;
  bool phaseSnapshot_ = false;  // frameList_ holds the running phase's order
  /// Keeps the running phase's order before updateOrder_ changes under it.
  void KeepPhaseOrder() {
    if (inPhase_ && !phaseSnapshot_) {
      frameList_.assign(updateOrder_.begin(), updateOrder_.end());
      phaseSnapshot_ = true;
    }
  }
  // Per step (FixedUpdate, Update, LateUpdate): the places in updateOrder_ of the components
  // that would run, worked out again when the hierarchy or the layout changed.
  struct PhaseList {
    std::vector<std::uint32_t> at;
    std::uint64_t hierarchy = 0, layout = 0;
  };
  PhaseList phaseLists_[3];
  std::uint64_t layoutVersion_ = 1;  // updateOrder_, a started flag or a missing step changed
  std::uint64_t hierarchyVersion_ = 1;
  std::uint64_t startsCheckedAt_ = 0;  // the version when the last pass found nothing more to start
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingDestroyComponents_;
  std::vector<Handle<GameObject>> pendingSync_;
  int batchDepth_ = 0;
  std::uint64_t nextSerial_ = 1;
  std::vector<std::shared_ptr<Hook>> hooks_;
  std::deque<std::vector<Hook*>> hookRuns_;          // one list per nested RunHooks (stays put as it grows)
  std::vector<std::shared_ptr<Hook>> removedHooks_;  // kept while a run may still hold them
  int hookDepth_ = 0;
  HookId nextHook_ = 1;
  std::vector<RoutineScheduler*> schedulers_;
  int schedulerPasses_ = 0;
  bool quit_ = false;
  std::function<int()> touchSource_;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
};

}  // namespace kx
