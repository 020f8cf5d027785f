#pragma once
// Random tokens, token digests and password hashes (libsodium).
#include <string>
#include <string_view>

#include "game/backend/service/backend_service.h"

namespace kx::backend {

/// Makes sure libsodium is initialised (thread-safe, idempotent).
void InitCrypto();
/// `bytes` random bytes as lower-case hex.
std::string RandomHex(std::size_t bytes);
/// Hex digest (BLAKE2b, 32 bytes) of a ticket or address token: what the database keeps.
std::string TokenDigest(std::string_view token);
/// Argon2id hash string of `password` (salted; holds its own parameters).
std::string HashPassword(std::string_view password, PasswordCost cost);
/// True when `password` matches `hash` (constant time).
bool VerifyPassword(const std::string& hash, std::string_view password);

}  // namespace kx::backend
