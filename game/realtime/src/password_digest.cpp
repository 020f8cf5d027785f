/*
 * Hashes text with OpenSSL's MD5 and returns its 16 bytes as 32 lowercase hex digits, high half
 * first, so byte 0x0A becomes "0a"; a failed hash throws.
 */
#include "game/realtime/password_digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace kx::realtime::Data {

std::string EncrypteToMD5(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 is not available");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace kx::realtime::Data
