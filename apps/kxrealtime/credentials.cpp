/*
 * Issues random login credentials, turns credentials into storable strings, and checks a
 * credential against either stored form. The prefix of the stored string decides which check runs.
 * Every public function calls Ready first, because libsodium must be initialised before use.
 */
#include "apps/kxrealtime/credentials.h"

#include <sodium.h>

#include <stdexcept>

namespace kx::rtserver {
namespace {

void Ready() {
  // Runs once; a failure is remembered, so later calls throw too.
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

std::string IssueCredential() {
  Ready();
  unsigned char raw[16];
  randombytes_buf(raw, sizeof raw);
  // Two digits per byte plus the closing zero: 16 bytes need 33 chars.
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  return hex;
}

std::string HashCredential(std::string_view credential, HashCost cost) {
  Ready();
  unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
  std::size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (cost == HashCost::Moderate) ops = crypto_pwhash_OPSLIMIT_MODERATE, mem = crypto_pwhash_MEMLIMIT_MODERATE;
  if (cost == HashCost::Minimum) ops = crypto_pwhash_OPSLIMIT_MIN, mem = crypto_pwhash_MEMLIMIT_MIN;
  char out[crypto_pwhash_STRBYTES];
  // A new salt goes into each string, so two hashes of one credential differ and must be compared
  // through CredentialMatches.
  if (crypto_pwhash_str_alg(out, credential.data(), credential.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("out of memory while hashing a credential");
  return out;
}

namespace {
constexpr std::string_view kIssuedPrefix = "blake2b$";
}

std::string DigestIssuedCredential(std::string_view credential) {
  Ready();
  unsigned char digest[32];
  // No key or salt, so equal input gives equal output, which CredentialMatches relies on.
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(credential.data()),
                     credential.size(), nullptr, 0);
  char hex[sizeof digest * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(kIssuedPrefix) + hex;
}

bool CredentialMatches(const std::string& hash, std::string_view credential) {
  Ready();
  if (hash.starts_with(kIssuedPrefix)) {
    const std::string expected = DigestIssuedCredential(credential);
    // The sizes must agree first, since the comparison reads hash.size() bytes from both.
    return expected.size() == hash.size() && sodium_memcmp(expected.data(), hash.data(), hash.size()) == 0;
  }
  // A valid string needs room for its closing zero within crypto_pwhash_STRBYTES.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), credential.data(), credential.size()) == 0;
}

}  // namespace kx::rtserver
