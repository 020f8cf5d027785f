#pragma once
// Base of every game event. A listener subscribes to one exact event class and receives only
// that class; the class's full name ("KX." + class name) appears in the bus's warnings.
#include <memory>
#include <string>
#include <string_view>

namespace kx {

class GameEvent {
 public:
  virtual ~GameEvent() = default;
  /// "KX." followed by the class name, e.g. "KX.WinGameEvent".
  virtual std::string_view FullName() const = 0;

  std::string eventDescription;  ///< never set by the game
};

using GameEventPtr = std::shared_ptr<const GameEvent>;

/// Declares an event class's full name; put it first in the class body.
#define KX_GAME_EVENT_NAME(Class)                             \
 public:                                                      \
  static constexpr std::string_view kFullName = "KX." #Class; \
  std::string_view FullName() const override { return kFullName; }

}  // namespace kx
