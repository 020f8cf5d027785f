/*
 * Runs a controller's state machine on plain numbers and pointers into the controller's own data.
 * SetController copies the parameter defaults and enters the start state; the setters then change
 * values that Update tests through Holds when it looks for a transition. Play and Update both
 * change state through Enter, and CurrentSprite turns the state and its time into a picture. The
 * controller must outlive its use here, with its lists unchanged.
 */
#include "engine/anim/animator_runtime.h"

#include "engine/core/log.h"

namespace kx {

void AnimatorRuntime::SetController(const AnimatorController* controller) {
  controller_ = controller;
  params_.clear();
  // Forgetting the logged names lets the new controller warn about its own missing ones.
  warned_.clear();
  state_ = nullptr;
  time_ = 0.f;
  if (!controller_) return;
  for (const auto& p : controller_->parameters) params_.push_back({&p, p.defaultValue});
  const AnimStateDef* start = controller_->FindState(controller_->defaultState);
  // An empty or unknown default falls back to the first state; with no states at all, Enter gets
  // null and Update does nothing.
  if (!start && !controller_->states.empty()) start = &controller_->states.front();
  Enter(start, 0.f);
}

// Name and kind must both match, so GetFloat on an int parameter counts as missing. The result is
// writable even from const methods because the list is mutable.
AnimatorRuntime::Param* AnimatorRuntime::FindParam(std::string_view name, AnimParamKind want, bool log) const {
  for (auto& p : params_)
    if (p.def->name == name && p.def->kind == want) return &p;
  if (log && !warned_.contains(name)) {
    warned_.emplace(name);
    LogWarning("KX: animator parameter '" + std::string(name) + "' does not exist" +
               (controller_ ? " in " + controller_->name() : std::string(" (no controller)")));
  }
  return nullptr;
}

void AnimatorRuntime::SetBool(std::string_view name, bool value) {
  if (Param* p = FindParam(name, AnimParamKind::Bool, true)) p->value = value ? 1.f : 0.f;
}
bool AnimatorRuntime::GetBool(std::string_view name) const {
  const Param* p = FindParam(name, AnimParamKind::Bool, true);
  return p && p->value != 0.f;
}
void AnimatorRuntime::SetFloat(std::string_view name, float value) {
  if (Param* p = FindParam(name, AnimParamKind::Float, true)) p->value = value;
}
float AnimatorRuntime::GetFloat(std::string_view name) const {
  const Param* p = FindParam(name, AnimParamKind::Float, true);
  return p ? p->value : 0.f;
}
void AnimatorRuntime::SetInteger(std::string_view name, int value) {
  // All kinds share one float value, so integers are exact up to 16777216.
  if (Param* p = FindParam(name, AnimParamKind::Int, true)) p->value = static_cast<float>(value);
}
int AnimatorRuntime::GetInteger(std::string_view name) const {
  const Param* p = FindParam(name, AnimParamKind::Int, true);
  return p ? static_cast<int>(p->value) : 0;
}
void AnimatorRuntime::SetTrigger(std::string_view name) {
  if (Param* p = FindParam(name, AnimParamKind::Trigger, true)) p->value = 1.f;
}
void AnimatorRuntime::ResetTrigger(std::string_view name) {
  if (Param* p = FindParam(name, AnimParamKind::Trigger, true)) p->value = 0.f;
}

bool AnimatorRuntime::Play(std::string_view state, float normalizedTime) {
  const AnimStateDef* s = controller_ ? controller_->FindState(state) : nullptr;
  if (!s) {
    // Once per name: a match plays the same missing name every down.
    if (warned_.emplace("state " + std::string(state)).second)
      LogWarning("KX: animator has no state '" + std::string(state) + "'" +
                 (controller_ ? " in " + controller_->name() : std::string()));
    return false;
  }
  const SpriteClip* clip = s->clip.get();
  // Turns passes into seconds: 0.5 on 12 frames at 12 fps starts at 0.5 s, which is frame 6.
  // Playing the current state again restarts it.
  Enter(s, clip ? normalizedTime * clip->Length() : 0.f);
  last_played_ = s->name;
  return true;
}

void AnimatorRuntime::Enter(const AnimStateDef* state, float time) {
  state_ = state;
  time_ = time;
}

// Not wrapped for looping clips: after two and a half passes it gives 2.5, so an exit time of 2
// waits for two full passes.
float AnimatorRuntime::NormalizedTime() const {
  const SpriteClip* clip = state_ ? state_->clip.get() : nullptr;
  const float len = clip ? clip->Length() : 0.f;
  return len > 0.f ? time_ / len : 0.f;
}

SpritePtr AnimatorRuntime::CurrentSprite() const {
  const SpriteClip* clip = state_ ? state_->clip.get() : nullptr;
  return clip ? clip->SpriteAt(time_) : nullptr;
}

bool AnimatorRuntime::Holds(const AnimTransitionDef& t) const {
  // Without a clip the normalized time stays 0, so an exit time above 0 is never reached.
  if (t.exitTime >= 0.f && NormalizedTime() < t.exitTime) return false;
  for (const auto& c : t.conditions) {
    const AnimParamDef* def = controller_->FindParameter(c.parameter);
    // Looks the kind up first because FindParam needs it, and stays silent since this runs every
    // frame. An unknown parameter blocks the transition.
    const Param* p = def ? FindParam(c.parameter, def->kind, false) : nullptr;
    if (!p) return false;
    switch (c.mode) {
      case AnimConditionMode::If:
        if (p->value == 0.f) return false;
        break;
      case AnimConditionMode::IfNot:
        if (p->value != 0.f) return false;
        break;
      case AnimConditionMode::Greater:
        if (!(p->value > c.threshold)) return false;
        break;
      case AnimConditionMode::Less:
        if (!(p->value < c.threshold)) return false;
        break;
      case AnimConditionMode::Equals:
        if (p->value != c.threshold) return false;
        break;
      case AnimConditionMode::NotEqual:
        if (p->value == c.threshold) return false;
        break;
    }
  }
  // All conditions must hold; a transition with none, and no exit time, is taken at the next
  // Update.
  return true;
}

void AnimatorRuntime::Update(float dt) {
  if (!controller_ || !state_) return;
  time_ += dt * state_->speed;
  const AnimTransitionDef* chosen = nullptr;
  for (int pass = 0; pass < 2 && !chosen; ++pass) {
    for (const auto& t : controller_->transitions) {
      // "Any" transitions into the current state are skipped, or a bool that stays true would
      // restart it every frame. A state's own transition may still lead back to itself.
      const bool from_here = pass == 0 ? t.from == state_->name : t.from == kAnyState && t.to != state_->name;
      if (from_here && Holds(t)) {
        chosen = &t;
        break;
      }
    }
  }
  if (!chosen) return;
  // A transition consumes the triggers it tested.
  for (const auto& c : chosen->conditions) {
    // Only triggers are cleared; bools and numbers keep their values, and triggers that the chosen
    // transition did not test stay set.
    if (Param* p = FindParam(c.parameter, AnimParamKind::Trigger, false)) p->value = 0.f;
  }
  // The new state starts at 0 and is not tested again until the next Update, so a chain of two
  // transitions takes two frames.
  Enter(controller_->FindState(chosen->to), 0.f);
}

}  // namespace kx
