/*
 * Makes and checks signed login codes of the form hex(JSON) + "." + hex(HMAC-SHA256). Minting and
 * verifying need the same 32-byte key, which is kept as hex text in a file and created on first
 * load. The MAC covers the hex text of the payload, not the JSON beneath it. Verifying checks the
 * MAC before it decodes the payload, and returns claims only when they are complete and unexpired.
 */
#include "game/backend/service/auth_code.h"

#include <sodium.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/storage/atomic_file.h"
#include "game/backend/service/src/crypto.h"

namespace kx::backend {

namespace {

std::string Hex(const unsigned char* p, std::size_t n) {
  // sodium_bin2hex also writes a terminating zero, so 32 bytes need 65 characters, and pop_back
  // leaves 64.
  std::string hex(n * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), p, n);
  hex.pop_back();
  return hex;
}

std::string Mac(const PlatformKey& key, std::string_view payload) {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), key.data());
  return Hex(mac, sizeof mac);
}

}  // namespace

std::optional<PlatformKey> LoadOrCreatePlatformKey(const std::filesystem::path& file, std::string* error) {
  InitCrypto();
  auto fail = [&](std::string why) -> std::optional<PlatformKey> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::string hex = RandomHex(32);
    std::string why;
    if (!WriteFileAtomically(file, hex, &why, 0600)) return fail("cannot write the platform key file: " + why);
  }
  // A key just created is read back too, so both paths pass the same format check.
  std::ifstream in(file);
  std::string hex;
  if (!in || !std::getline(in, hex)) return fail("cannot read the platform key file " + file.string());
  PlatformKey key{};
  std::size_t len = 0;
  // The length must match exactly: a trailing space or carriage return makes the load fail.
  if (hex.size() != 64 || sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &len, nullptr) != 0 ||
      len != 32)
    return fail("the platform key file " + file.string() + " holds no key (64 hex digits expected)");
  return key;
}

std::string NewAuthCodeNonce() { return RandomHex(16); }

std::string MintAuthCode(const PlatformKey& key, const AuthCodeClaims& claims) {
  InitCrypto();
  nlohmann::json j = {
      {"sub", claims.platformAccountId}, {"email", claims.email}, {"nonce", claims.nonce}, {"exp", claims.expiresUnixMs}};
  std::string text = j.dump();
  std::string payload = Hex(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return payload + "." + Mac(key, payload);
}

std::optional<AuthCodeClaims> VerifyAuthCode(const PlatformKey& key, std::string_view code, std::int64_t nowUnixMs) {
  InitCrypto();
  // Bounds the work before any hashing; after the dot and 64 MAC digits, at most 2015 bytes of
  // JSON fit.
  if (code.size() > 4096) return std::nullopt;
  auto dot = code.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view payload = code.substr(0, dot);
  std::string_view mac = code.substr(dot + 1);
  unsigned char given[crypto_auth_hmacsha256_BYTES];
  std::size_t len = 0;
  if (mac.size() != 2 * sizeof given ||
      sodium_hex2bin(given, sizeof given, mac.data(), mac.size(), nullptr, &len, nullptr) != 0 || len != sizeof given)
    return std::nullopt;
  if (crypto_auth_hmacsha256_verify(given, reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
                                    key.data()) != 0)
    return std::nullopt;
  std::string text(payload.size() / 2, '\0');
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(text.data()), text.size(), payload.data(), payload.size(),
                     nullptr, &len, nullptr) != 0)
    return std::nullopt;
  text.resize(len);
  // With exceptions off, malformed text yields a discarded value, which the is_object test below
  // rejects.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("sub") || !j["sub"].is_string() || !j.contains("email") || !j["email"].is_string() ||
      !j.contains("nonce") || !j["nonce"].is_string() || !j.contains("exp") || !j["exp"].is_number_integer())
    return std::nullopt;
  AuthCodeClaims c{j["sub"], j["email"], j["nonce"], j["exp"].get<std::int64_t>()};
  // A code expiring exactly now is already refused. Nothing is recorded here, so refusing a
  // repeated nonce falls to the caller.
  if (c.platformAccountId.empty() || c.nonce.empty() || c.expiresUnixMs <= nowUnixMs) return std::nullopt;
  return c;
}

}  // namespace kx::backend
