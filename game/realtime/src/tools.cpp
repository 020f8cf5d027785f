/*
 * Makes an 11-character random token of lower-case letters and digits from OpenSSL's generator,
 * and throws if that generator fails.
 */
#include "game/realtime/tools.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace kx::realtime {

std::string Tools::GenerateToken() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  constexpr unsigned kCount = sizeof(kAlphabet) - 1;
  // With 36 characters the limit is 256 / 36 * 36 = 252, so bytes 252 to 255 are skipped.
  constexpr unsigned kLimit = 256 / kCount * kCount;  // rejection keeps every character equally likely
  std::string token;
  while (token.size() < 11) {
    std::array<unsigned char, 32> random{};
    if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
      throw std::runtime_error("random generator unavailable");
    for (unsigned char r : random)
      if (r < kLimit && token.size() < 11) token.push_back(kAlphabet[r % kCount]);
  }
  return token;
}

}  // namespace kx::realtime
