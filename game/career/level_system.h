#pragma once
// Experience curve: the experience at which each level starts, and the level of a total.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kx {

/// Authored constants of the experience curve (asset type "LevelSystemSettings").
struct LevelCurveSettings {
  int32_t MAX_LEVEL = 999;             ///< top level; must be reachable in 32 bits
  float additionMultiplier = 300.0f;   ///< scale of each term
  float powerMultiplier = 2.0f;        ///< base of the power
  float divisionMultiplier = 7.0f;     ///< levels per doubling of a term
  int32_t secondPassDivider = 5;       ///< divides the running sum; positive
};

/// Checks that the curve is usable: a positive divider and a top level whose start
/// experience is a positive 32-bit value. Returns the problem, or nothing when sound.
std::optional<std::string> ValidateLevelCurve(const LevelCurveSettings& s);

/// Long-lived level curve. The profile stores experience only; levels are derived here.
class LevelSystem {
 public:
  static LevelSystem* instance;  ///< the live curve (first one to wake)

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
  ~LevelSystem();
  LevelSystem(const LevelSystem&) = delete;
  LevelSystem& operator=(const LevelSystem&) = delete;

  /// Copies authored constants into this component (before Awake).
  void Apply(const LevelCurveSettings& s);
  /// Registers as `instance` unless one is live (returns false: the caller removes this
  /// copy); in both cases computes MAX_EXP.
  bool Awake();

  /// Experience at which `level` starts; 0 below level 1 and above MAX_LEVEL.
  int32_t GetXPforLevel(int32_t level) const;
  /// Highest level whose start experience is at most `exp` (0 for negative totals).
  int32_t GetLevelForXP(int32_t exp) const;
  /// Stores the starting state and the two callbacks.
  void Init(int32_t level, int32_t currentExp, std::function<void()> onLevUp,
            std::function<void()> onGainExp);
  /// Adds experience to the stored total; true when it reached a new level.
  bool AddExp(int32_t amount);

  /// The 64-bit running sum of the curve's first `count` terms (saturates far above the
  /// 32-bit range so absurd levels never overflow).
  int64_t TermSum(int64_t count) const;

 private:
  int64_t Term(int64_t i) const;
};

}  // namespace kx
