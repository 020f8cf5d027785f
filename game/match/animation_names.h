#pragma once
// The animation states and animator parameters the match uses, for the content check of the
// players' animator (an authored AnimatorController).
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_database.h"

namespace kx {

/// The animator controller every drawn player runs.
inline constexpr std::string_view kPlayerAnimatorName = "Player Animator";

struct AnimationNamesUsed {
  std::set<std::string> states, bools, floats;
};

/// What the match's code plays and sets, plus every authored `PlayAnimation` name and
/// `SetAnimTrigger` bool of the loaded states.
AnimationNamesUsed CollectAnimationNames(const AssetDatabase& db);

/// One message per state or parameter of CollectAnimationNames that the "Player Animator"
/// lacks (or has with another kind); one message when there is no such controller.
std::vector<std::string> CheckPlayerAnimator(const AssetDatabase& db);

}  // namespace kx
