#pragma once
// The push-messaging service as the game sees it. On a phone a platform SDK stands behind
// it; here LocalPushProvider does. Operations are asynchronous: their continuations run on
// the main thread. Message and token handlers are called on the provider's own thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx {

/// Result of the provider's dependency check; only `Available` lets push messaging start.
enum class DependencyStatus : int32_t {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdateRequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,
};
/// "Available", "UnavailableDisabled", ...
std::string_view DependencyStatusName(DependencyStatus status);

/// One inner error of a failed operation. `codeName` is set when the error is the service's
/// own kind (its code's name, such as "TopicInvalid"); `text` is the error's full text.
struct PushError {
  std::optional<std::string> codeName;
  std::string text;
};

/// How an asynchronous operation ended.
struct PushTask {
  enum class State { Completed, Canceled, Faulted };
  State state = State::Completed;
  std::vector<PushError> errors;  ///< the flattened inner errors of a faulted task
};

/// A received message. Optional parts are absent when the sender left them out.
struct PushMessage {
  struct Notification {
    std::string title, body;
    std::optional<std::string> androidChannelId;
  };
  std::string topic;  ///< the topic it was sent to (empty: sent to this device)
  std::optional<Notification> notification;
  std::string from;
  std::optional<std::string> link;
  std::vector<std::pair<std::string, std::string>> data;
};

class PushProvider {
 public:
  using Done = std::function<void(const PushTask&)>;
  virtual ~PushProvider() = default;

  /// Checks (and repairs what it can of) the service's dependencies; `done` on the main thread.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  /// Attaches the message handler (empty: detaches); called on the provider's thread.
  virtual void SetMessageHandler(std::function<void(const PushMessage&)> handler) = 0;
  /// Attaches the registration-token handler (empty: detaches); called on the provider's thread.
  virtual void SetTokenHandler(std::function<void(const std::string& token)> handler) = 0;
  /// Asks the player for notification permission.
  virtual void RequestPermission(Done done) = 0;
  /// Subscribes the device to `topic`.
  virtual void Subscribe(const std::string& topic, Done done) = 0;
  /// Unsubscribes the device from `topic`.
  virtual void Unsubscribe(const std::string& topic, Done done) = 0;
  /// Fetches the current registration token.
  virtual void GetToken(std::function<void(const PushTask&, const std::string& token)> done) = 0;
  /// Deletes the registration token.
  virtual void DeleteToken(Done done) = 0;
  /// Whether a token is registered automatically when the service starts.
  virtual bool TokenRegistrationOnInitEnabled() const = 0;
  virtual void SetTokenRegistrationOnInitEnabled(bool enabled) = 0;
  /// Runs `action` on the main thread (the service's own continuation executor).
  virtual void ContinueOnMainThread(std::function<void()> action) = 0;

  /// The provider the running app uses (null: push messaging is absent).
  static PushProvider* Current();
  static void SetCurrent(PushProvider* provider);
};

}  // namespace kx
