// Each goal kind against the events that count it and those that do not, the single-game
// resets, the descriptions and the career counters.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "game/career/quest_goals.h"
#include "game/core/event_manager.h"

namespace kx {
namespace {

// A bus of its own per case, and the profile some kinds read.
struct GoalBench {
  EventManager bus;
  // Goals find their bus through the EventManager instance, so a bench has to exist before
  // Initialize is called. The destructor clears the instance, which would otherwise point to a
  // destroyed bus.
  GoalBench() { EventManager::SetInstance(&bus); }
  ~GoalBench() { EventManager::SetInstance(nullptr); }
};

// One row of the table below: how to make a goal, an event it must count and one it must ignore.
// The amount is 1 for goals that count occurrences and the event's own value for those that
// measure a match, such as 240 passing yards.
struct KindCase {
  const char* kind;
  std::function<std::unique_ptr<QuestGoal>()> make;
  std::function<void(EventManager&)> counted;  // one event that counts
  int32_t amountAfterOne;                      // with requiredAmount 1000
  std::function<void(EventManager&)> other;    // an event of another class
};

// Returns the base type, so that every goal class fits the same make field.
template <class G>
std::unique_ptr<QuestGoal> Make() {
  return std::make_unique<G>();
}
template <class E, class... A>
std::function<void(EventManager&)> Fire(A... a) {
  // The arguments are captured by value because the table keeps the function long after Fire has
  // returned. A new event is built on each call.
  return [=](EventManager& bus) { bus.TriggerEvent(E(a...)); };
}

// The ignored event is often a close relative of the counted one. TouchdownGoal, for example, must
// not react to a RushingTouchdownEvent, so a goal listens to one exact class and not to a family
// of events.
const KindCase kKinds[] = {
    {"CompletePassGoal", Make<CompletePassGoal>, Fire<PassCompletedEvent>(), 1, Fire<FirstDownEvent>()},
    {"FirstDownGoal", Make<FirstDownGoal>, Fire<FirstDownEvent>(), 1, Fire<FourthDownConversionEvent>()},
    {"FourthDownConversionGoal", Make<FourthDownConversionGoal>, Fire<FourthDownConversionEvent>(), 1, Fire<FirstDownEvent>()},
    {"InterceptionsGoal", Make<InterceptionsGoal>, Fire<InterceptionGainedEvent>(), 1, Fire<PassCompletedEvent>()},
    {"KickFieldGoalsGoal", Make<KickFieldGoalsGoal>, Fire<MadeFieldGoalEvent>(), 1, Fire<TouchdownScoredEvent>()},
    {"MakePlayoffsInSeasonGoal", Make<MakePlayoffsInSeasonGoal>, Fire<PlayoffsMadeEvent>(), 1, Fire<WinECChampionshipEvent>()},
    {"NoPuntsInAGameGoal", Make<NoPuntsInAGameGoal>, Fire<NoPuntsInAGameEvent>(), 1, Fire<NoTurnoversInGameEvent>()},
    {"NoTurnoversInGameGoal", Make<NoTurnoversInGameGoal>, Fire<NoTurnoversInGameEvent>(), 1, Fire<NoPuntsInAGameEvent>()},
    {"PassingTouchdownGoal", Make<PassingTouchdownGoal>, Fire<PassingTouchdownEvent>(), 1, Fire<RushingTouchdownEvent>()},
    {"PassingTouchdownsInGameGoal", Make<PassingTouchdownsInGameGoal>, Fire<PassingTouchdownsInGameEvent>(3), 3,
     Fire<RushingTouchdownsInGameEvent>(4)},
    {"PassingYardsInGameGoal", Make<PassingYardsInGameGoal>, Fire<PassingYardsGainedEvent>(240), 240,
     Fire<RushingYardsGainedEvent>(99)},
    {"RushingTouchdownGoal", Make<RushingTouchdownGoal>, Fire<RushingTouchdownEvent>(), 1, Fire<PassingTouchdownEvent>()},
    {"RushingTouchdownsInGameGoal", Make<RushingTouchdownsInGameGoal>, Fire<RushingTouchdownsInGameEvent>(2), 2,
     Fire<PassingTouchdownsInGameEvent>(5)},
    {"RushingYardsIngameGoal", Make<RushingYardsIngameGoal>, Fire<RushingYardsGainedEvent>(75), 75,
     Fire<PassingYardsGainedEvent>(300)},
    {"SeasonXPGoal", Make<SeasonXPGoal>, Fire<EarnedSeasonalXPEvent>(), 0, Fire<WinGameEvent>()},  // no profile: unchanged
    {"TouchdownGoal", Make<TouchdownGoal>, Fire<TouchdownScoredEvent>(), 1, Fire<RushingTouchdownEvent>()},
    {"WinGameGoal", Make<WinGameGoal>, Fire<WinGameEvent>(), 1, Fire<GameOverEvent>()},
    {"WinECChampionshipGoal", Make<WinECChampionshipGoal>, Fire<WinECChampionshipEvent>(), 1, Fire<PlayoffsMadeEvent>()},
};

// A requirement of 1000 lies above every amount in the table, the largest being 240, so no goal
// completes here. The foreign event goes first, while the amount is still 0, where a wrong count
// shows at once.
TEST(QuestGoals, EachKindCountsItsEventAndNoOther) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.kind);
    GoalBench b;
    std::unique_ptr<QuestGoal> g = c.make();
    g->requiredAmount = 1000;
    g->Initialize();
    // With two subscriptions a counting goal would stand at 2 after a single event.
    g->Initialize();  // subscribed once however often it starts
    c.other(b.bus);
    EXPECT_EQ(g->CurrentAmount, 0);
    c.counted(b.bus);
    EXPECT_EQ(g->CurrentAmount, c.amountAfterOne);
    EXPECT_FALSE(g->completed);
  }
}

