/*
 * Runs coroutines as named routines on behalf of a component or of the engine itself. A routine
 * that awaits leaves its wait in its promise; Resume tests that wait on later passes and hands
 * ready routines to Step. Stopping or finishing only marks an entry, and Sweep frees it once
 * depth_ is back to 0, so entries_ does not shrink during a pass. A scheduler registers with the
 * engine at construction or at its first accepted start, and unregisters on destruction.
 */
#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kx {

// Turns a relative wait into a deadline: 1500000 ticks awaited at game tick 4000000 become
// 5500000. waitFrame records the frame of the await so that Resume cannot satisfy an ordinary wait
// in the frame that began it.
void WaitFor::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = std::move(wait_);
  Engine* e = p.scheduler ? p.scheduler->engine() : nullptr;
  p.waitFrame = e ? e->time().frameCount : 0;
  if (!e) return;
  if (p.wait.kind == RoutineWait::Kind::GameTicks) p.wait.ticks += e->time().ticks;
  if (p.wait.kind == RoutineWait::Kind::RealSeconds) p.wait.seconds += e->clock().RealSeconds();
}

WaitFor NextFrame() { return WaitFor({RoutineWait::Kind::NextFrame}); }
WaitFor WaitTicks(std::int64_t ticks) {
  RoutineWait w{RoutineWait::Kind::GameTicks};
  w.ticks = std::max<std::int64_t>(ticks, 0);
  return WaitFor(std::move(w));
}
WaitFor WaitSeconds(double seconds) { return WaitTicks(SecondsToTicks(seconds)); }
WaitFor WaitRealSeconds(double seconds) {
  RoutineWait w{RoutineWait::Kind::RealSeconds};
  w.seconds = std::max(seconds, 0.0);
  return WaitFor(std::move(w));
}
WaitFor WaitEndOfFrame() { return WaitFor({RoutineWait::Kind::EndOfFrame}); }
WaitFor WaitUntil(std::function<bool()> condition) {
  RoutineWait w{RoutineWait::Kind::Condition};
  w.condition = std::move(condition);
  return WaitFor(std::move(w));
}

RoutineScheduler::RoutineScheduler(Component& owner) : owner_(&owner), ownerHandle_(&owner) {}

RoutineScheduler::RoutineScheduler(Engine& engine) : engine_(&engine) {
  engine_->RegisterScheduler(this);
  registered_ = true;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e->h && !e->running) e->h.destroy();
  entries_.clear();
  if (registered_ && engine_) engine_->UnregisterScheduler(this);
}

Engine* RoutineScheduler::engine() const { return engine_; }

// A scheduler built on an engine has no owner, so it never counts as gone.
bool RoutineScheduler::OwnerGone() const { return owner_ && !ownerHandle_; }

bool RoutineScheduler::Accepting(const std::string& name) {
  if (OwnerGone()) {
    LogWarning("KX: routine \"" + name + "\" not started: its owner is destroyed");
    return false;
  }
  if (!engine_) {
    if (!owner_ || !owner_->gameObject()) {
      LogError("KX: routine \"" + name + "\" not started: its owner is not on an object");
      return false;
    }
    engine_ = &owner_->engine();
  }
  if (!registered_) {
    engine_->RegisterScheduler(this);
    registered_ = true;
  }
  return true;
}

RoutineId RoutineScheduler::Start(std::string name, Routine routine) {
  if (!routine.h_ || !Accepting(name)) return 0;
  return Launch(std::move(name), std::move(routine), nullptr);
}

RoutineId RoutineScheduler::Launch(std::string name, Routine routine, std::shared_ptr<void> storage) {
  if (!routine.h_) return 0;
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->name = std::move(name);
  entry->h = std::exchange(routine.h_, {});
  entry->storage = std::move(storage);
  entry->h.promise().scheduler = this;
  Entry& e = *entry;
  // Copied before Step, which may finish the routine and let Sweep free the entry.
  const RoutineId id = e.id;
  entries_.push_back(std::move(entry));
  Step(e);  // the first step runs inside the caller
  return id;
}

