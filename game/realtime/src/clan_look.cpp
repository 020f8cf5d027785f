/*
 * Replaces an out-of-range clan picture index with 0 and malformed colour text with the caller's
 * fallback.
 */
#include "game/realtime/clan_look.h"

#include <charconv>

namespace kx::realtime {

std::int32_t ClanPictureIndex(std::int32_t index, std::int32_t count) {
  // A count of 0 still gives 0.
  return index >= 0 && index < count ? index : 0;
}

Rgb ClanColor(std::string_view text, Rgb fallback) {
  if (text.size() != 6) return fallback;
  std::uint8_t channels[3] = {};
  for (int i = 0; i < 3; ++i) {
    const char* first = text.data() + 2 * i;
    const auto [end, ec] = std::from_chars(first, first + 2, channels[i], 16);
    // For "1G" from_chars reads 1 without an error; only the end pointer shows the bad digit.
    if (ec != std::errc() || end != first + 2) return fallback;
  }
  return {channels[0], channels[1], channels[2]};
}

}  // namespace kx::realtime