// Four wins against a requirement of 3: the third completes the goal and runs the callback, and
// the fourth raises the amount to 4 without running it again.
TEST(QuestGoals, ACountingGoalCompletesOnceAndKeepsCounting) {
  GoalBench b;
  WinGameGoal g;
  g.requiredAmount = 3;
  g.Initialize();
  int calls = 0;
  g.GoalCompleted.push_back([&] { ++calls; });
  for (int i = 0; i < 4; ++i) b.bus.TriggerEvent(WinGameEvent());
  EXPECT_TRUE(g.completed);
  EXPECT_EQ(g.CurrentAmount, 4);
  EXPECT_EQ(calls, 1);
}

// The single-game kinds measure one match: GameOverEvent returns an open goal to 0 but leaves
// a completed one at its amount (so a saved quest keeps the completed goal).
TEST(QuestGoals, SingleGameGoalsResetAtGameOverUntilCompleted) {
  // The event classes differ, so each row brings a function that sends one match's value to the
  // bus.
  struct Case {
    const char* name;
    std::unique_ptr<QuestGoal> goal;
    std::function<void(EventManager&, int32_t)> match;
  };
  Case cases[] = {
      {"passing yards", Make<PassingYardsInGameGoal>(),
       [](EventManager& bus, int32_t v) { bus.TriggerEvent(PassingYardsGainedEvent(v)); }},
      {"rushing yards", Make<RushingYardsIngameGoal>(),
       [](EventManager& bus, int32_t v) { bus.TriggerEvent(RushingYardsGainedEvent(v)); }},
      {"passing tds", Make<PassingTouchdownsInGameGoal>(),
       [](EventManager& bus, int32_t v) { bus.TriggerEvent(PassingTouchdownsInGameEvent(v)); }},
      {"rushing tds", Make<RushingTouchdownsInGameGoal>(),
       [](EventManager& bus, int32_t v) { bus.TriggerEvent(RushingTouchdownsInGameEvent(v)); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    GoalBench b;
    QuestGoal& g = *c.goal;
    // 200 lies between the two matches played below. The amount goes from 160 back to 0 at the end
    // of the first match, then to 240, which completes the goal, and stays there through the
    // second game over.
    g.requiredAmount = 200;
    g.Initialize();
    c.match(b.bus, 160);  // a match short of the requirement holds its total ...
    EXPECT_EQ(g.CurrentAmount, 160);
    b.bus.TriggerEvent(GameOverEvent());  // ... until the game is over
    EXPECT_EQ(g.CurrentAmount, 0);
    EXPECT_FALSE(g.completed);
    c.match(b.bus, 240);
    EXPECT_TRUE(g.completed);
    b.bus.TriggerEvent(GameOverEvent());
    EXPECT_EQ(g.CurrentAmount, 240) << "a completed single-game goal keeps its amount";
  }
}

// The event carries the total so far in the match. Two events of 1 leave the amount at 1; adding
// them would give 2 and complete the goal too early. The total of 3 then passes the requirement of
// 2.
TEST(QuestGoals, TouchdownsInAGameTakeTheMatchTotal) {
  GoalBench b;
  PassingTouchdownsInGameGoal g;
  g.requiredAmount = 2;
  g.Initialize();
  b.bus.TriggerEvent(PassingTouchdownsInGameEvent(1));
  EXPECT_FALSE(g.completed);
  b.bus.TriggerEvent(PassingTouchdownsInGameEvent(1));
  EXPECT_EQ(g.CurrentAmount, 1) << "the total is taken, not added";
  b.bus.TriggerEvent(PassingTouchdownsInGameEvent(3));
  EXPECT_TRUE(g.completed);
}

// All goals get the same requirement of 5, which must appear in the first four texts. The last
// three describe something done once, so the number must not show up there.
TEST(QuestGoals, DescriptionsShowTheRequiredAmountExceptTheFixedThree) {
  struct Case {
    std::unique_ptr<QuestGoal> goal;
    const char* text;
  } cases[] = {
      {Make<KickFieldGoalsGoal>(), "Kick 5 field goals."},
      {Make<PassingYardsInGameGoal>(), "Earn 5 passing yards in a single game."},
      {Make<FourthDownConversionGoal>(), "Earn the line-to-gain on 4th down 5 times."},
      {Make<SeasonXPGoal>(), "Earn 5 experience from seasonal challenges."},
      {Make<NoPuntsInAGameGoal>(), "Finish a game without punting."},
      {Make<NoTurnoversInGameGoal>(), "Complete a game with no turnovers."},
      {Make<WinECChampionshipGoal>(), "Win the Ember Cup Championship in Season Mode."},
  };
  for (Case& c : cases) {
    c.goal->requiredAmount = 5;
    EXPECT_EQ(c.goal->GetDescription(), c.text);
  }
}

// Loading an amount is enough to complete a goal, without any event. With a requirement of 5, a
// restored 4 stays open, while 5 and 9 are complete, so the comparison includes the requirement
// itself.
TEST(QuestGoals, RestoredAmountsCompleteAtTheRequirement) {
  struct Case {
    int32_t restored;
    bool complete;
  } cases[] = {{4, false}, {5, true}, {9, true}};
  for (const Case& c : cases) {
    GoalBench b;
    TouchdownGoal g;
    g.requiredAmount = 5;
    g.Initialize();
    g.LoadProgressNew(c.restored);
    EXPECT_EQ(g.completed, c.complete) << c.restored;
  }
}

}  // namespace
}  // namespace kx
