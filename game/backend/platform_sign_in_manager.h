#pragma once
// The platform games-services sign-in as the game drives it, and the small logout button
// holder. The platform answers on its own thread; the answers are handed to the main thread
// and acted on in this component's next Update.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/singleton.h"

namespace kx {

namespace backend {
class PlatformSignIn;
enum class PlatformSignInStatus;
}  // namespace backend

/// Long-lived single instance (first copy wins).
class PlatformSignInManager : public Singleton<PlatformSignInManager, SingletonPolicy::KeepFirst> {
 public:
  std::string authCode;  ///< the last server auth code

  /// The platform every copy made from now on uses (null: no platform sign-in on this device).
  static void Configure(backend::PlatformSignIn* platform);

  /// The sign-in the login screen starts (may prompt the player once).
  void OnClickSignInWithPlatformBtn();
  /// Signs in with the prompt-once interactivity; the status decides what follows.
  void TrySilentSignIn();
  /// Interactive sign-in (a button).
  void OnPlatformSignInClick();
  /// Success: the backend login with a fresh server auth code; failure: the fallback.
  void OnPlatformSignInLoginAttempt(bool success);

 protected:
  void Start() override;
  void Update() override;

 private:
  struct Inbox;
  void OnSilentSignInStatus(backend::PlatformSignInStatus status);
  /// Asks the platform to sign in; `then` runs on the main thread with its status.
  void Authenticate(std::function<void(PlatformSignInManager&, backend::PlatformSignInStatus)> then);

  /// Answers of the platform thread waiting for the main thread (shared with the callbacks,
  /// so an answer after this component is gone is simply dropped).
  std::shared_ptr<Inbox> inbox_;
};

/// Holder of the logout button (`OnClickLogout` calls `BackEndLogin.Logout`).
class AuthenticationManager : public Singleton<AuthenticationManager, SingletonPolicy::KeepFirst> {
 public:
  /// Logs the account out.
  void OnClickLogout();
};

}  // namespace kx
