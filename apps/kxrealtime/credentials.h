#pragma once
// Login credentials: issued at random, kept only as Argon2id hash strings (libsodium).
#include <string>
#include <string_view>

namespace kx::rtserver {

/// How much work one hash takes: `Interactive` for players, `Minimum` for tests only.
enum class HashCost { Interactive, Moderate, Minimum };

/// A fresh credential: 32 random lower-case hex digits.
std::string IssueCredential();
/// The Argon2id hash string of `credential` (salted; it records its own parameters).
std::string HashCredential(std::string_view credential, HashCost cost);
/// True when `credential` matches `hash` (constant time; false for a malformed hash).
bool CredentialMatches(const std::string& hash, std::string_view credential);

}  // namespace kx::rtserver
