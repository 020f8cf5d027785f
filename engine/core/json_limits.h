#pragma once
// Reading JSON of our own files with a bound on nesting: the parser itself copes with any
// depth, but writing, copying and comparing a value recurse once per level.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kx {

/// Deepest nesting of arrays and objects in `text` (0 for a scalar; brackets inside
/// strings do not count). Counting stops once it passes `stop_after`.
std::size_t JsonNestingDepth(std::string_view text, std::size_t stop_after = SIZE_MAX);

/// `text` parsed as JSON, or nothing with `error` when it is malformed or nests deeper than
/// `max_depth`. The error gives a byte offset, never the text itself.
std::optional<nlohmann::json> ParseJsonBounded(std::string_view text, std::size_t max_depth, std::string* error = nullptr);

}  // namespace kx
