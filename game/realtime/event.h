#pragma once
// A subscriber list that any thread may change without a lock: the list is an immutable
// chain swapped in with compare-and-swap; raising reads the chain once and calls it.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace kx::realtime {

/// Names one subscription made with a plain callback.
using SubscriptionToken = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  struct Subscriber {
    const void* target = nullptr;            // (target, method) subscriptions
    std::array<unsigned char, 16> method{};  // the member pointer's bytes
    SubscriptionToken token = 0;             // callback subscriptions
    Callback call;
  };
  using Chain = std::vector<Subscriber>;

  /// Subscribes `method` of `target`; subscribers are called in subscription order.
  template <class T>
  void Subscribe(T* target, void (T::*method)(Args...)) {
    Subscriber s{target, MethodKey(method), 0, [target, method](Args... args) { (target->*method)(args...); }};
    Swap([&](Chain& chain) {
      chain.push_back(s);
      return true;
    });
  }
  /// Removes the last subscription of (`target`, `method`); no such subscription changes nothing.
  template <class T>
  void Unsubscribe(T* target, void (T::*method)(Args...)) {
    const auto key = MethodKey(method);
    RemoveLast([&](const Subscriber& s) { return s.token == 0 && s.target == target && s.method == key; });
  }
  /// Subscribes a callback; keep the token to unsubscribe.
  SubscriptionToken Subscribe(Callback callback) {
    static std::atomic<SubscriptionToken> next{1};
    const SubscriptionToken token = next.fetch_add(1);
    Subscriber s{nullptr, {}, token, std::move(callback)};
    Swap([&](Chain& chain) {
      chain.push_back(s);
      return true;
    });
    return token;
  }
  void Unsubscribe(SubscriptionToken token) {
    RemoveLast([&](const Subscriber& s) { return token != 0 && s.token == token; });
  }
  /// Removes every subscriber.
  void Clear() { chain_.store(nullptr); }

  /// The subscribers at this moment (never null).
  std::shared_ptr<const Chain> Snapshot() const {
    auto chain = chain_.load();
    return chain ? chain : std::make_shared<const Chain>();
  }
  bool HasSubscribers() const {
    auto chain = chain_.load();
    return chain && !chain->empty();
  }
  /// Calls every subscriber of the chain as it is now, in order.
  void Raise(Args... args) const {
    auto chain = chain_.load();
    if (!chain) return;
    for (const auto& s : *chain) s.call(args...);
  }

 private:
  template <class M>
  static std::array<unsigned char, 16> MethodKey(M method) {
    static_assert(sizeof(M) <= 16, "member pointer wider than the key");
    std::array<unsigned char, 16> key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }

  template <class Change>
  void Swap(Change change) {
    auto current = chain_.load();
    for (;;) {
      auto next = current ? std::make_shared<Chain>(*current) : std::make_shared<Chain>();
      if (!change(*next)) return;
      std::shared_ptr<const Chain> replacement = std::move(next);
      if (chain_.compare_exchange_weak(current, replacement)) return;
    }
  }

  template <class Match>
  void RemoveLast(Match match) {
    Swap([&](Chain& chain) {
      for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (match(*it)) {
          chain.erase(std::next(it).base());
          return true;
        }
      return false;
    });
  }

  std::atomic<std::shared_ptr<const Chain>> chain_;
};

}  // namespace kx::realtime
