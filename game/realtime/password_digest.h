#pragma once
// The digest the realtime server keeps of a migrated account's backend password.
#include <string>
#include <string_view>

namespace kx::realtime::Data {

/// The MD5 digest of `text`'s UTF-8 bytes as 32 lower-case hex digits.
std::string EncrypteToMD5(std::string_view text);

}  // namespace kx::realtime::Data
