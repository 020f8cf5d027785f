#include "apps/kxgame/content_rules.h"

#include "game/core/content_check.h"
#include "game/match/match_scene.h"

namespace kx {

int RunGameContentCheck(AssetDatabase& db, std::ostream& out) {
  // The referee's rules for the special-teams plays; a match refuses to start without them.
  const ContentRule matchRules = [](const AssetDatabase& loaded) {
    std::vector<AssetError> errors;
    for (std::string& problem : CheckMatchContent(loaded)) errors.push_back({"(match content)", "", std::move(problem)});
    return errors;
  };
  return RunContentCheck(db, out, {matchRules});
}

}  // namespace kx
