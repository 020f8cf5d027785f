// The platform server auth code check: any text is refused or yields claims, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/backend/service/auth_code.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kx::backend::PlatformKey key{};
  std::string_view code(reinterpret_cast<const char*>(data), size);
  auto claims = kx::backend::VerifyAuthCode(key, code, 0);
  // A code that passes must be one this key signs the same way.
  if (claims && kx::backend::VerifyAuthCode(key, kx::backend::MintAuthCode(key, *claims), 0) == std::nullopt)
    __builtin_trap();
  return 0;
}
