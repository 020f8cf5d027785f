#pragma once
// The typed publish-subscribe bus for game events. Listeners subscribe per exact event class,
// identified either by (object, member function) or by the token a callable subscription
// returns. TriggerEvent delivers at once on the caller's stack; QueueEvent keeps an event for
// the per-frame pass (ProcessQueue) and refuses one whose class has no listener at that moment.
// A listener on an engine object is held through a weak handle: once the object is destroyed
// it is never called again and its subscription ends.
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "game/core/game_event.h"

namespace kx {

/// Names one callable subscription; 0 is no subscription.
struct ListenerToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  auto operator<=>(const ListenerToken&) const = default;
};

class EventManager {
 public:
  /// A typed listener: a callable taking one event of class T.
  template <class T>
  using EventDelegate = std::function<void(const T&)>;

  EventManager();
  ~EventManager();
  EventManager(const EventManager&) = delete;
  EventManager& operator=(const EventManager&) = delete;

  /// Whether the per-frame drain is limited (a setting of the scene object).
  bool LimitQueueProcesing = false;
  /// The drain's budget per frame in summed frame times (seconds), when limited.
  float QueueProcessTime = 0;

  /// The registered bus; when none is registered, the bus of an EventManagerComponent in the
  /// loaded scenes is registered and returned. Null when there is none; it never creates one.
  static EventManager* Instance();
  /// Registers `bus` as the instance (null clears it).
  static void SetInstance(EventManager* bus);

  /// Subscribes obj->fn to class T; a listener already subscribed stays as it is.
  template <class T, class O>
  void AddListener(O* obj, void (O::*fn)(const T&)) {
    Subscribe(MemberKey<T>(obj, fn), std::type_index(typeid(T)), Wrap<T>(obj, fn), Alive(obj), false);
  }
  /// Subscribes obj->fn to class T for one delivery only.
  template <class T, class O>
  void AddListenerOnce(O* obj, void (O::*fn)(const T&)) {
    Subscribe(MemberKey<T>(obj, fn), std::type_index(typeid(T)), Wrap<T>(obj, fn), Alive(obj), true);
  }
  template <class T, class O>
  void RemoveListener(O* obj, void (O::*fn)(const T&)) {
    Unsubscribe(MemberKey<T>(obj, fn));
  }
  template <class T, class O>
  bool HasListener(O* obj, void (O::*fn)(const T&)) const {
    return IsSubscribed(MemberKey<T>(obj, fn));
  }

  /// Subscribes a callable to class T; the token identifies the subscription.
  template <class T>
  ListenerToken AddListener(EventDelegate<T> del) {
    return SubscribeCallable(std::type_index(typeid(T)), Erase<T>(std::move(del)), false);
  }
  template <class T>
  ListenerToken AddListenerOnce(EventDelegate<T> del) {
    return SubscribeCallable(std::type_index(typeid(T)), Erase<T>(std::move(del)), true);
  }
  void RemoveListener(ListenerToken token);
  bool HasListener(ListenerToken token) const;

  /// Ends every subscription; queued events stay queued.
  void RemoveAll();

  /// Delivers `e` now to the listeners of its exact class, in subscription order. A listener
  /// removed earlier in this delivery is not called; one added during it hears the next one.
  void TriggerEvent(const GameEvent& e);
  /// Queues `evt` for the per-frame pass; false (and dropped) when its class has no listener.
  bool QueueEvent(GameEventPtr evt);
  template <class T>
    requires std::derived_from<T, GameEvent>
  bool QueueEvent(T evt) { return QueueEvent(std::make_shared<const T>(std::move(evt))); }

  /// The per-frame pass: delivers queued events, oldest first. Without the limit the whole
  /// queue (including events queued meanwhile) goes; with it, each delivery adds `frameTime`
  /// (seconds) to a budget that stops the pass once above QueueProcessTime.
  void ProcessQueue(float frameTime);
  size_t QueuedCount() const { return m_eventQueue.size(); }

  /// What quitting does: every subscription ends, the queue empties, the instance clears.
  void Shutdown();

 private:
  struct Key {
    std::type_index type = std::type_index(typeid(void));
    uintptr_t object = 0;
    std::array<unsigned char, 2 * sizeof(void*)> member{};
    uint64_t token = 0;
    auto operator<=>(const Key&) const = default;
  };
  struct Wrapper {
    Key key;
    std::function<void(const GameEvent&)> call;
    std::function<bool()> alive;  // empty: always alive
    bool once = false;
    bool subscribed = true;
  };
  using WrapperPtr = std::shared_ptr<Wrapper>;

  template <class T, class O>
  static Key MemberKey(O* obj, void (O::*fn)(const T&)) {
    static_assert(sizeof(fn) <= 2 * sizeof(void*), "member function pointer too large");
    Key k;
    k.type = std::type_index(typeid(T));
    k.object = reinterpret_cast<uintptr_t>(obj);
    std::memcpy(k.member.data(), &fn, sizeof(fn));
    return k;
  }
  template <class T, class O>
  static std::function<void(const GameEvent&)> Wrap(O* obj, void (O::*fn)(const T&)) {
    return [obj, fn](const GameEvent& e) { (obj->*fn)(static_cast<const T&>(e)); };
  }
  template <class O>
  static std::function<bool()> Alive(O* obj) {
    if constexpr (std::is_base_of_v<Object, O>) {
      return [h = Handle<O>(obj)] { return static_cast<bool>(h); };
    } else {
      (void)obj;
      return {};
    }
  }
  template <class T>
  static std::function<void(const GameEvent&)> Erase(EventDelegate<T> del) {
    return [del = std::move(del)](const GameEvent& e) { del(static_cast<const T&>(e)); };
  }

  void Subscribe(Key key, std::type_index type, std::function<void(const GameEvent&)> call, std::function<bool()> alive,
                 bool once);
  static bool Alive(const Wrapper& w) { return !w.alive || w.alive(); }
  ListenerToken SubscribeCallable(std::type_index type, std::function<void(const GameEvent&)> call, bool once);
  void Unsubscribe(const Key& key);
  bool IsSubscribed(const Key& key) const;

  std::deque<GameEventPtr> m_eventQueue;
  std::map<std::type_index, std::vector<WrapperPtr>> delegates;  // subscription order per class
  std::map<Key, WrapperPtr> delegateLookup;
  uint64_t next_token_ = 1;
};

/// The bus as a component of the long-lived scene objects: the first one to wake registers its
/// bus as the instance and drains the queue in the frame loop's event-bus pass; destroying it
/// (the application quitting) ends every subscription and empties the queue.
class EventManagerComponent : public Component {
 public:
  EventManager bus;  ///< LimitQueueProcesing and QueueProcessTime are its settings

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  uint64_t hook_ = 0;
};

}  // namespace kx
