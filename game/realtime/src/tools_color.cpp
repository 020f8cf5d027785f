/*
 * Turns hex text into a colour with channels from 0 to 1, and a colour back into six upper-case
 * hex digits.
 */
#include <algorithm>
#include <cmath>

#include "game/realtime/tools.h"

namespace kx::realtime {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<Color> Tools::HexToColor(std::string_view text) {
  std::string digits(text);
  for (const std::string_view cut : {std::string_view("0x"), std::string_view("#")})
    for (std::size_t at; (at = digits.find(cut)) != std::string::npos;) digits.erase(at, cut.size());
  if (digits.size() < 6) return std::nullopt;
  float channel[4] = {0, 0, 0, 1};
  // Only exactly eight digits carry an alpha pair; any other length from six up reads the first
  // three pairs and leaves alpha at 1.
  const int pairs = digits.size() == 8 ? 4 : 3;
  for (int i = 0; i < pairs; ++i) {
    const int hi = HexDigit(digits[2 * i]), lo = HexDigit(digits[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channel[i] = static_cast<float>(hi * 16 + lo) / 255.f;
  }
  return Color{channel[0], channel[1], channel[2], channel[3]};
}

std::string Tools::ColorToHex(const Color& color) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const float c : {color.r, color.g, color.b}) {
    // nearbyint rounds halves to even in the default rounding mode.
    const int v = static_cast<int>(std::nearbyint(std::clamp(c, 0.f, 1.f) * 255.f));
    // The high four bits come first: 0.5 gives 127.5, rounded to 128, written as "80".
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  return out;
}

}  // namespace kx::realtime
