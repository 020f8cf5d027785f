#include "game/core/static_strings.h"

namespace kx {

std::string StaticStrings::ReplaceInvalidCharacters(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  size_t i = 0;
  while (i < input.size()) {
    const auto b = static_cast<unsigned char>(input[i]);
    if (b < 0x80) {
      out += allowedCharacters.find(static_cast<char>(b)) != std::string_view::npos ? static_cast<char>(b) : '1';
      ++i;
      continue;
    }
    // A multi-byte UTF-8 sequence: never allowed; one "1" per 16-bit unit it stands for.
    size_t len = b >= 0xF8 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    bool valid = len != 0 && i + len <= input.size();
    for (size_t k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(input[i + k]) & 0xC0) == 0x80;
    if (!valid) {  // a stray byte stands for one unit
      out += '1';
      ++i;
      continue;
    }
    out += len == 4 ? "11" : "1";
    i += len;
  }
  return out;
}

}  // namespace kx
