#include "game/core/event_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kx {

namespace {
EventManager* s_Instance = nullptr;
}

EventManager::EventManager() = default;

EventManager::~EventManager() {
  if (s_Instance == this) s_Instance = nullptr;
}

EventManager* EventManager::Instance() {
  if (!s_Instance)
    if (Engine* engine = Engine::Current())
      if (auto* host = engine->FindObjectOfType<EventManagerComponent>(true)) s_Instance = &host->bus;
  return s_Instance;
}
void EventManager::SetInstance(EventManager* bus) { s_Instance = bus; }

void EventManager::Subscribe(Key key, std::type_index type, std::function<void(const GameEvent&)> call,
                             std::function<bool()> alive, bool once) {
  if (auto it = delegateLookup.find(key); it != delegateLookup.end()) {
    if (Alive(*it->second)) return;  // at most once, however often added
    Unsubscribe(key);                // a destroyed object's subscription; a new object may sit at its address
  }
  auto w = std::make_shared<Wrapper>();
  w->key = key;
  w->call = std::move(call);
  w->alive = std::move(alive);
  w->once = once;
  delegateLookup.emplace(key, w);
  delegates[type].push_back(std::move(w));
}

ListenerToken EventManager::SubscribeCallable(std::type_index type, std::function<void(const GameEvent&)> call, bool once) {
  Key key;
  key.type = type;
  key.token = next_token_++;
  Subscribe(key, type, std::move(call), {}, once);
  return ListenerToken{key.token};
}

void EventManager::Unsubscribe(const Key& key) {
  auto it = delegateLookup.find(key);
  if (it == delegateLookup.end()) return;
  WrapperPtr w = it->second;
  w->subscribed = false;
  auto chain = delegates.find(key.type);
  if (chain != delegates.end()) {
    auto& list = chain->second;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    if (list.empty()) delegates.erase(chain);
  }
  delegateLookup.erase(it);
}

bool EventManager::IsSubscribed(const Key& key) const { return delegateLookup.count(key) != 0; }

void EventManager::RemoveListener(ListenerToken token) {
  for (const auto& [key, w] : delegateLookup)
    if (key.token == token.id && token.id != 0) {
      Key k = key;  // Unsubscribe erases the entry the loop stands on
      Unsubscribe(k);
      return;
    }
}

bool EventManager::HasListener(ListenerToken token) const {
  if (!token) return false;
  for (const auto& [key, w] : delegateLookup)
    if (key.token == token.id) return true;
  return false;
}

void EventManager::RemoveAll() {
  for (auto& [key, w] : delegateLookup) w->subscribed = false;
  delegates.clear();
  delegateLookup.clear();
}

void EventManager::TriggerEvent(const GameEvent& e) {
  auto chain = delegates.find(std::type_index(typeid(e)));
  if (chain == delegates.end()) {
    LogWarning("Event: " + std::string(e.FullName()) + " has no listeners");
    return;
  }
  // The chain as it stands now; a wrapper unsubscribed meanwhile (removed, or a once-listener
  // that already fired in a nested delivery) is skipped.
  const std::vector<WrapperPtr> snapshot = chain->second;
  for (const WrapperPtr& w : snapshot) {
    if (!w->subscribed) continue;
    if (!Alive(*w)) {  // its object was destroyed, perhaps earlier in this delivery
      Unsubscribe(w->key);
      continue;
    }
    // A once-listener ends before it runs, so a nested trigger of its class cannot reach it.
    if (w->once) Unsubscribe(w->key);
    w->call(e);
  }
}

bool EventManager::QueueEvent(GameEventPtr evt) {
  if (!evt) return false;
  if (!delegates.count(std::type_index(typeid(*evt)))) {
    LogWarning("EventManager: QueueEvent failed due to no listeners for event: " + std::string(evt->FullName()));
    return false;
  }
  m_eventQueue.push_back(std::move(evt));
  return true;
}

void EventManager::ProcessQueue(float frameTime) {
  float budget = 0;
  while (!m_eventQueue.empty()) {
    if (LimitQueueProcesing && budget > QueueProcessTime) return;
    GameEventPtr evt = std::move(m_eventQueue.front());
    m_eventQueue.pop_front();
    TriggerEvent(*evt);
    if (LimitQueueProcesing) budget += frameTime;
  }
}

void EventManager::Shutdown() {
  RemoveAll();
  m_eventQueue.clear();
  if (s_Instance == this) s_Instance = nullptr;
}

void EventManagerComponent::Awake() {
  if (EventManager::Instance() && EventManager::Instance() != &bus) {
    Destroy(gameObject());  // the running bus and its subscriptions stay
    return;
  }
  EventManager::SetInstance(&bus);
  Engine& e = engine();
  hook_ = e.AddHook(FramePhase::EventBus, [this, &e] {
    if (destroyed() || gameObject()->destroyed()) return;  // gone; deleted at the end of the frame
    try {
      bus.ProcessQueue(e.time().deltaTime);
    } catch (const std::exception& ex) {
      // A listener's fault ends that delivery; the rest of the queue waits for the next frame.
      LogError(std::string("KX: event listener failed: ") + ex.what());
    }
  });
}

void EventManagerComponent::OnDestroy() {
  if (hook_) engine().RemoveHook(hook_);
  hook_ = 0;
  if (EventManager::Instance() == &bus) bus.Shutdown();
}

}  // namespace kx
