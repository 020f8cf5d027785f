#pragma once
// The push service on this machine: a thread of its own that completes the operations,
// hands out a registration token and delivers the messages of the subscribed topics, read
// from an inbox file (one JSON message per line, appended while the game runs) or handed
// over by Deliver from any thread. Continuations go to the main thread through a queue.
//
// Inbox line: {"topic": "EmberCup", "notification": {"title": "..", "body": "..",
//   "androidChannelId": ".."}, "from": "..", "link": "..", "data": {"key": "value"}}
// Every part is optional; an empty or missing topic addresses this device directly.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "game/device/main_thread_queue.h"
#include "game/device/push_provider.h"

namespace kx {

struct LocalPushSettings {
  std::filesystem::path inbox;  ///< the inbox file (empty: messages come only through Deliver)
  double pollSeconds = 0.25;    ///< how often the inbox is read, seconds
  DependencyStatus dependencies = DependencyStatus::Available;  ///< what the check reports
};

class LocalPushProvider : public PushProvider {
 public:
  /// Most messages waiting for the provider's thread; Deliver refuses more.
  static constexpr std::size_t kMaxPendingMessages = 256;
  /// Longest inbox line read, bytes; longer lines are skipped (logged).
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;

  /// Starts the provider's thread. The inbox is read from its end at start: only messages
  /// appended later arrive.
  LocalPushProvider(MainThreadQueue& mainThread, LocalPushSettings settings = {});
  /// Stops and joins the thread; no handler is called afterwards.
  ~LocalPushProvider() override;
  LocalPushProvider(const LocalPushProvider&) = delete;
  LocalPushProvider& operator=(const LocalPushProvider&) = delete;

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  void SetMessageHandler(std::function<void(const PushMessage&)> handler) override;
  void SetTokenHandler(std::function<void(const std::string& token)> handler) override;
  void RequestPermission(Done done) override;
  void Subscribe(const std::string& topic, Done done) override;
  void Unsubscribe(const std::string& topic, Done done) override;
  void GetToken(std::function<void(const PushTask&, const std::string& token)> done) override;
  void DeleteToken(Done done) override;
  bool TokenRegistrationOnInitEnabled() const override;
  void SetTokenRegistrationOnInitEnabled(bool enabled) override;
  void ContinueOnMainThread(std::function<void()> action) override;

  /// Hands `message` to the provider's thread (any thread); it reaches the message handler
  /// when its topic is subscribed or empty. False when too many are waiting.
  bool Deliver(PushMessage message);
  /// One inbox line as a message; nullopt with `error` for anything but the format above.
  static std::optional<PushMessage> ParseMessage(std::string_view line, std::string* error = nullptr);
  /// A valid topic name: 1 to 900 of letters, digits and "-_.~%".
  static bool IsValidTopic(std::string_view topic);

 private:
  void Run();
  void Post(std::function<void()> job);
  void PollInbox();
  void Dispatch(const PushMessage& message);
  const std::string& EnsureToken();

  MainThreadQueue& main_;
  const LocalPushSettings settings_;

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::deque<PushMessage> messages_;
  bool stop_ = false;
  bool autoToken_ = true;
  std::function<void(const PushMessage&)> onMessage_;
  std::function<void(const std::string&)> onToken_;

  // Provider thread only.
  std::set<std::string> topics_;
  std::string token_;
  std::uintmax_t inboxOffset_ = 0;
  std::string partialLine_;
  bool skippingLongLine_ = false;

  std::thread thread_;
};

}  // namespace kx
