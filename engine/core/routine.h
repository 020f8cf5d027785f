#pragma once
// Routines: work that spans frames, written as C++20 coroutines and run by a scheduler.
//
//   Routine Blink(int times) { for (int i = 0; i < times; ++i) { Toggle(); co_await WaitSeconds(0.5); } }
//   routines().Start("Blink", &Lamp::Blink, this, 3);
//
// Rules: Start runs the first step inside the caller, up to the first wait. Every later step runs
// in the frame's routine phase (after Update), except end-of-frame waits (after Render). A stopped
// routine that is executing finishes its current step and is never resumed; routines started
// later, even in that same step, are unaffected. A destroyed owner cancels all its routines.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/handle.h"

namespace kx {

class Engine;
class Component;
class RoutineScheduler;

/// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { None, NextFrame, GameTicks, RealSeconds, EndOfFrame, Condition };
  Kind kind = Kind::None;
  std::int64_t ticks = 0;  // GameTicks: duration, then target
  double seconds = 0;      // RealSeconds: duration, then target
  std::function<bool()> condition;
};

/// Coroutine type of a routine. Write `Routine Name(args) { ...co_await ...; }`.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    RoutineWait wait;
    std::int64_t waitFrame = 0;  // frame in which the current wait began
    std::exception_ptr error;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

/// An awaitable wait; build one with the functions below.
class [[nodiscard]] WaitFor {
 public:
  explicit WaitFor(RoutineWait w) : wait_(std::move(w)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}

 private:
  RoutineWait wait_;
};

/// Resume in the next frame's routine phase.
WaitFor NextFrame();
/// Resume once `seconds` of game time have passed (exact in ticks; 0 waits one frame).
WaitFor WaitSeconds(double seconds);
/// Resume once `ticks` of game time have passed.
WaitFor WaitTicks(std::int64_t ticks);
/// Resume once `seconds` of real time (the clock's) have passed; checked once per frame.
WaitFor WaitRealSeconds(double seconds);
/// Resume at the end of this frame (after Render).
WaitFor WaitEndOfFrame();
/// Resume in the first frame, from the next one on, in which `condition` is true.
WaitFor WaitUntil(std::function<bool()> condition);

using RoutineId = std::uint64_t;

/// The routines of one owner.
class RoutineScheduler {
 public:
  /// Owned by a component: its routines stop when the component (or its object) is destroyed.
  explicit RoutineScheduler(Component& owner);
  /// Owned by nothing in particular (stops when this scheduler is destroyed).
  explicit RoutineScheduler(Engine& engine);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Starts `fn(args...)` under `name`. The callable and the arguments are copied and kept alive
  /// as long as the routine, so lambdas with captures and reference parameters are safe.
  /// Runs the first step now. Returns 0 (logged) when the owner is gone.
  template <class F, class... Args>
    requires std::is_invocable_r_v < Routine, std::decay_t<F>
  &, std::decay_t<Args>&... > RoutineId Start(std::string name, F&& fn, Args&&... args) {
    auto bound = std::make_shared<std::tuple<std::decay_t<F>, std::decay_t<Args>...>>(std::forward<F>(fn),
                                                                                      std::forward<Args>(args)...);
    if (!Accepting(name)) return 0;
    Routine r = std::apply([](auto& f, auto&... a) -> Routine { return std::invoke(f, a...); }, *bound);
    return Launch(std::move(name), std::move(r), std::move(bound));
  }
  /// Starts an already created routine under `name` (its parameters must not refer to temporaries).
  RoutineId Start(std::string name, Routine routine);

  /// Stops every live routine started under `name`. Returns how many.
  int Stop(std::string_view name);
  /// Stops one routine. False when it is not live.
  bool Stop(RoutineId id);
  /// Stops every live routine of this scheduler.
  void StopAll();
  /// True when a routine of that name is live (started, not finished, not stopped).
  bool IsRunning(std::string_view name) const;
  bool IsRunning(RoutineId id) const;
  /// Number of live routines.
  int Count() const;

  Engine* engine() const;

 private:
  friend class Engine;
  friend class WaitFor;
  struct Entry {
    RoutineId id = 0;
    std::string name;
    Routine::Handle h;
    std::shared_ptr<void> storage;  // the callable and its arguments
    bool stopped = false;
    bool running = false;
    bool done = false;
  };

  bool Accepting(const std::string& name);
  RoutineId Launch(std::string name, Routine routine, std::shared_ptr<void> storage);
  void Step(Entry& e);
  bool OwnerGone() const;
  void Resume(bool endOfFrame);
  void Sweep();

  Component* owner_ = nullptr;
  Handle<Component> ownerHandle_;
  Engine* engine_ = nullptr;
  bool registered_ = false;
  std::vector<std::unique_ptr<Entry>> entries_;
  RoutineId nextId_ = 1;
  int depth_ = 0;  // steps and resume passes on the stack
};

}  // namespace kx
