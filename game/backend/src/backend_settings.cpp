/*
 * Registers a reader with the asset database that fills a BackendSettings from an asset's fields
 * and then checks the values it got. The fields are read first, so the checks work on the loaded
 * values, and a bad value is reported through r.Fail under its field name.
 */
#include "game/backend/backend_settings.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_reader.h"
#include "engine/platform/app_services.h"
#include "game/backend/backend_login.h"

namespace kx {

void RegisterBackendAssetTypes(AssetDatabase& db) {
  db.Register<BackendSettings>("BackendSettings", [](AssetReader& r, BackendSettings& s) {
    r.Field("storeURL", s.storeURL);
    r.Field("otherStoreURL", s.otherStoreURL);
    r.Field("titleId", s.titleId);
    r.Field("accountRecoveryTemplateID", s.accountRecoveryTemplateID);
    r.Field("appVersion", s.appVersion);
    r.Field("maxAttemptsLoadFiles", s.maxAttemptsLoadFiles);
    r.Field("maxSaveAttempts", s.maxSaveAttempts);
    r.Field("maxPendingAborts", s.maxPendingAborts);
    r.Field("timeBetweenSavesInSeconds", s.timeBetweenSavesInSeconds);
    r.Field("playerDataKeys", s.playerDataKeys);
    r.Field("savingText", s.savingText);
    // A version text that ParseVersion turns into 0 or less is refused.
    if (BackEndLogin::ParseVersion(s.appVersion) <= 0) r.Fail("appVersion", "must be a decimal number above 0");
    if (s.maxAttemptsLoadFiles < 0 || s.maxAttemptsLoadFiles > 20) r.Fail("maxAttemptsLoadFiles", "must be 0 to 20");
    if (s.maxSaveAttempts < 1 || s.maxSaveAttempts > 20) r.Fail("maxSaveAttempts", "must be 1 to 20");
    if (s.maxPendingAborts < 1 || s.maxPendingAborts > 20) r.Fail("maxPendingAborts", "must be 1 to 20");
    // Written as a negated range so that NaN, which fails every ordered comparison, is refused
    // too; 3600 passes and 0 does not.
    if (!(s.timeBetweenSavesInSeconds > 0 && s.timeBetweenSavesInSeconds <= 3600))
      r.Fail("timeBetweenSavesInSeconds", "must be above 0 and at most 3600 seconds");
    if (!s.storeURL.empty() && !IsOpenableLink(s.storeURL)) r.Fail("storeURL", "must be an http or https address");
  });
}

}  // namespace kx
