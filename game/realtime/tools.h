#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/color.h"

namespace kx::realtime {

class Tools {
 public:
  /// 11 random lower-case letters and digits (the send token of the handshake), drawn
  /// from the system's cryptographic generator.
  static std::string GenerateToken();
  /// The colour of a hex text: every "0x" and "#" removed, then red, green and blue pairs and,
  /// for exactly eight digits, an alpha pair (else opaque). Nothing for a text that is not one.
  static std::optional<Color> HexToColor(std::string_view text);
  /// Six upper-case hex digits "RRGGBB" of the colour (channels clamped to 0..1, rounded
  /// half to even; alpha dropped).
  static std::string ColorToHex(const Color& color);
};

}  // namespace kx::realtime
