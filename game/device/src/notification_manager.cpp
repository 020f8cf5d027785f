/*
 * Passes local notifications from the game to the current notification provider and publishes the
 * manager in SessionLinks. Awake picks the provider, Start registers the channel and the arrival
 * log, and the send and cancel calls do nothing when no provider was found.
 */
#include "game/device/notification_manager.h"

#include "engine/core/log.h"
#include "game/device/main_thread_queue.h"

namespace kx {

namespace {
DateTime DeviceNow() {
  // A clock set in SessionLinks takes precedence over the device's local time.
  const SessionLinks& links = SessionLinks::Get();
  return links.localNow ? links.localNow() : DateTime::NowLocal();
}
}  // namespace

void NotificationManager::Awake() {
  provider_ = NotificationProvider::Current();
  SessionLinks::Get().notifications = this;
}

void NotificationManager::Start() {
  if (!provider_) {
    LogWarning("KX: no notification service; local notifications are off");
    return;
  }
  provider_->RegisterChannel(kNotificationChannel);
  // Captures the queue, not this manager. With no queue, or a refused post, the line is logged on
  // the calling thread instead.
  provider_->SetArrivalHandler([queue = mainThread](int32_t id, const LocalNotification& n) {
    std::string line = "Notification received: " + std::to_string(id) + "\n" + n.title;
    if (!queue || !queue->Post([line] { LogInfo(line); })) LogInfo(line);
  });
}

void NotificationManager::OnDestroy() {
  if (provider_) provider_->SetArrivalHandler(nullptr);
  // Clears the link only if it still names this manager, so a newer one stays registered.
  if (SessionLinks::Get().notifications == this) SessionLinks::Get().notifications = nullptr;
}

LocalNotification NotificationManager::Build(const std::string& title, const std::string& text, DateTime time) {
  return LocalNotification{title, text, time, Color::Black(), true};
}

void NotificationManager::SendNotificationNow(const std::string& title, const std::string& text) {
  // Scheduled one second ahead: at 12:00:00 it is set for 12:00:01.
  if (provider_) provider_->SendNotification(Build(title, text, DeviceNow().AddSeconds(1)), kNotificationChannel.id);
}

void NotificationManager::SendDelayedNotification(const std::string& title, const std::string& text, DateTime time) {
  if (provider_) provider_->SendNotification(Build(title, text, time), kNotificationChannel.id);
}

void NotificationManager::SendExplicitDelayedNotification(const std::string& title, const std::string& text,
                                                          DateTime time, int32_t id) {
  if (provider_) provider_->SendNotification(Build(title, text, time), kNotificationChannel.id, id);
}

void NotificationManager::CancelScheduledNotification(int32_t id) {
  if (provider_) provider_->CancelScheduledNotification(id);
}

}  // namespace kx
