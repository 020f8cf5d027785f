#include "apps/kxgame/content_rules.h"

#include "game/career/career_assets.h"
#include "game/career/season_manager.h"
#include "game/career/training_manager.h"
#include "game/core/content_check.h"
#include "game/match/animation_names.h"
#include "game/match/match_scene.h"
#include "game/match/route_check.h"
#include "game/present/overlay_scene.h"
#include "game/shell/shell_content.h"

namespace kx {

int RunGameContentCheck(AssetDatabase& db, std::ostream& out) {
  // The referee's rules for the special-teams plays; a match refuses to start without them.
  const ContentRule matchRules = [](const AssetDatabase& loaded) {
    std::vector<AssetError> errors;
    for (std::string& problem : CheckMatchContent(loaded))
      errors.push_back({"(match content)", "", std::move(problem)});
    return errors;
  };
  // Every animation the players play and every parameter they set exists in their animator.
  const ContentRule animatorRules = [](const AssetDatabase& loaded) {
    std::vector<AssetError> errors;
    for (std::string& problem : CheckPlayerAnimator(loaded))
      errors.push_back({"(player animator)", "", std::move(problem)});
    return errors;
  };
  // Every route, drop and coverage leg of every play stays inside the field.
  const ContentRule routeRules = [](const AssetDatabase& loaded) {
    std::vector<AssetError> errors;
    for (std::string& problem : CheckRoutesInsideField(loaded, kPlayerRadius))
      errors.push_back({"(play routes)", "", std::move(problem)});
    return errors;
  };
  // Every cut-scene the referee plays, as long as it waits for it.
  const ContentRule overlayRules = [](const AssetDatabase& loaded) {
    std::vector<AssetError> errors;
    for (std::string& problem : CheckOverlayContent(loaded))
      errors.push_back({"(overlay scenes)", "", std::move(problem)});
    return errors;
  };
  // Quests, rewards, the shop and the currency cycles.
  const ContentRule careerRules = [](const AssetDatabase& loaded) { return CheckCareerContent(loaded); };
  // The season's numbers and teams.
  const ContentRule seasonRules = [](const AssetDatabase& loaded) { return CheckSeasonContent(loaded); };
  // The training durations against the training costs.
  const ContentRule trainingRules = [](const AssetDatabase& loaded) { return CheckTrainingContent(loaded); };
  // The screens' art and tunables.
  const ContentRule shellRules = [](const AssetDatabase& loaded) {
    std::vector<AssetError> errors;
    for (std::string& problem : CheckShellContent(loaded))
      errors.push_back({"(shell screens)", "", std::move(problem)});
    return errors;
  };
  return RunContentCheck(
      db, out, {matchRules, animatorRules, routeRules, overlayRules, careerRules, seasonRules, trainingRules, shellRules});
}

}  // namespace kx
