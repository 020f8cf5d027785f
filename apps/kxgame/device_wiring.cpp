/*
 * Builds the push, notification and review providers and installs each as the current one of its
 * kind, then takes them out again on destruction. AttachTo ties their queue and the review panel
 * to an engine. The two functions at the end create the managers that run on top, using the topic
 * and queue held by DeviceServices.
 */
#include "apps/kxgame/device_wiring.h"

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/device/notification_manager.h"
#include "game/device/push_manager.h"
#include "game/device/store_review_manager.h"
#include "game/shell/main_menu.h"
#include "game/shell/shell_settings.h"
#include "game/shell/scene_flow.h"

namespace kx {

DeviceServices::DeviceServices(const AssetDatabase& db, const std::filesystem::path& dataFolder) {
  LocalPushSettings push;
  if (const PushSettings* settings = db.Get<PushSettings>(kPushSettingsAsset)) {
    topic_ = settings->topic;
    // The inbox needs both the settings asset and a data folder; otherwise the push settings keep
    // their default.
    if (!dataFolder.empty()) push.inbox = dataFolder / settings->inboxFile;
  }
  // The queue is declared before the providers, so it is destroyed after the one that refers to
  // it.
  push_ = std::make_unique<LocalPushProvider>(queue_, push);
  PushProvider::SetCurrent(push_.get());
  LocalNotificationSettings notes;
  if (!dataFolder.empty()) {
    notes.store = dataFolder / kNotificationStoreFile;
    desktop_ = std::make_unique<LibnotifyNotifier>();
  }
  // Without a data folder desktop_ is still null here, so the provider gets no desktop notifier.
  notifications_ = std::make_unique<LocalNotificationProvider>(notes, desktop_.get());
  NotificationProvider::SetCurrent(notifications_.get());
  if (const ReviewPanelStyle* style = db.Get<ReviewPanelStyle>(kReviewPanelStyleAsset)) {
    // The store page is the shell's setting (the update button opens it too).
    ReviewPanelStyle look = *style;
    // Changes the local copy only; the style asset in the database keeps its own address.
    if (const ShellSettings* shell = db.Get<ShellSettings>(kShellSettingsAsset)) look.storeURL = shell->storeURL;
    review_ = std::make_unique<PanelReviewProvider>(db, look);
    ReviewProvider::SetCurrent(review_.get());
  } else {
    LogError(std::string("KX: no \"") + kReviewPanelStyleAsset + "\"; the review prompt is off");
  }
}

DeviceServices::~DeviceServices() {
  // Each slot is cleared only while it still holds this object's provider, so one installed later
  // by other code stays in place.
  if (PushProvider::Current() == push_.get()) PushProvider::SetCurrent(nullptr);
  if (NotificationProvider::Current() == notifications_.get()) NotificationProvider::SetCurrent(nullptr);
  if (review_ && ReviewProvider::Current() == review_.get()) ReviewProvider::SetCurrent(nullptr);
}

void DeviceServices::AttachTo(Engine& engine) {
  queue_.AttachTo(engine);
  if (review_) review_->AttachTo(engine);
}

void AddDeviceManagers(SceneFlowContent& content, const DeviceServices& services) {
  const std::string topic = services.topic();
  // The callback keeps a copy of the topic but only a pointer to the queue, so the services must
  // outlive the managers.
  MainThreadQueue* queue = &services.mainThread();
  content.persistentManagers.push_back([topic, queue](Engine&, GameObject& root) {
    root.AddComponent<Push_Manager>()->topic = topic;
    root.AddComponent<NotificationManager>()->mainThread = queue;
    root.AddComponent<StoreReviewManager>();
  });
  // The main menu's game-over step offers the review prompt (the menu replays the match's
  // queued game-over when it opens). It builds no window: the button stays the shell's.
  content.mainMenuWindows.push_back({"Settings", [](MainMenuWindowContext& c) {
                                       c.menu.onGameEnded = [](const GameOverEvent&) { OfferReviewForCurrentProfile(); };
                                       return std::function<void()>();
                                     }});
}

// Unlike AddDeviceManagers, this makes the object at once, without the persistent root and without
// the notification and review managers.
void CreatePushManager(Engine& engine, const DeviceServices& services) {
  engine.CreateObject("Push_Manager")->AddComponent<Push_Manager>()->topic = services.topic();
}

}  // namespace kx
