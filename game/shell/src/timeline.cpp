/*
 * Registers the shell's asset types and checks timeline lengths while they are read.
 */
#include "game/shell/timeline.h"

#include "engine/assets/asset_database.h"
#include "game/shell/roster_windows.h"
#include "game/shell/shell_settings.h"

namespace kx {

void RegisterShellAssetTypes(AssetDatabase& db) {
  db.Register<TimelineAsset>("Timeline", [](AssetReader& r, TimelineAsset& t) {
    r.Field("duration", t.duration);
    // The negated comparison also rejects NaN, which a plain duration < 0 would accept.
    if (!(t.duration >= 0)) r.Fail("duration", "must be a number of seconds >= 0");
  });
  RegisterShellSettingsType(db);
  RegisterRosterWindowTypes(db);
}

}  // namespace kx
