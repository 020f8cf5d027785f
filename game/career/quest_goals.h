#pragma once
// The eighteen goal kinds: each counts one event class of the game-event bus. Handlers stay
// subscribed for the whole run (a goal keeps counting after it completes; only its completion
// listeners are gone). The four single-game kinds measure one match and return to 0 at
// GameOverEvent unless they have already completed.
#include <optional>
#include <string>

#include "game/career/quest.h"
#include "game/core/event_manager.h"
#include "game/core/game_events.h"

namespace kx {

/// A goal counting events of class E.
template <class E>
class EventGoal : public QuestGoal {
 public:
  void Initialize() override {
    QuestGoal::Initialize();
    if (EventManager* bus = EventManager::Instance()) bus->AddListener<E>(this, &EventGoal::OnEvent);
  }
  void OnEvent(const E& e) {
    Count(e);
    CheckAmount();
  }

 protected:
  virtual void Count(const E&) { ++CurrentAmount; }
};

/// A goal counting one match: the amount returns to 0 at GameOverEvent until it completes.
template <class E>
class SingleGameGoal : public EventGoal<E> {
 public:
  void Initialize() override {
    EventGoal<E>::Initialize();
    if (EventManager* bus = EventManager::Instance())
      bus->AddListener<GameOverEvent>(this, &SingleGameGoal::OnGameOver);
  }
  void OnGameOver(const GameOverEvent&) {
    if (!this->completed) this->CurrentAmount = 0;
  }
};

#define KX_GOAL_TEXT(text) \
  std::string GetDescription() const override { return FormatGoalText(text, requiredAmount); }

/// `text` with "{0}" replaced by `amount` in decimal.
std::string FormatGoalText(std::string text, int32_t amount);

/// Career counters the Achievement kinds can start from.
template <class E, class Base = EventGoal<E>>
class CareerGoal : public Base {
 public:
  void LoadPlayerProgress(QuestType questType, const PlayerProfile& profile) override {
    if (questType == QuestType::Achievement) this->CurrentAmount = Counter(profile);
  }

 protected:
  virtual int32_t Counter(const PlayerProfile& profile) const = 0;
};

class CompletePassGoal : public EventGoal<PassCompletedEvent> {
 public:
  KX_GOAL_TEXT("Complete a pass {0} times.")
};
class FirstDownGoal : public EventGoal<FirstDownEvent> {
 public:
  KX_GOAL_TEXT("Earn First Downs {0} times.")
};
class FourthDownConversionGoal : public EventGoal<FourthDownConversionEvent> {
 public:
  KX_GOAL_TEXT("Earn the line-to-gain on 4th down {0} times.")
};
class InterceptionsGoal : public CareerGoal<InterceptionGainedEvent> {
 public:
  KX_GOAL_TEXT("Intercept an opponents pass {0} times.")
 protected:
  int32_t Counter(const PlayerProfile& p) const override;
};
class KickFieldGoalsGoal : public CareerGoal<MadeFieldGoalEvent> {
 public:
  KX_GOAL_TEXT("Kick {0} field goals.")
 protected:
  int32_t Counter(const PlayerProfile& p) const override;
};
class MakePlayoffsInSeasonGoal : public EventGoal<PlayoffsMadeEvent> {
 public:
  KX_GOAL_TEXT("Make the playoffs in season mode {0} times.")
};
class NoPuntsInAGameGoal : public EventGoal<NoPuntsInAGameEvent> {
 public:
  std::string GetDescription() const override { return "Finish a game without punting."; }
};
class NoTurnoversInGameGoal : public EventGoal<NoTurnoversInGameEvent> {
 public:
  std::string GetDescription() const override { return "Complete a game with no turnovers."; }
};
class PassingTouchdownGoal : public EventGoal<PassingTouchdownEvent> {
 public:
  KX_GOAL_TEXT("Earn a passing touchdown {0} times.")
};
class PassingTouchdownsInGameGoal : public SingleGameGoal<PassingTouchdownsInGameEvent> {
 public:
  KX_GOAL_TEXT("Earn {0} passing touchdowns in a single game.")
 protected:
  void Count(const PassingTouchdownsInGameEvent& e) override { CurrentAmount = e.tdsScored; }
};
class PassingYardsInGameGoal : public SingleGameGoal<PassingYardsGainedEvent> {
 public:
  KX_GOAL_TEXT("Earn {0} passing yards in a single game.")
 protected:
  void Count(const PassingYardsGainedEvent& e) override;
};
class RushingTouchdownGoal : public EventGoal<RushingTouchdownEvent> {
 public:
  KX_GOAL_TEXT("Earn a rushing touchdown {0} times.")
};
class RushingTouchdownsInGameGoal : public SingleGameGoal<RushingTouchdownsInGameEvent> {
 public:
  KX_GOAL_TEXT("Earn {0} rushing touchdowns in a single game.")
 protected:
  void Count(const RushingTouchdownsInGameEvent& e) override { CurrentAmount = e.tdsScored; }
};
class RushingYardsIngameGoal : public SingleGameGoal<RushingYardsGainedEvent> {
 public:
  KX_GOAL_TEXT("Earn {0} rushing yards in a single game.")
 protected:
  void Count(const RushingYardsGainedEvent& e) override;
};
/// The goal of the monthly reward tiers: copies the season-pass experience.
class SeasonXPGoal : public CareerGoal<EarnedSeasonalXPEvent> {
 public:
  KX_GOAL_TEXT("Earn {0} experience from seasonal challenges.")
 protected:
  void Count(const EarnedSeasonalXPEvent&) override;
  int32_t Counter(const PlayerProfile& p) const override;
};
class TouchdownGoal : public CareerGoal<TouchdownScoredEvent> {
 public:
  KX_GOAL_TEXT("Score {0} touchdowns.")
 protected:
  int32_t Counter(const PlayerProfile& p) const override;
};
class WinGameGoal : public CareerGoal<WinGameEvent> {
 public:
  KX_GOAL_TEXT("Win {0} games.")
 protected:
  int32_t Counter(const PlayerProfile& p) const override;
};
class WinECChampionshipGoal : public CareerGoal<WinECChampionshipEvent> {
 public:
  std::string GetDescription() const override { return "Win the Ember Cup Championship in Season Mode."; }

 protected:
  int32_t Counter(const PlayerProfile& p) const override;
};

#undef KX_GOAL_TEXT

}  // namespace kx
