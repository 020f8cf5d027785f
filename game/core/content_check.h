#pragma once
// The content check: loads every asset and verifies the rules the game relies on. Used by a
// test and by `kxgame --check-content`.
#include <functional>
#include <iosfwd>
#include <vector>

#include "engine/assets/asset_database.h"

namespace kx {

/// Registers game/core's asset types: the content model, registries, bundles and tables.
void RegisterCoreAssetTypes(AssetDatabase& db);

/// Checks a loaded database: every team has a logo, a jersey set with its palettes, a full
/// playbook (8 offensive and 8 defensive plays and all six special-teams plays) and a roster of
/// the 24 positions; every play has a formation and eleven entries of the positions the
/// formation places, and the formation of an offensive pass play places WR1, WR2, WR3 and TE;
/// every name a bundle, playbook or save can hold exists in its registry;
/// the registries, starter bundles, rules, tables and base palette the game loads by name exist.
/// Each problem names the file and the field.
std::vector<AssetError> CheckContentRules(const AssetDatabase& db);

/// A further rule of a module above this one (the match's rules for special-teams plays).
using ContentRule = std::function<std::vector<AssetError>(const AssetDatabase&)>;

/// Loads every asset of `db` (types registered by the caller), checks the rules (these and
/// `moreRules`) and writes one line per problem to `out`. Returns 0 when the content is clean,
/// 1 otherwise.
int RunContentCheck(AssetDatabase& db, std::ostream& out, const std::vector<ContentRule>& moreRules = {});

}  // namespace kx
