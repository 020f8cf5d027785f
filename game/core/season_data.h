#pragma once
// The running season's record, saved with the profile (save key `sD`).
#include <cstdint>

namespace kx {

struct SeasonData {
  /// One season's record; a default-made one is all zero (the save record's new value).
  struct Stats {
    bool isOver = false;
    bool madePlayoffs = false;
    int32_t currentWeek = 0;
    int32_t wins = 0;
    int32_t losses = 0;
    int32_t pointsFor = 0;
    int32_t pointsAllowed = 0;
    int32_t rushingAttempts = 0;
    int32_t rushingYards = 0;
    int32_t passingAttempts = 0;
    int32_t passesCompleted = 0;
    int32_t passingYards = 0;
    int32_t interceptions = 0;
    int32_t extraAttempted = 0;
    int32_t extraPointsMade = 0;
    int32_t fieldGoalsAttempted = 0;
    int32_t fieldGoalsMade = 0;
    int32_t longFG = 0;
    int32_t punts = 0;
    int32_t puntYds = 0;

    bool operator==(const Stats&) const = default;
  };

  /// A fresh season: not over, no playoffs, week 1, every counter 0.
  Stats stats = [] {
    Stats s;
    s.currentWeek = 1;
    return s;
  }();
};

}  // namespace kx
