#pragma once
// A clan's badge as the server describes it, checked before use: the server's pattern and
// background numbers index the window's pictures and its colours are hex texts.
#include <cstdint>
#include <string_view>

namespace kx::realtime {

/// One opaque colour.
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

/// The pattern colour used for "0" or a text that is not a colour.
inline constexpr Rgb kDefaultPatternColor{0, 0, 0};
/// The background colour used for "0" or a text that is not a colour.
inline constexpr Rgb kDefaultBackgroundColor{255, 255, 255};

/// `index` when it names one of `count` pictures, else 0 (the first picture).
std::int32_t ClanPictureIndex(std::int32_t index, std::int32_t count);

/// The colour of six hex digits "RRGGBB" (either case); `fallback` for "0" or any other text.
Rgb ClanColor(std::string_view text, Rgb fallback);

}  // namespace kx::realtime
