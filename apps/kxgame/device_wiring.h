#pragma once
// The device services of one run (main-thread queue, local push provider, the review panel)
// and their managers on the persistent root. Made before the engine and gone after it.
#include <filesystem>
#include <memory>
#include <string>

#include "game/device/desktop_notifier.h"
#include "game/device/local_notification_provider.h"
#include "game/device/local_push_provider.h"
#include "game/device/main_thread_queue.h"
#include "game/device/panel_review_provider.h"

namespace kx {

class AssetDatabase;
class Engine;
struct SceneFlowContent;

class DeviceServices {
 public:
  /// Installs the local push provider (its inbox lives in `dataFolder`; empty: no inbox), the
  /// local notifications (kept in `dataFolder`'s notification store; empty: in memory, shown
  /// in the log only) and the review panel (absent, logged, without its "Review Panel Style").
  DeviceServices(const AssetDatabase& db, const std::filesystem::path& dataFolder);
  /// Uninstalls the providers.
  ~DeviceServices();
  DeviceServices(const DeviceServices&) = delete;
  DeviceServices& operator=(const DeviceServices&) = delete;

  /// Runs the providers' main-thread work in `engine`'s frames; the review panel shows there.
  void AttachTo(Engine& engine);
  /// The push topic of the settings.
  const std::string& topic() const { return topic_; }
  /// Where the providers' work reaches the main thread.
  MainThreadQueue& mainThread() const { return queue_; }

 private:
  mutable MainThreadQueue queue_;  // a locked queue: posting does not change the services
  std::unique_ptr<LocalPushProvider> push_;
  std::unique_ptr<LibnotifyNotifier> desktop_;
  std::unique_ptr<LocalNotificationProvider> notifications_;
  std::unique_ptr<PanelReviewProvider> review_;
  std::string topic_ = "EmberCup";
};

/// Adds the push, notification and review managers to the long-lived managers of "Authentication".
void AddDeviceManagers(SceneFlowContent& content, const DeviceServices& services);
/// A push manager object in `engine` (runs for as long as the object lives).
void CreatePushManager(Engine& engine, const DeviceServices& services);

}  // namespace kx
