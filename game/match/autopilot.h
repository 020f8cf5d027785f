#pragma once
// Plays the local team (Player1) through the virtual controls a person uses: snaps, kick
// presses against the meters, throws to a receiver, and the stick on offence and defence.
#include <cstdint>

#include "engine/core/random.h"
#include "engine/input/input.h"

namespace kx {

class GameManager;

class Autopilot final : public InputSource {
 public:
  Autopilot(GameManager& referee, std::uint64_t seed) : referee_(&referee), random_(seed) {}
  void Feed(Input& input, std::uint64_t frame) override;

 private:
  GameManager* referee_;
  Random random_;
  std::uint64_t pressedFrame_ = 0;
  std::string pressed_;
  /// Frames to wait before the next snap or throw.
  int snapWait_ = -1, throwWait_ = -1;
  /// The play selection the local pick was made for (one pick per selection).
  bool picked_ = false;
};

}  // namespace kx
