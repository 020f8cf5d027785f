/*
 * Wraps libsodium for random tokens, token digests and password hashes. Functions that need the
 * library initialise it first, so callers depend on no start-up order. Digests are unsalted and
 * repeatable, which allows lookup by equality, whereas password hashes are salted and must go
 * through VerifyPassword. Hashing and verifying share one process-wide gate.
 */
#include "game/backend/service/src/crypto.h"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kx::backend {

void InitCrypto() {
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw std::runtime_error("libsodium could not be initialised");
}

std::string RandomHex(std::size_t bytes) {
  InitCrypto();
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a terminator: 2 bytes need 5 characters, and pop_back leaves 4.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  return hex;
}

std::string TokenDigest(std::string_view token) {
  InitCrypto();
  unsigned char out[32];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, out, sizeof out);
  return hex;
}

namespace {

// Each hash takes tens of MiB for a tenth of a second: many logins at once would exhaust the
// memory, so at most a few run together and the rest wait their turn.
class HashGate {
 public:
  // hardware_concurrency may return 0 when unknown, which the clamp raises to 1; 16 cores give 4.
  HashGate() : free_(std::clamp<int>(static_cast<int>(std::thread::hardware_concurrency()), 1, 4)) {}
  void Enter() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return free_ > 0; });
    --free_;
  }
  void Leave() {
    {
      std::lock_guard lock(mutex_);
      ++free_;
    }
    cv_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int free_;
};

HashGate& Gate() {
  static HashGate gate;
  return gate;
}

// Ties the slot to a scope, so it is released even when HashPassword throws.
struct GatePass {
  GatePass() { Gate().Enter(); }
  ~GatePass() { Gate().Leave(); }
};

}  // namespace

std::string HashPassword(std::string_view password, PasswordCost cost) {
  InitCrypto();
  GatePass pass;
  unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
  std::size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (cost == PasswordCost::Moderate) {
    ops = crypto_pwhash_OPSLIMIT_MODERATE;
    mem = crypto_pwhash_MEMLIMIT_MODERATE;
  } else if (cost == PasswordCost::Minimum) {
    ops = crypto_pwhash_OPSLIMIT_MIN;
    mem = crypto_pwhash_MEMLIMIT_MIN;
  }
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
  InitCrypto();
  // A hash that cannot fit the library's format is refused before waiting for a slot.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  GatePass pass;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace kx::backend
