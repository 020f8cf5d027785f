// The local platform sign-in: its account lives in a small user-only file; codes are signed
// with the platform key the backend service reads too.
#include "game/backend/platform_sign_in.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "game/backend/service/auth_code.h"

namespace kx::backend {

namespace {

class LocalPlatformSignIn final : public PlatformSignIn {
 public:
  explicit LocalPlatformSignIn(LocalPlatformSettings s) : settings_(std::move(s)) {}
  // Waits for each worker and its callback, since workers use this object's members and a joinable
  // std::thread must not be destroyed.
  ~LocalPlatformSignIn() override {
    for (auto& t : threads_) t.join();
  }

  void Authenticate(bool, std::function<void(PlatformSignInStatus)> done) override {
    std::lock_guard lock(mutex_);
    if (busy_) {
      // The refusal also comes from its own thread, so `done` does not run under mutex_, which
      // ServerAuthCode would need to lock again.
      threads_.emplace_back([done] {
        if (done) done(PlatformSignInStatus::AlreadyInProgress);
      });
      return;
    }
    busy_ = true;
    threads_.emplace_back([this, done] {
      PlatformSignInStatus status = SignIn() ? PlatformSignInStatus::Success : PlatformSignInStatus::InternalError;
      {
        // Cleared before `done` runs, so the callback can already start another attempt.
        std::lock_guard done_lock(mutex_);
        busy_ = false;
      }
      if (done) done(status);
    });
  }

  bool IsAuthenticated() const override {
    std::lock_guard lock(mutex_);
    return key_.has_value();
  }

  std::string ServerAuthCode() override {
    std::lock_guard lock(mutex_);
    if (!key_) return {};
    auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Each call mints a new code with its own nonce; the expiry is in milliseconds, so a lifetime
    // of 1.5 seconds adds 1500 to the current time.
    AuthCodeClaims c{accountId_, email_, NewAuthCodeNonce(),
                     now + static_cast<std::int64_t>(std::llround(settings_.codeLifetimeSeconds * 1000))};
    return MintAuthCode(*key_, c);
  }

  std::string AccountEmail() const override {
    std::lock_guard lock(mutex_);
    return key_ ? email_ : std::string();
  }

 private:
  // Runs on a worker and does its file work without mutex_, so IsAuthenticated need not wait for
  // the disk; busy_ keeps two runs from overlapping.
  bool SignIn() {
    std::string error;
    auto key = LoadOrCreatePlatformKey(settings_.keyFile, &error);
    if (!key) {
      LogError("platform sign-in: " + error);
      return false;
    }
    std::string text;
    std::string id, email;
    if (ReadWholeFile(settings_.accountFile, 4096, &text, &error) == ReadStatus::Ok) {
      auto j = nlohmann::json::parse(text, nullptr, false);
      // The id must have 16 characters: {"id":"abc"} has three, so `id` stays empty and a new
      // account replaces the file.
      if (j.is_object() && j.value("id", "").size() == 16) {
        id = j.value("id", "");
        email = j.value("email", "");
      }
    }
    if (id.empty()) {  // first sign-in on this machine (or an unreadable file): a new account
      id = NewAuthCodeNonce().substr(0, 16);
      email = "player-" + id + "@platform.local";
      nlohmann::json j = {{"id", id}, {"email", email}};
      // `ec` is not checked because a directory that could not be made shows up as a failed write
      // below.
      std::error_code ec;
      if (settings_.accountFile.has_parent_path())
        std::filesystem::create_directories(settings_.accountFile.parent_path(), ec);
      if (!WriteFileAtomically(settings_.accountFile, j.dump(), &error, 0600)) {
        LogError("platform sign-in: cannot write the account file: " + error);
        return false;
      }
    }
    std::lock_guard lock(mutex_);
    // The three change under one lock and key_ marks the signed-in state, so a reader cannot see
    // the key without its account. A later attempt that fails returns before this and keeps the
    // earlier sign-in.
    key_ = key;
    accountId_ = id;
    email_ = email;
    return true;
  }

  LocalPlatformSettings settings_;
  mutable std::mutex mutex_;
  bool busy_ = false;
  std::optional<PlatformKey> key_;
  std::string accountId_, email_;
  std::vector<std::thread> threads_;
};

}  // namespace

std::unique_ptr<PlatformSignIn> MakeLocalPlatformSignIn(const LocalPlatformSettings& settings) {
  return std::make_unique<LocalPlatformSignIn>(settings);
}

}  // namespace kx::backend