void RoutineScheduler::Step(Entry& e) {
  e.running = true;
  // The depth count holds off Sweep while coroutine code runs, since that code may start, stop or
  // resume routines here and the entry must outlive the call.
  ++depth_;
  e.h.resume();
  --depth_;
  e.running = false;
  auto& p = e.h.promise();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& ex) {
      LogError("KX: routine \"" + e.name + "\" failed: " + ex.what());
    } catch (...) {
      LogError("KX: routine \"" + e.name + "\" failed");
    }
    p.error = nullptr;
    // An exception ends only this routine; the caller of Step does not see it.
    e.done = true;
  }
  if (e.h.done()) e.done = true;
  if (depth_ == 0) Sweep();
}

void RoutineScheduler::Resume(bool endOfFrame) {
  if (OwnerGone()) {
    StopAll();
    return;
  }
  if (!engine_) return;
  const FrameTime& t = engine_->time();
  ++depth_;
  // Routines started during the pass land beyond n and have already had their first step in
  // Launch; no entry leaves the list while depth_ is above 0, so the indices stay valid.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.stopped || e.done || e.running) continue;
    auto& p = e.h.promise();
    const bool atEnd = p.wait.kind == RoutineWait::Kind::EndOfFrame;
    if (atEnd != endOfFrame) continue;
    // A wait begun in frame 7 is first tested in frame 8, while an end-of-frame wait can finish in
    // the same frame.
    if (!atEnd && p.waitFrame >= t.frameCount) continue;
    bool ready = false;
    switch (p.wait.kind) {
      case RoutineWait::Kind::None:
      case RoutineWait::Kind::NextFrame:
      case RoutineWait::Kind::EndOfFrame: ready = true; break;
      case RoutineWait::Kind::GameTicks: ready = t.ticks >= p.wait.ticks; break;
      case RoutineWait::Kind::RealSeconds: ready = engine_->clock().RealSeconds() >= p.wait.seconds; break;
      // An empty condition counts as met.
      case RoutineWait::Kind::Condition: try { ready = !p.wait.condition || p.wait.condition();
        } catch (const std::exception& ex) {
          LogError("KX: routine \"" + e.name + "\" wait condition failed: " + ex.what());
          e.stopped = true;
        }
        break;
    }
    if (ready && !e.stopped) Step(e);
    if (OwnerGone()) {
      StopAll();
      break;
    }
  }
  --depth_;
  if (depth_ == 0) Sweep();
}

int RoutineScheduler::Stop(std::string_view name) {
  int n = 0;
  for (auto& e : entries_)
    if (e->name == name && !e->stopped && !e->done) {
      e->stopped = true;
      ++n;
    }
  if (depth_ == 0) Sweep();
  return n;
}

bool RoutineScheduler::Stop(RoutineId id) {
  bool found = false;
  for (auto& e : entries_)
    if (e->id == id && !e->stopped && !e->done) {
      e->stopped = true;
      found = true;
    }
  if (depth_ == 0) Sweep();
  return found;
}

// A routine that stops itself is only marked here; it runs on to its next suspension or end and is
// freed afterwards.
void RoutineScheduler::StopAll() {
  for (auto& e : entries_) e->stopped = true;
  if (depth_ == 0) Sweep();
}

bool RoutineScheduler::IsRunning(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](auto& e) { return e->name == name && !e->stopped && !e->done; });
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e->id == id && !e->stopped && !e->done; });
}

int RoutineScheduler::Count() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->stopped && !e->done; }));
}

void RoutineScheduler::Sweep() {
  // Entries leave the list before any frame is destroyed, and storage goes with dead at the end of
  // the scope, after the frames.
  std::vector<std::unique_ptr<Entry>> dead;
  for (auto& e : entries_)
    if ((e->stopped || e->done) && !e->running) dead.push_back(std::move(e));
  std::erase_if(entries_, [](auto& e) { return !e; });
  // Destroying a frame runs its locals' destructors, which may call back into this scheduler.
  for (auto& e : dead) {
    if (e->h) e->h.destroy();
    e->h = {};
  }
}

}  // namespace kx
