#pragma once
// The local-notification service on this machine. The channels and the scheduled
// notifications are kept in a JSON file of the data folder, so they outlive the run; a thread
// of its own shows each one when its fire time comes (on the device's local clock) through
// the desktop's notification service, or writes it to the log when there is none, and then
// reports its arrival. One that came due while the game was closed is shown at the next start.
//
// Store file: {"channels": [{"id", "name", "description", "importance"}], "nextId": 1,
//   "scheduled": [{"id", "channel", "title", "text", "fireTime", "color": [r, g, b, a],
//   "autoCancel"}]}
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/device/desktop_notifier.h"
#include "game/device/notification_provider.h"

namespace kx {

/// The store's file name in the data folder.
inline constexpr const char* kNotificationStoreFile = "notifications.json";

struct LocalNotificationSettings {
  std::filesystem::path store;         ///< the store file (empty: kept in memory only)
  std::function<DateTime()> localNow;  ///< the device's local clock (empty: the system clock)
  double pollSeconds = 0.25;           ///< how often the thread looks for due notifications
  bool startThread = true;             ///< false: due notifications go only through DeliverDue
};

class LocalNotificationProvider : public NotificationProvider {
 public:
  /// Most notifications scheduled at once; more are refused (logged).
  static constexpr std::size_t kMaxScheduled = 256;
  /// Identifiers the service assigns start here, clear of the game's own fixed ones.
  static constexpr int32_t kFirstAssignedId = 1000;
  /// Largest store file read, bytes.
  static constexpr std::size_t kMaxStoreBytes = 1 << 20;

  /// One scheduled notification.
  struct Scheduled {
    int32_t id = 0;
    std::string channel;
    LocalNotification notification;
  };

  /// Reads the store (an unreadable one is set aside as ".bad" and the provider starts empty)
  /// and starts the thread. `desktop` (not owned; null: log only) shows due notifications.
  LocalNotificationProvider(LocalNotificationSettings settings, DesktopNotifier* desktop);
  /// Stops and joins the thread; no handler is called afterwards.
  ~LocalNotificationProvider() override;
  LocalNotificationProvider(const LocalNotificationProvider&) = delete;
  LocalNotificationProvider& operator=(const LocalNotificationProvider&) = delete;

  void RegisterChannel(const NotificationChannel& channel) override;
  int32_t SendNotification(const LocalNotification& n, const std::string& channel) override;
  void SendNotification(const LocalNotification& n, const std::string& channel, int32_t id) override;
  void CancelScheduledNotification(int32_t id) override;
  void SetArrivalHandler(ArrivalHandler handler) override;

  /// Shows every notification whose fire time has come, earliest first, removes it and
  /// reports its arrival; returns how many. Any thread.
  std::size_t DeliverDue();
  /// The notifications scheduled now, in fire-time order.
  std::vector<Scheduled> ScheduledNotifications() const;
  /// The registered channels.
  std::vector<NotificationChannel> Channels() const;

 private:
  DateTime Now() const;
  void Schedule(Scheduled s);
  void Load();
  void StoreLocked();  // with lock_ held
  void Run();

  LocalNotificationSettings settings_;
  DesktopNotifier* desktop_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::vector<NotificationChannel> channels_;
  std::vector<Scheduled> scheduled_;
  int32_t nextId_ = kFirstAssignedId;
  ArrivalHandler arrival_;
  std::mutex deliver_;  // one delivery pass at a time
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace kx
