#pragma once
// The backend client's authored settings (asset type "BackendSettings", data/backend/): store
// pages, the title id, the retry limits, the user-data keys asked for after login, the app's
// own version, the recovery-mail template id and the saving indicator's text.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/asset.h"

namespace kx {

class AssetDatabase;

/// Name of the settings asset the running game reads.
inline constexpr const char* kBackendSettingsAsset = "Backend Settings";

class BackendSettings : public Asset {
 public:
  std::string storeURL;                   ///< store page opened by the update button
  std::string otherStoreURL;              ///< store page of the other mobile platform (not read)
  std::string titleId;                    ///< the backend title id set when the library has none
  std::string accountRecoveryTemplateID;  ///< 16 hex digits; no request sends it
  /// This build's version: a decimal number compared with the title data's "version".
  std::string appVersion = "1.0";
  int32_t maxAttemptsLoadFiles = 3;  ///< download retries per file (0 or more)
  int32_t maxSaveAttempts = 3;       ///< back-to-back upload attempts (1 or more)
  /// How many times in a row an upload refused as "operation pending" is aborted and sent
  /// again before it takes the failure path (1 or more).
  int32_t maxPendingAborts = 3;
  float timeBetweenSavesInSeconds = 15;                  ///< seconds of server time between uploads (> 0)
  std::vector<std::string> playerDataKeys = {"isTest"};  ///< user-data keys read after login
  std::string savingText = "Saving...";                  ///< the label shown while an upload runs
};

/// Registers the "BackendSettings" asset type (limits and the version are checked at load).
void RegisterBackendAssetTypes(AssetDatabase& db);

}  // namespace kx
