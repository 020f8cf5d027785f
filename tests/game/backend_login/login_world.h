#pragma once
// The backend client against the real in-process service: a stepped server clock, a transport
// that can fail chosen calls (and records what passed), the local platform sign-in, the app
// storage, the session hub and its profiles (ProfileWorld), and recording screens.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/app_storage.h"
#include "game/backend/backend_client.h"
#include "game/backend/backend_login.h"
#include "game/backend/backend_settings.h"
#include "game/backend/platform_sign_in.h"
#include "game/backend/platform_sign_in_manager.h"
#include "game/backend/service/backend_service.h"
#include "../core/profile/profile_world.h"

namespace kx::test {

/// A UTC clock moved by the test (thread-safe: the service reads it on the client's worker).
class SteppedClock : public Clock {
 public:
  double RealSeconds() const override { return static_cast<double>(ms_.load()) / 1000.0; }
  UtcTime UtcNow() const override { return UtcTime(std::chrono::milliseconds(kStartMs + ms_.load())); }
  std::chrono::seconds LocalOffset() const override { return std::chrono::seconds(0); }
  void Advance(double seconds) { ms_ += static_cast<int64_t>(seconds * 1000); }
  /// 2026-07-14 10:00:00 UTC.
  static constexpr int64_t kStartMs = 1784023200000;

 private:
  std::atomic<int64_t> ms_{0};
};

/// The real transport with failures on request, and a record of every call that passed.
class ScriptedTransport : public backend::BackendTransport {
 public:
  explicit ScriptedTransport(std::unique_ptr<backend::BackendTransport> inner) : inner_(std::move(inner)) {}

  backend::Reply Call(std::string_view op, const nlohmann::json& request, const std::string& ticket) override;
  backend::WebReply WebGet(const std::string& url) override;
  backend::WebReply WebPut(const std::string& url, const std::string& body) override;

  /// The next `times` calls of `op` ("WebGet", "WebPut" for the plain web calls) fail with
  /// `code` (-1: always).
  void Fail(const std::string& op, int code, int times = 1);
  /// Drops the failures still scripted for `op`.
  void Clear(const std::string& op);
  /// The next call of `op` passes to the service, and its answer data become `data` (for
  /// "WebGet": the body becomes `data`'s text).
  void Answer(const std::string& op, nlohmann::json data);
  /// Calls of `op` made so far (failed ones included).
  int Count(const std::string& op) const;
  /// Bodies of the PUTs that passed, in order.
  std::vector<std::string> PutBodies() const;
  /// Every session ticket the logins handed out.
  std::vector<std::string> Tickets() const;
  /// Every operation name in call order.
  std::vector<std::string> Calls() const;

 private:
  std::optional<backend::Error> TakeFailure(const std::string& op);
  std::optional<nlohmann::json> TakeAnswer(const std::string& op);

  std::unique_ptr<backend::BackendTransport> inner_;
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<int>> failures_;            // per op: codes; -1 in front: always
  std::map<std::string, std::deque<nlohmann::json>> answers_;  // per op: replaced answers
  std::vector<std::string> calls_;
  std::vector<std::string> puts_;
  std::vector<std::string> tickets_;
};

/// What the client asked of the shell's screens.
struct ScreenLog {
  int startPanels = 0, updatePanels = 0, connectionFailed = 0, settingsLogOut = 0;
  int bindingOk = 0, bindingFailed = 0, restartsAtLogin = 0, restartsAtIntro = 0;
};

/// One player's device: data folder, storage, client, hub and profiles. Several devices may
/// share one service (`Shared`).
class LoginWorld {
 public:
  struct Shared {
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    TempDir folder;
    std::shared_ptr<backend::BackendService> service;
    /// `withVersion`: the title data holds "version" "1.0" (the app's own version).
    explicit Shared(bool withVersion = true);
    /// A `kxbackend` at `url` instead (its own clock; `service` stays null).
    explicit Shared(std::string url);
    std::string serverUrl;
    /// Seconds of server time between uploads on the devices of this service.
    float timeBetweenSaves = 15;
  };

  /// A device on `shared`'s service (a fresh one when null); `deviceFolder` keeps a device's
  /// files across a simulated restart.
  explicit LoginWorld(std::shared_ptr<Shared> shared = nullptr, std::optional<std::filesystem::path> deviceFolder = std::nullopt);
  ~LoginWorld();

  std::shared_ptr<Shared> shared;
  std::unique_ptr<ProfileWorld> world;
  std::unique_ptr<AppStorage> storage;
  ScriptedTransport* transport = nullptr;  ///< owned by the client
  std::unique_ptr<backend::BackendClient> client;
  std::unique_ptr<backend::PlatformSignIn> platform;
  BackendSettings settings;
  BackEndLogin* login = nullptr;
  PlatformSignInManager* psim = nullptr;
  ScreenLog screens;
  std::string customDeviceId = "device-one";

  /// Runs frames (0.02 s each, the server clock moving with them) until `done` or `maxFrames`.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000);
  /// Runs `frames` frames.
  void Run(int frames);
  /// Signed in: the files are down and the profile started.
  bool SignedIn() const { return world->hub->isPlayerAuthenticated; }
  /// Waits for the sign-in to finish (true) or to fail.
  bool WaitSignedIn(int maxFrames = 2000) {
    return RunUntil([this] { return SignedIn(); }, maxFrames);
  }
  /// Waits until no file operation is in flight and no deferred upload waits.
  bool WaitUploadsIdle(int maxFrames = 4000);
  /// The remembered login as the login screen stores it.
  void Remember(const std::string& email, const std::string& password);
  /// Registers an account (e-mail, name, password) and waits for its sign-in.
  bool Register(const std::string& email, const std::string& name, const std::string& password);
  /// The service's copy of this account's "playerdata.json" (empty when none).
  std::string CloudText();
  size_t Toasts(const std::string& text) const { return world->toasts.Count(text); }
};

}  // namespace kx::test
