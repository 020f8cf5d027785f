#pragma once
// The e-mail check of the realtime protocol's records.
#include <string_view>

namespace kx::realtime::Data {

/// True for a plain address after trimming the white space around it: no display name,
/// nothing the address parser would rewrite, no trailing ".". Never fails.
bool IsEmailValid(std::string_view text);

}  // namespace kx::realtime::Data
