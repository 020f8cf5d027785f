#include "game/match/route_check.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "game/core/content.h"
#include "game/match/actions.h"
#include "game/match/state.h"

namespace kx {

namespace {

/// The authored legs of one action, or none; `mirrors`: a flipped play mirrors them (the
/// quarterback's drop is never mirrored).
const std::vector<Vec2>* LegsOf(const StateAction& a, bool& mirrors) {
  mirrors = true;
  if (const auto* r = dynamic_cast<const actions::PassRoute*>(&a)) return &r->pointsToReach;
  if (const auto* z = dynamic_cast<const actions::ZoneCoverDrop*>(&a)) return &z->pointsToReach;
  mirrors = false;
  if (const auto* d = dynamic_cast<const actions::PassDrop*>(&a)) return &d->points;
  return nullptr;
}

class RouteWalker {
 public:
  RouteWalker(float radius, std::vector<std::string>& out) : radius_(radius), out_(&out) {}

  /// Walks `state` and what follows it for one player of `play` starting at `spot`.
  void Walk(const Play& play, Position position, bool flipped, const State* state, Vec2 spot) {
    std::set<const State*> seen;
    WalkState(play, position, flipped, state, spot, seen);
  }

 private:
  void WalkState(const Play& play, Position position, bool flipped, const State* state, Vec2 at, std::set<const State*>& seen) {
    if (!state || !seen.insert(state).second) return;
    // Each route action starts from where the player stands when it runs.
    for (const auto& ref : state->onEnterActions) {
      const StateAction* a = ref.get();
      bool mirrors = false;
      const std::vector<Vec2>* legs = a ? LegsOf(*a, mirrors) : nullptr;
      if (!legs) continue;
      for (Vec2 leg : *legs) {
        at = at + Vec2{leg.x, flipped && mirrors ? -leg.y : leg.y};
        if (std::fabs(at.y) + radius_ > kRouteMaxY) {
          out_->push_back(fmt::format(
              "Play \"{}\": {}{} in state \"{}\" reaches y {:.2f}, outside the field (|y| + {} at most {})", play.name(),
              PositionName(position), flipped ? " (flipped)" : "", state->name(), at.y, radius_, kRouteMaxY));
          return;  // one report per state is enough to find the leg
        }
      }
    }
    // The states this one leads to start where its route ended.
    for (const ActionList* list : {&state->onEnterActions, &state->updateActions, &state->fixedUpdateActions,
                                   &state->lateUpdateActions, &state->onExitActions})
      for (const auto& ref : *list)
        if (const StateAction* a = ref.get(); a && a->nextState)
          WalkState(play, position, flipped, a->nextState.get(), at, seen);
  }

  float radius_;
  std::vector<std::string>* out_;
};

}  // namespace

std::vector<std::string> CheckRoutesInsideField(const AssetDatabase& db, float playerRadius) {
  std::vector<std::string> out;
  RouteWalker walker(playerRadius, out);
  for (const Play* play : db.All<Play>()) {
    if (!play->formation) continue;
    for (const PositionInfo& spot : play->formation->positionsList) {
      const PlayData* data = play->FindPosition(spot.position);
      const State* first = data ? dynamic_cast<const State*>(data->initialPlayState.get()) : nullptr;
      for (bool flipped : {false, true}) {
        Vec2 at{spot.presnapLocation.x, spot.presnapLocation.y + actions::kFormationYOffset};
        if (flipped) at.y = -at.y;
        walker.Walk(*play, spot.position, flipped, first, at);
      }
    }
  }
  // A zone drop drops back: away from the line, toward the player's own goal (-x).
  for (const State* state : db.All<State>())
    for (const auto& ref : state->onEnterActions)
      if (const auto* drop = dynamic_cast<const actions::ZoneCoverDrop*>(ref.get())) {
        float x = 0;
        for (Vec2 leg : drop->pointsToReach) x += leg.x;
        if (x > 0)
          out.push_back(fmt::format(
              "State \"{}\": its zone drop moves {:.1f} yards toward the line instead of back from it", state->name(), x));
      }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace kx
