#pragma once
// Which position the user steers, replicated in networked sessions.
#include "engine/core/singleton.h"
#include "game/match/types.h"

namespace kx {

class NetworkPlayer : public Component {
 public:
  /// The last one that woke.
  static NetworkPlayer* instance() { return slot_.get(); }
  /// `owner`: this copy owns the network object (always so without a session).
  explicit NetworkPlayer(bool owner = true) : owner_(owner) {}

  /// The steered player's `Position` as its integer value; -1 until set.
  int currentControlledPlayer = -1;
  /// Only on the object's owner: stores the position.
  void SetCurrentControlledPlayer(Position position);
  bool IsOwner() const { return owner_; }

 protected:
  bool BeforeAwake() override { return slot_.Claim(this, SingletonPolicy::TakeNewest); }
  void AfterDestroy() override { slot_.Release(this); }

 private:
  static inline SingletonSlot<NetworkPlayer> slot_;
  bool owner_;
};

}  // namespace kx
