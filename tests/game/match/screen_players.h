#pragma once
// Players for the screen tests, built in a file that may see the content model.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace kx {
class StateManager;
namespace test {

class ScreenPlayers {
 public:
  explicit ScreenPlayers(Engine& engine);
  ~ScreenPlayers();
  /// Makes `object` (which may carry a sprite renderer) a player at world `at`.
  StateManager* Add(GameObject* object, Vec2 at);
  void Move(StateManager* p, Vec2 world);
  /// Makes `p` the referee's controlled defender during a play.
  void Steer(StateManager* p, bool inPlay);
  void SetInPlay(bool inPlay);
  const std::vector<std::pair<StateManager*, bool>>& OsiCalls() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace test
}  // namespace kx
