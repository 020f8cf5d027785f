#pragma once
// NotificationManager: the game's local notifications (the training's end, the next daily
// gift, the developer panel's tests) on one channel through the notification provider. It is
// the session's notification link. Every notification is black and cancelled when tapped;
// fire times are on the device's clock. Arrivals while the game runs are logged.
#include <cstdint>
#include <string>

#include "engine/core/singleton.h"
#include "game/core/session_links.h"
#include "game/device/notification_provider.h"

namespace kx {

class MainThreadQueue;

/// The one channel.
inline const NotificationChannel kNotificationChannel{"channel_id", "Default Channel", "Generic notifications", 3};

class NotificationManager : public Singleton<NotificationManager, SingletonPolicy::KeepFirst>, public NotificationLink {
 public:
  /// Where arrivals are handed to the main thread (null: logged on the provider's thread).
  MainThreadQueue* mainThread = nullptr;

  void SendNotificationNow(const std::string& title, const std::string& text) override;
  void SendDelayedNotification(const std::string& title, const std::string& text, DateTime time) override;
  void SendExplicitDelayedNotification(const std::string& title, const std::string& text, DateTime time, int32_t id) override;
  void CancelScheduledNotification(int32_t id) override;
  /// The notification as sent: the caller's texts and time, black, cancelled when tapped.
  static LocalNotification Build(const std::string& title, const std::string& text, DateTime time);

 protected:
  void Awake() override;
  /// Registers the channel and the arrival log.
  void Start() override;
  void OnDestroy() override;

 private:
  NotificationProvider* provider_ = nullptr;
};

}  // namespace kx
