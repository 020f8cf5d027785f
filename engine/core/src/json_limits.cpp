/*
 * Measures how deeply JSON text nests with a flat scan, and hands it to the nlohmann parser only
 * when it stays within the limit.
 */
#include "engine/core/json_limits.h"

namespace kx {

// Brackets inside strings do not count: {"a":["[["]} has depth 2. The scan checks no syntax; a
// stray closing bracket is ignored at depth 0.
std::size_t JsonNestingDepth(std::string_view text, std::size_t stop_after) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        // Stops at the first bracket past the limit, so the result is then stop_after + 1, not the
        // full depth.
        if (++depth > deepest && (deepest = depth) > stop_after) return deepest;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

std::optional<nlohmann::json> ParseJsonBounded(std::string_view text, std::size_t max_depth, std::string* error) {
  if (JsonNestingDepth(text, max_depth) > max_depth) {
    if (error) *error = "nested deeper than " + std::to_string(max_depth) + " levels";
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    if (error) *error = "malformed JSON at byte " + std::to_string(e.byte);
    return std::nullopt;
  } catch (const nlohmann::json::exception& e) {  // a number too large for a double, say
    if (error) *error = "malformed JSON (error " + std::to_string(e.id) + ")";
    return std::nullopt;
  }
}

}  // namespace kx
