// The platform server auth code check: any text is refused or yields claims, never a crash.
// An input starting with '{' is taken as the payload of a correctly signed code, so the
// payload reading behind the signature is reached too.
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/backend/service/auth_code.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kx::backend::PlatformKey key{};
  std::string code(reinterpret_cast<const char*>(data), size);
  if (!code.empty() && code[0] == '{' && size < 2048) {
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(hex.data()), hex.size(), key.data());
    char macHex[2 * sizeof mac + 1];
    sodium_bin2hex(macHex, sizeof macHex, mac, sizeof mac);
    code = hex + "." + macHex;
  }
  auto claims = kx::backend::VerifyAuthCode(key, code, 0);
  // A code that passes must be one this key signs the same way.
  if (claims && !kx::backend::VerifyAuthCode(key, kx::backend::MintAuthCode(key, *claims), 0)) __builtin_trap();
  return 0;
}
