#pragma once
// Every game event the quests, the profile and the menus count. Each class carries only the
// fields listed and is not changed after it is made.
#include <cstdint>
#include <utility>

#include "game/core/enums.h"
#include "game/core/game_event.h"
#include "game/core/season_data.h"

namespace kx {

#define KX_PLAIN_EVENT(Class)      \
  class Class : public GameEvent { \
    KX_GAME_EVENT_NAME(Class)      \
  };

KX_PLAIN_EVENT(GameOverEvent)
KX_PLAIN_EVENT(WinGameEvent)
KX_PLAIN_EVENT(TouchdownScoredEvent)
KX_PLAIN_EVENT(RushingTouchdownEvent)
KX_PLAIN_EVENT(PassingTouchdownEvent)
KX_PLAIN_EVENT(MadeFieldGoalEvent)
KX_PLAIN_EVENT(InterceptionGainedEvent)
KX_PLAIN_EVENT(PassCompletedEvent)
KX_PLAIN_EVENT(FirstDownEvent)
KX_PLAIN_EVENT(FourthDownConversionEvent)
KX_PLAIN_EVENT(NoPuntsInAGameEvent)
KX_PLAIN_EVENT(NoTurnoversInGameEvent)
KX_PLAIN_EVENT(PlayoffsMadeEvent)
KX_PLAIN_EVENT(WinECChampionshipEvent)
KX_PLAIN_EVENT(EarnedSeasonalXPEvent)
#undef KX_PLAIN_EVENT

/// The user's team's passing yards of the match.
class PassingYardsGainedEvent : public GameEvent {
  KX_GAME_EVENT_NAME(PassingYardsGainedEvent)
  explicit PassingYardsGainedEvent(int32_t yards) : yardsGained(yards) {}
  int32_t yardsGained;
};

/// Rushing yards of the match.
class RushingYardsGainedEvent : public GameEvent {
  KX_GAME_EVENT_NAME(RushingYardsGainedEvent)
  explicit RushingYardsGainedEvent(int32_t yards) : yardsGained(yards) {}
  int32_t yardsGained;
};

/// Passing touchdowns of the match.
class PassingTouchdownsInGameEvent : public GameEvent {
  KX_GAME_EVENT_NAME(PassingTouchdownsInGameEvent)
  explicit PassingTouchdownsInGameEvent(int32_t tds) : tdsScored(tds) {}
  int32_t tdsScored;
};

/// Rushing touchdowns of the match.
class RushingTouchdownsInGameEvent : public GameEvent {
  KX_GAME_EVENT_NAME(RushingTouchdownsInGameEvent)
  explicit RushingTouchdownsInGameEvent(int32_t tds) : tdsScored(tds) {}
  int32_t tdsScored;
};

/// A copy of the ended season's statistics.
class SeasonEndedEvent : public GameEvent {
  KX_GAME_EVENT_NAME(SeasonEndedEvent)
  explicit SeasonEndedEvent(SeasonData::Stats s) : stats(std::move(s)) {}
  SeasonData::Stats stats;
};

/// The position whose training started.
class PlayerStartedTrainingEvent : public GameEvent {
  KX_GAME_EVENT_NAME(PlayerStartedTrainingEvent)
  explicit PlayerStartedTrainingEvent(Position p) : positionThatCompletedTraining(p) {}
  Position positionThatCompletedTraining;
};

/// The position whose training ended.
class PlayerCompletedTrainingEvent : public GameEvent {
  KX_GAME_EVENT_NAME(PlayerCompletedTrainingEvent)
  explicit PlayerCompletedTrainingEvent(Position p) : positionThatCompletedTraining(p) {}
  Position positionThatCompletedTraining;
};

}  // namespace kx
