#pragma once
// Login credentials, never kept in the clear (libsodium). A credential the server issued is 128
// random bits, so a plain BLAKE2b digest guards it; one derived from a player's password (the
// migration's digest) is kept as an Argon2id hash string, which a guess has to pay for.
#include <string>
#include <string_view>

namespace kx::rtserver {

/// How much work one hash takes: `Interactive` for players, `Minimum` for tests only.
enum class HashCost { Interactive, Moderate, Minimum };

/// A fresh credential: 32 random lower-case hex digits.
std::string IssueCredential();
/// The Argon2id hash string of `credential` (salted; it records its own parameters).
std::string HashCredential(std::string_view credential, HashCost cost);
/// What is kept of an issued credential: "blake2b$" and its digest in hex.
std::string DigestIssuedCredential(std::string_view credential);
/// True when `credential` matches `hash`, either kind (constant time; false for a malformed hash).
bool CredentialMatches(const std::string& hash, std::string_view credential);

}  // namespace kx::rtserver
