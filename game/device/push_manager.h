#pragma once
// Push_Manager: sets push messaging up when its scene starts (dependency check, handlers,
// permission request, subscription to the one topic). Received messages are written to the
// log on the main thread; the registration token is accepted and never logged or kept.
#include <string>

#include "engine/assets/asset.h"
#include "engine/core/object.h"
#include "game/device/push_provider.h"

namespace kx {

class AssetDatabase;

/// Asset name of the push settings.
inline constexpr const char* kPushSettingsAsset = "Push Settings";

/// Authored push settings (asset type "PushSettings").
class PushSettings : public Asset {
 public:
  std::string topic = "EmberCup";  ///< the one topic the device subscribes to
  /// The local provider's inbox, a file name inside the app's data folder.
  std::string inboxFile = "push_inbox.jsonl";
};

/// Registers "PushSettings" (RegisterDeviceAssetTypes registers every device type).
void RegisterPushSettingsType(AssetDatabase& db);

class Push_Manager : public Component {
 public:
  /// The dependency check's result (unavailable for another reason until it answers).
  DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
  bool isPushServiceInitialized = false;
  std::string topic = "EmberCup";

  /// Attaches the handlers, requests permission, marks the service initialised, subscribes.
  void InitializePushService();
  /// Subscribes to `topic` (`t` is not used); a failure is logged as "SubscribeAsync".
  void SubscribeToTopic(const std::string& t);
  /// Writes the message's parts to the log.
  virtual void OnMessageReceived(const PushMessage& message);
  /// Accepts a new registration token: nothing is logged, stored or sent.
  virtual void OnTokenReceived(const std::string& token);
  /// Logs a cancelled or failed operation; true when it completed.
  static bool LogTaskCompletion(const PushTask& task, const std::string& operation);
  /// Fetches the current token (kept only inside the call); logged as "GetTokenAsync".
  void GetToken();
  /// Deletes the token; logged as "DeleteTokenAsync".
  void DeleteToken();
  /// Unsubscribes from `topic` when `t` is empty (nothing otherwise); "UnsubscribeAsync".
  void UnsubscribeToTopic(const std::string& t);
  /// Flips the automatic token registration at start-up.
  void ToggleTokenOnInit();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  PushProvider* provider_ = nullptr;
};

}  // namespace kx
