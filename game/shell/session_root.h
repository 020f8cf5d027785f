#pragma once
// The long-lived managers of the core session under the persistent root of "Authentication":
// the session hub (with its profiles, rules, quick-play opponents and the name filter), the
// experience curve and the trophy leagues.
#include "engine/core/object.h"
#include "game/core/censor.h"

namespace kx {

class AssetDatabase;
struct SceneFlowContent;

/// Holds the session hub's name filter for as long as the hub lives.
class NameFilter : public Component {
 public:
  Censor censor;
};

/// Adds the session hub, the name filter, `LevelSystem` and `LeagueManager` to the
/// persistent managers. Missing authored pieces are logged; the hub then runs without them.
void AddSessionRoot(SceneFlowContent& content, const AssetDatabase& db);

}  // namespace kx
