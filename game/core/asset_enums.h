#pragma once
// Reading the game's enumerations from asset files: stored by number, and a number that is
// not a declared value is a load error naming the file and the field.
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/assets/asset_reader.h"
#include "game/core/enums.h"

namespace kx {

/// Reads `key` as a stored number of E; true when present.
template <class E>
bool ReadEnum(AssetReader& r, std::string_view key, E& out) {
  int32_t n = 0;
  if (!r.Field(key, n)) return false;
  std::optional<E> v = EnumFromNumber<E>(n);
  if (!v) r.Fail(key, fmt::format("enum number {} out of range (not a declared value)", n));
  out = *v;
  return true;
}

/// Reads `key` as an array of stored numbers of E; true when present.
template <class E>
bool ReadEnumList(AssetReader& r, std::string_view key, std::vector<E>& out) {
  std::vector<int32_t> numbers;
  if (!r.Field(key, numbers)) return false;
  std::vector<E> values;
  for (size_t i = 0; i < numbers.size(); ++i) {
    std::optional<E> v = EnumFromNumber<E>(numbers[i]);
    if (!v)
      r.Fail(fmt::format("{}[{}]", key, i), fmt::format("enum number {} out of range (not a declared value)", numbers[i]));
    values.push_back(*v);
  }
  out = std::move(values);
  return true;
}

}  // namespace kx
