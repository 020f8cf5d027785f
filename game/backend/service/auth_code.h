#pragma once
// Server auth codes of the local platform sign-in: a payload (platform account id, e-mail,
// single-use nonce, expiry) and its HMAC-SHA-256 under the platform key, which the platform and
// the backend service share. The service accepts each nonce once.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kx::backend {

using PlatformKey = std::array<unsigned char, 32>;

/// What a valid code says.
struct AuthCodeClaims {
  std::string platformAccountId;
  std::string email;
  std::string nonce;
  std::int64_t expiresUnixMs = 0;
};

/// Reads the key file (64 hex digits), creating it with a random key (mode 0600) when absent.
/// Null, with `error`, when it cannot be read or made or holds no key.
std::optional<PlatformKey> LoadOrCreatePlatformKey(const std::filesystem::path& file, std::string* error = nullptr);

/// A fresh random single-use nonce (32 hex digits).
std::string NewAuthCodeNonce();

/// A code for `claims` under `key`.
std::string MintAuthCode(const PlatformKey& key, const AuthCodeClaims& claims);

/// The claims of `code` when its signature under `key` holds and it has not expired at
/// `nowUnixMs`; whether its nonce was used before is the caller's test.
std::optional<AuthCodeClaims> VerifyAuthCode(const PlatformKey& key, std::string_view code, std::int64_t nowUnixMs);

}  // namespace kx::backend
