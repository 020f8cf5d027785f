/*
 * Converts between experience and levels along a configurable curve, and tracks one player's
 * progress on it. Term gives the cost of a step, TermSum adds the steps up, and both lookups
 * divide that sum by secondPassDivider, so they must stay in agreement. Awake computes MAX_EXP,
 * which the lookups and AddExp use as their upper bound, so it has to be computed again after the
 * curve changes.
 */
#include "game/career/level_system.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace kx {
namespace {
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
// Far above anything a 32-bit result can come from, far below the 64-bit limit.
constexpr int64_t kSumCeiling = int64_t{1} << 60;
}  // namespace

std::optional<std::string> ValidateLevelCurve(const LevelCurveSettings& s) {
  if (s.secondPassDivider <= 0) return fmt::format("secondPassDivider must be positive, got {}", s.secondPassDivider);
  if (s.MAX_LEVEL < 1) return fmt::format("MAX_LEVEL must be at least 1, got {}", s.MAX_LEVEL);
  if (!std::isfinite(s.additionMultiplier) || !std::isfinite(s.powerMultiplier) ||
      !std::isfinite(s.divisionMultiplier) || s.divisionMultiplier == 0.0f)
    return std::string("curve multipliers must be finite and divisionMultiplier non-zero");
  // The divisors are checked above because the probe divides by them. The top level's experience
  // must be positive, as a MAX_EXP of 0 switches off the cap in GetXPforLevel.
  LevelSystem probe(s);
  int64_t top = probe.TermSum(s.MAX_LEVEL) / s.secondPassDivider;
  if (top <= 0 || top > kInt32Max)
    return fmt::format("MAX_LEVEL {} starts at experience {} which is outside the 32-bit range", s.MAX_LEVEL, top);
  return std::nullopt;
}

void LevelSystem::Awake() {
  SessionLinks::Get().levels = this;
  ComputeMaxExp();
}

void LevelSystem::OnDestroy() {
  if (SessionLinks::Get().levels == this) SessionLinks::Get().levels = nullptr;
}

void LevelSystem::Apply(const LevelCurveSettings& s) {
  MAX_LEVEL = s.MAX_LEVEL;
  additionMultiplier = s.additionMultiplier;
  powerMultiplier = s.powerMultiplier;
  divisionMultiplier = s.divisionMultiplier;
  secondPassDivider = s.secondPassDivider;
}

void LevelSystem::ComputeMaxExp() {
  // GetXPforLevel caps its result at a non-zero MAX_EXP, so an old value left here could hold down
  // the new maximum.
  MAX_EXP = 0;
  MAX_EXP = GetXPforLevel(MAX_LEVEL);
}

int64_t LevelSystem::Term(int64_t i) const {
  // The quotient is single precision on purpose: the authored table depends on it.
  float quotient = static_cast<float>(i) / divisionMultiplier;
  double value = static_cast<double>(i) + static_cast<double>(additionMultiplier) *
                                              std::pow(static_cast<double>(powerMultiplier), static_cast<double>(quotient));
  value = std::floor(value);
  // Written as a negated comparison so that NaN is caught along with huge values; converting
  // either to int64_t would be undefined.
  if (!(value < static_cast<double>(kSumCeiling))) return kSumCeiling;
  if (value < -static_cast<double>(kSumCeiling)) return -kSumCeiling;
  return static_cast<int64_t>(value);
}

int64_t LevelSystem::TermSum(int64_t count) const {
  int64_t sum = 0;
  for (int64_t i = 0; i < count; ++i) {
    sum += Term(i);
    // Each term is at most 2^60 in size and the sum is cut off there too, so one more addition
    // cannot overflow 64 bits.
    if (sum >= kSumCeiling) return kSumCeiling;
    if (sum <= -kSumCeiling) return -kSumCeiling;
  }
  return sum;
}

int32_t LevelSystem::GetXPforLevel(int32_t level) const {
  if (level > MAX_LEVEL) return 0;
  int64_t candidate = level < 1 ? 0 : TermSum(level) / secondPassDivider;
  if (candidate > MAX_EXP && MAX_EXP != 0) return MAX_EXP;
  if (candidate < 0) return MAX_EXP;
  return static_cast<int32_t>(std::min(candidate, kInt32Max));
}

int32_t LevelSystem::GetLevelForXP(int32_t exp) const {
  if (exp > MAX_EXP) return MAX_LEVEL;
  int64_t sum = 0;
  for (int32_t i = 0; i <= MAX_LEVEL; ++i) {
    sum += Term(i);
    // Finds the first step whose running total passes exp. If the terms are 10, 11 and 12 with a
    // divider of 1, the totals are 10, 21 and 33, so 25 experience gives level 2.
    if (sum / secondPassDivider > exp) return i;
  }
  return exp > MAX_LEVEL ? MAX_LEVEL : 0;
}

void LevelSystem::Init(int32_t level, int32_t currentExp, std::function<void()> onLevUp, std::function<void()> onGainExp) {
  currentLevel = level;
  experience = currentExp;
  OnLevelUp = std::move(onLevUp);
  OnGainExp = std::move(onGainExp);
}

bool LevelSystem::AddExp(int32_t amount) {
  // Adding in 64 bits lets a total outside the 32-bit range be detected and refused, leaving
  // experience unchanged unless it already exceeded MAX_EXP.
  int64_t total = int64_t{experience} + amount;
  if (total < 0 || total > kInt32Max || experience > MAX_EXP) {
    if (experience > MAX_EXP) experience = MAX_EXP;
    return false;
  }
  int32_t old = GetLevelForXP(experience);
  experience = static_cast<int32_t>(total);
  if (OnGainExp) OnGainExp();
  int32_t now = GetLevelForXP(experience);
  // OnLevelUp fires once even if several levels are gained together, and not at all while the
  // level reached is no higher than currentLevel.
  if (now > old && now > currentLevel) {
    currentLevel = now;
    if (OnLevelUp) OnLevelUp();
    return true;
  }
  return false;
}

}  // namespace kx
