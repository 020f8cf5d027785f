#pragma once
// The platform games-services sign-in, and its local stand-in on this machine. The local
// platform has one account per data folder (a random id and an e-mail, kept in its own file)
// and mints single-use server auth codes signed with the platform key that the backend service
// verifies. Its callbacks arrive on another thread, as a real platform's do.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kx::backend {

/// Outcome of a platform sign-in attempt.
enum class PlatformSignInStatus {
  Success,
  SignInRequired,
  DeveloperError,
  Canceled,
  NotAuthenticated,
  NetworkError,
  InternalError,
  Failed,
  AlreadyInProgress,
};

class PlatformSignIn {
 public:
  virtual ~PlatformSignIn() = default;
  /// Signs in; `mayPrompt` lets the platform show its sign-in screen (at most once). `done`
  /// runs on a platform thread.
  virtual void Authenticate(bool mayPrompt, std::function<void(PlatformSignInStatus)> done) = 0;
  /// True after a successful sign-in.
  virtual bool IsAuthenticated() const = 0;
  /// A fresh single-use server auth code (no forced refresh); empty when not signed in.
  virtual std::string ServerAuthCode() = 0;
  /// The platform account's e-mail; empty when not signed in.
  virtual std::string AccountEmail() const = 0;
};

/// Settings of the local platform.
struct LocalPlatformSettings {
  /// The platform account's file (created on first use, user-only).
  std::filesystem::path accountFile;
  /// The platform key shared with the backend service (created on first use, user-only).
  std::filesystem::path keyFile;
  /// Seconds a minted code stays valid.
  double codeLifetimeSeconds = 300;
};

/// The local stand-in: sign-in succeeds unless the account or key file cannot be read or made
/// (then InternalError).
std::unique_ptr<PlatformSignIn> MakeLocalPlatformSignIn(const LocalPlatformSettings& settings);

}  // namespace kx::backend
