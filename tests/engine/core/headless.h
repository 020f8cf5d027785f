#pragma once
// Engine settings for tests: fixed 0.02 s frames on a clock moved by hand.
#include <memory>

#include "engine/core/engine.h"

namespace kx::test {
inline EngineConfig Headless(std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>()) {
  EngineConfig c;
  c.clock = std::move(clock);
  return c;
}
}  // namespace kx::test
