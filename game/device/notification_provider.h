#pragma once
// The local-notification service as the game sees it: one channel registered per run,
// notifications scheduled at a device-clock time with or without an identifier of the
// caller's, cancellation by identifier, and a handler for notifications that arrive while the
// game runs (called on the provider's own thread).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/render/color.h"
#include "game/core/date_time.h"

namespace kx {

/// A notification channel.
struct NotificationChannel {
  std::string id, name, description;
  int32_t importance = 3;  ///< the platform's "default"
  bool operator==(const NotificationChannel&) const = default;
};

/// One notification as sent.
struct LocalNotification {
  std::string title, text;
  DateTime fireTime;  ///< the device's local time
  Color color = Color::Black();
  bool autoCancel = true;  ///< cancelled when tapped
  bool operator==(const LocalNotification&) const = default;
};

class NotificationProvider {
 public:
  using ArrivalHandler = std::function<void(int32_t id, const LocalNotification& notification)>;
  virtual ~NotificationProvider() = default;

  /// Registers (or updates) a channel.
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  /// Schedules `n` on `channel` under a new identifier, which it returns.
  virtual int32_t SendNotification(const LocalNotification& n, const std::string& channel) = 0;
  /// Schedules `n` on `channel` under `id`, replacing what was scheduled under it.
  virtual void SendNotification(const LocalNotification& n, const std::string& channel, int32_t id) = 0;
  /// Cancels what is scheduled under `id`; nothing when there is none.
  virtual void CancelScheduledNotification(int32_t id) = 0;
  /// Attaches the arrival handler (empty: detaches); it runs on the provider's thread.
  virtual void SetArrivalHandler(ArrivalHandler handler) = 0;

  /// The provider the running app uses (null: no notifications).
  static NotificationProvider* Current();
  static void SetCurrent(NotificationProvider* provider);
};

}  // namespace kx
