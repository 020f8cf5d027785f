#pragma once
// Interface events (a button's click, a slider's change): persistent listeners wired by the
// scene and runtime listeners added by code. RemoveAllListeners drops only the runtime ones.
// Invoke calls persistent listeners first, then runtime ones, each in the order added, over a
// snapshot taken when Invoke starts: listeners added meanwhile wait for the next Invoke, and a
// listener removed (or whose target was destroyed) before its turn is not called.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/handle.h"

namespace kx::ui {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  /// A runtime listener.
  ListenerId AddListener(Fn fn) { return Add(std::move(fn), nullptr, false); }
  /// A runtime listener that is skipped and dropped once `target` is destroyed.
  ListenerId AddListener(const Object* target, Fn fn) { return Add(std::move(fn), target, false); }
  /// A listener wired by the scene; RemoveAllListeners keeps it.
  ListenerId AddPersistentListener(Fn fn, const Object* target = nullptr) { return Add(std::move(fn), target, true); }

  /// False when no listener has that id.
  bool RemoveListener(ListenerId id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      if (it->id == id) {
        listeners_.erase(it);
        return true;
      }
    }
    return false;
  }
  /// Removes every runtime listener; persistent ones stay.
  void RemoveAllListeners() {
    std::erase_if(listeners_, [](const Listener& l) { return !l.persistent; });
  }

  int ListenerCount() const { return static_cast<int>(listeners_.size()); }
  int RuntimeListenerCount() const {
    int n = 0;
    for (const Listener& l : listeners_) n += l.persistent ? 0 : 1;
    return n;
  }

  void Invoke(Args... args) {
    std::vector<Listener> snapshot;
    snapshot.reserve(listeners_.size());
    for (const Listener& l : listeners_)
      if (l.persistent) snapshot.push_back(l);
    for (const Listener& l : listeners_)
      if (!l.persistent) snapshot.push_back(l);
    for (const Listener& l : snapshot) {
      if (!Registered(l.id)) continue;
      if (l.hasTarget && !l.target.Get()) {
        RemoveListener(l.id);
        continue;
      }
      l.fn(args...);
    }
  }

 private:
  struct Listener {
    ListenerId id;
    Fn fn;
    Handle<const Object> target;
    bool hasTarget;
    bool persistent;
  };
  ListenerId Add(Fn fn, const Object* target, bool persistent) {
    const ListenerId id = ++next_;
    listeners_.push_back({id, std::move(fn), Handle<const Object>(target), target != nullptr, persistent});
    return id;
  }
  bool Registered(ListenerId id) const {
    for (const Listener& l : listeners_)
      if (l.id == id) return true;
    return false;
  }
  std::vector<Listener> listeners_;
  ListenerId next_ = 0;
};

}  // namespace kx::ui
