#pragma once
// Experience curve: the experience at which each level starts, and the level of a total.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/singleton.h"
#include "game/core/session_links.h"

namespace kx {

/// Authored constants of the experience curve (asset type "LevelSystemSettings").
struct LevelCurveSettings {
  int32_t MAX_LEVEL = 999;            ///< top level; must be reachable in 32 bits
  float additionMultiplier = 300.0f;  ///< scale of each term
  float powerMultiplier = 2.0f;       ///< base of the power
  float divisionMultiplier = 7.0f;    ///< levels per doubling of a term
  int32_t secondPassDivider = 5;      ///< divides the running sum; positive
};

/// Checks that the curve is usable: a positive divider and a top level whose start
/// experience is a positive 32-bit value. Returns the problem, or nothing when sound.
std::optional<std::string> ValidateLevelCurve(const LevelCurveSettings& s);

/// Long-lived level curve (first copy to wake stays). The profile stores experience only;
/// levels are derived here.
class LevelSystem : public Singleton<LevelSystem, SingletonPolicy::KeepFirst>, public LevelLink {
 public:
  int32_t experience = 0;    ///< total handed over by Init and changed by AddExp
  int32_t currentLevel = 0;  ///< level handed over by Init and raised by AddExp
  std::function<void()> OnLevelUp;
  std::function<void()> OnGainExp;
  int32_t MAX_EXP = 0;  ///< start experience of MAX_LEVEL; 0 until woken
  int32_t MAX_LEVEL = 999;
  float additionMultiplier = 300.0f;
  float powerMultiplier = 2.0f;
  float divisionMultiplier = 7.0f;
  int32_t secondPassDivider = 5;

  LevelSystem() = default;
  explicit LevelSystem(const LevelCurveSettings& s) { Apply(s); }

  /// Copies authored constants into this component (before it wakes).
  void Apply(const LevelCurveSettings& s);
  /// MAX_EXP = start experience of MAX_LEVEL (computed uncapped). Done when it wakes.
  void ComputeMaxExp();

  /// Experience at which `level` starts; 0 below level 1 and above MAX_LEVEL.
  int32_t GetXPforLevel(int32_t level) const override;
  /// Highest level whose start experience is at most `exp` (0 for negative totals).
  int32_t GetLevelForXP(int32_t exp) const override;
  /// Stores the starting state and the two callbacks.
  void Init(int32_t level, int32_t currentExp, std::function<void()> onLevUp, std::function<void()> onGainExp) override;
  int32_t MaxLevel() const override { return MAX_LEVEL; }
  /// Adds experience to the stored total; true when it reached a new level.
  bool AddExp(int32_t amount);

  /// The 64-bit running sum of the curve's first `count` terms (saturates far above the
  /// 32-bit range so absurd levels never overflow).
  int64_t TermSum(int64_t count) const;

 protected:
  /// Becomes the session's level link and computes MAX_EXP.
  void Awake() override;
  void OnDestroy() override;

 private:
  int64_t Term(int64_t i) const;
};

}  // namespace kx
