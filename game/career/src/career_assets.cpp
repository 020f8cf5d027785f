/*
 * Registers the career asset loaders on one database: the level curve is read and checked here,
 * while quest, season and training types go through their own functions.
 */
#include "game/career/career_assets.h"

#include "engine/assets/asset_database.h"
#include "game/career/season_manager.h"
#include "game/career/training_manager.h"

namespace kx {

void RegisterCareerAssetTypes(AssetDatabase& db) {
  db.Register<LevelSystemSettings>("LevelSystemSettings", [](AssetReader& r, LevelSystemSettings& a) {
    LevelCurveSettings& c = a.curve;
    r.Field("MAX_LEVEL", c.MAX_LEVEL);
    r.Field("additionMultiplier", c.additionMultiplier);
    r.Field("powerMultiplier", c.powerMultiplier);
    r.Field("divisionMultiplier", c.divisionMultiplier);
    r.Field("secondPassDivider", c.secondPassDivider);
    // Checked after the last field; a problem in any field is reported under MAX_LEVEL.
    if (auto problem = ValidateLevelCurve(c)) r.Fail("MAX_LEVEL", *problem);
  });
  RegisterQuestAssetTypes(db);
  RegisterSeasonAssetType(db);
  RegisterTrainingAssetTypes(db);
}

}  // namespace kx
