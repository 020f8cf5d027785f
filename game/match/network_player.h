#pragma once
// Which position the user steers, replicated in networked sessions.
#include "game/match/types.h"

namespace kx {

class NetworkPlayer {
 public:
  /// The last one that woke.
  static NetworkPlayer* instance;
  /// `owner`: this copy owns the network object (always so without a session).
  explicit NetworkPlayer(bool owner = true) : owner_(owner) {}
  ~NetworkPlayer();
  void Awake() { instance = this; }

  /// The steered player's `Position` as its integer value; -1 until set.
  int currentControlledPlayer = -1;
  /// Only on the object's owner: stores the position.
  void SetCurrentControlledPlayer(Position position);
  bool IsOwner() const { return owner_; }

 private:
  bool owner_;
};

}  // namespace kx
