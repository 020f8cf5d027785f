/*
 * Gathers the animation states and parameters that the match uses and checks the players' animator
 * controller against them. CollectAnimationNames starts from a fixed set and adds the names held
 * by the actions of each State in the database. CheckPlayerAnimator looks those names up and
 * returns one message for each one missing, so an empty result means that all were found.
 */
#include "game/match/animation_names.h"

#include "engine/anim/animator_controller.h"
#include "game/match/actions.h"
#include "game/match/state.h"

namespace kx {

AnimationNamesUsed CollectAnimationNames(const AssetDatabase& db) {
  AnimationNamesUsed used;
  // Played by the actions, the pass, the referee and the default pre-snap animation.
  used.states = {"Lineman_Presnap", "Placeholder_Idle", "Dive",     "Engage",  "Tackled",
                 "Thrown",          "QB_Throw",         "VictoryA", "VictoryB"};
  used.bools = {"PlayStart", "HasBall", "Engage", "Diving"};
  used.floats = {"horizontal", "vertical"};
  for (const State* s : db.All<State>()) {
    for (const ActionList* list :
         {&s->onEnterActions, &s->onExitActions, &s->fixedUpdateActions, &s->updateActions, &s->lateUpdateActions})
      for (const auto& ref : *list) {
        const StateAction* a = ref.get();
        // An empty name is left out, so an unset action does not show up as a missing state.
        if (const auto* play = dynamic_cast<const actions::PlayAnimation*>(a); play && !play->animName.empty())
          used.states.insert(play->animName);
        // Trigger names join the bools, so the check passes only if the controller declares them
        // as Bool parameters.
        if (const auto* set = dynamic_cast<const actions::SetAnimTrigger*>(a); set && !set->triggerName.empty())
          used.bools.insert(set->triggerName);
      }
  }
  return used;
}

std::vector<std::string> CheckPlayerAnimator(const AssetDatabase& db) {
  std::vector<std::string> out;
  const std::string where = "AnimatorController \"" + std::string(kPlayerAnimatorName) + "\": ";
  const auto* c = db.Get<AnimatorController>(kPlayerAnimatorName);
  if (!c) return {"no AnimatorController \"" + std::string(kPlayerAnimatorName) + "\" for the players"};
  const AnimationNamesUsed used = CollectAnimationNames(db);
  for (const std::string& s : used.states)
    if (!c->FindState(s)) out.push_back(where + "no state \"" + s + "\", which the match plays");
  auto param = [&](const std::set<std::string>& names, AnimParamKind kind, const char* word) {
    for (const std::string& n : names) {
      const AnimParamDef* p = c->FindParameter(n);
      // A parameter with the right name but another kind gets the same message as a missing one.
      if (!p || p->kind != kind) out.push_back(where + "no " + word + " parameter \"" + n + "\", which the match sets");
    }
  };
  param(used.bools, AnimParamKind::Bool, "bool");
  param(used.floats, AnimParamKind::Float, "float");
  return out;
}

}  // namespace kx
