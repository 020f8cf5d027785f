/*
 * Exercises a bus that hands events to subscribers at once through TriggerEvent, or later through
 * QueueEvent and ProcessQueue. A subscription is identified by object and member function, or by a
 * token for a callable, and is matched on the event's own class. The fixture's tests share one
 * bus, a list of what was heard and a log capture, and compare that list to prove order, removal
 * and changes made during a delivery. The engine tests add listeners that are destroyed with their
 * objects and a component that drains the queue as frames run.
 */
#include "game/core/event_manager.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/game_events.h"

namespace kx {
namespace {

// Records what each of its listeners heard, by label.
struct Recorder {
  // Points at the fixture's single list, so entries from several recorders appear in the true
  // order of the calls.
  std::vector<std::string>* heard;
  std::string label;
  void OnWin(const WinGameEvent&) { heard->push_back(label); }
  void OnYards(const PassingYardsGainedEvent& e) { heard->push_back(label + std::to_string(e.yardsGained)); }
  // The suffix would put "g-base" in the list if a subscription to the base class were served by
  // derived events.
  void OnAny(const GameEvent&) { heard->push_back(label + "-base"); }
};

class EventManagerTest : public ::testing::Test {
 protected:
  // Returned by value, while the bus is given the recorder's address, so the caller keeps it in a
  // named local for as long as it is subscribed.
  Recorder Make(std::string label) { return Recorder{&heard_, std::move(label)}; }
  EventManager bus_;
  std::vector<std::string> heard_;
  // Captures from the start of each test, so a test that counts lines clears it first when earlier
  // steps may have logged.
  LogCapture log_;
};

TEST_F(EventManagerTest, SubscriptionTable) {
  Recorder a = Make("a"), b = Make("b"), base = Make("g");
  bus_.AddListener(&a, &Recorder::OnWin);
  bus_.AddListener(&a, &Recorder::OnWin);  // a listener is subscribed at most once
  bus_.AddListener(&b, &Recorder::OnWin);
  bus_.AddListener(&base, &Recorder::OnAny);
  bus_.TriggerEvent(WinGameEvent());
  EXPECT_EQ(heard_, (std::vector<std::string>{"a", "b"}));  // order of subscription; no base-class delivery
  EXPECT_TRUE(bus_.HasListener(&a, &Recorder::OnWin));

  // The listener was added twice above, so this also shows that the second add did not leave a
  // spare subscription behind.
  bus_.RemoveListener(&a, &Recorder::OnWin);  // one removal ends it
  EXPECT_FALSE(bus_.HasListener(&a, &Recorder::OnWin));
  bus_.RemoveListener(&a, &Recorder::OnWin);  // removing again changes nothing
  heard_.clear();
  bus_.TriggerEvent(WinGameEvent());
  EXPECT_EQ(heard_, (std::vector<std::string>{"b"}));

  // The same object's different members are different listeners; callables get tokens.
  bus_.AddListener(&b, &Recorder::OnYards);
  // A lambda has no object and member to look it up by, so the returned token is the way to query
  // or remove it later.
  ListenerToken t = bus_.AddListener<PassingYardsGainedEvent>(
      [&](const PassingYardsGainedEvent& e) { heard_.push_back("fn" + std::to_string(e.yardsGained)); });
  heard_.clear();
  bus_.TriggerEvent(PassingYardsGainedEvent(120));
  EXPECT_EQ(heard_, (std::vector<std::string>{"b120", "fn120"}));
  EXPECT_TRUE(bus_.HasListener(t));
  bus_.RemoveListener(t);
  EXPECT_FALSE(bus_.HasListener(t));

  bus_.RemoveAll();
  EXPECT_FALSE(bus_.HasListener(&b, &Recorder::OnWin));
  // Cleared so that the count below covers just the line written by the next trigger.
  log_.Clear();
  bus_.TriggerEvent(WinGameEvent());
  ASSERT_EQ(log_.Lines().size(), 1u);
  EXPECT_EQ(log_.Lines()[0].text, "Event: KX.WinGameEvent has no listeners");
  EXPECT_EQ(log_.Lines()[0].level, LogLevel::Warning);
}

// Listeners are looked up twice: when an event is queued, where a miss refuses it and returns
// false, and again when it is delivered, where a miss only logs a warning. Subscribing after a
// refusal cannot bring the event back, because it never entered the queue.
TEST_F(EventManagerTest, QueueRefusesAClassWithoutListenersAndStaysRefused) {
  Recorder a = Make("a");
  EXPECT_FALSE(bus_.QueueEvent(WinGameEvent()));
  ASSERT_EQ(log_.Lines().size(), 1u);
  EXPECT_EQ(log_.Lines()[0].text, "EventManager: QueueEvent failed due to no listeners for event: KX.WinGameEvent");
  bus_.AddListener(&a, &Recorder::OnWin);
  bus_.ProcessQueue(0.02f);
  EXPECT_TRUE(heard_.empty());  // the refused event is gone for good

  log_.Clear();
  EXPECT_FALSE(bus_.QueueEvent(GameEventPtr()));  // null: refused without a line
  EXPECT_TRUE(log_.Lines().empty());

  // An event whose listeners left after it was queued reaches nobody, with the warning.
  EXPECT_TRUE(bus_.QueueEvent(WinGameEvent()));
  // The event is already in the queue, so removing the last listener now makes the lookup at
  // delivery time come up empty.
  bus_.RemoveListener(&a, &Recorder::OnWin);
  bus_.ProcessQueue(0.02f);
  EXPECT_TRUE(heard_.empty());
  EXPECT_TRUE(log_.Contains("Event: KX.WinGameEvent has no listeners"));
}

// The subscription has to end before the callback runs. If it ended afterwards, the trigger inside
// the callback would reach the callback again and recurse without end.
TEST_F(EventManagerTest, OnceListenerFiresAtMostOnceEvenUnderANestedTrigger) {
  int calls = 0;
  ListenerToken once = bus_.AddListenerOnce<WinGameEvent>([&](const WinGameEvent& e) {
    ++calls;
    bus_.TriggerEvent(e);  // a nested delivery of the same class must not reach it again
  });
  Recorder a = Make("a");
  bus_.AddListener(&a, &Recorder::OnWin);
  bus_.TriggerEvent(WinGameEvent());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(bus_.HasListener(once));
  // The outer trigger calls the once-listener first; its nested trigger finds only a and records
  // "a", then the outer delivery moves on to a and records the second "a".
  EXPECT_EQ(heard_, (std::vector<std::string>{"a", "a"}));  // nested, then the outer delivery
  bus_.TriggerEvent(WinGameEvent());
  EXPECT_EQ(calls, 1);

  // Member-function once-listener.
  Recorder b = Make("b");
  bus_.AddListenerOnce(&b, &Recorder::OnYards);
  bus_.TriggerEvent(PassingYardsGainedEvent(1));
  // Nobody is subscribed to this class any more, so the last entry stays "b1" instead of becoming
  // "b2".
  bus_.TriggerEvent(PassingYardsGainedEvent(2));
  EXPECT_FALSE(bus_.HasListener(&b, &Recorder::OnYards));
  EXPECT_EQ(heard_.back(), "b1");
}

// A removal during a delivery counts at once, while an addition waits for the next delivery
// although HasListener already reports it. The three triggers below check the delivery that makes
// the changes, the first one after it, and one more to show that the once-listener is spent.
TEST_F(EventManagerTest, ChangesDuringADeliveryTakeEffectInOrder) {
  Recorder late = Make("late"), added = Make("added"), once = Make("once");
  std::vector<ListenerToken> remover;
  bool first = true;
  bus_.AddListener<WinGameEvent>([&](const WinGameEvent&) {
    heard_.push_back("first");
    // Limits the changes to the first delivery. Without it the second one would subscribe the
    // once-listener again and "once" would turn up in the third list too.
    if (!first) return;
    first = false;
    bus_.RemoveListener(&late, &Recorder::OnWin);   // later in this chain: not called now
    bus_.AddListener(&added, &Recorder::OnWin);     // hears the next delivery
    bus_.AddListenerOnce(&once, &Recorder::OnWin);  // subscribed now, hears the next one once
  });
  bus_.AddListener(&late, &Recorder::OnWin);
  bus_.TriggerEvent(WinGameEvent());
  EXPECT_EQ(heard_, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(bus_.HasListener(&once, &Recorder::OnWin));

  heard_.clear();
  bus_.TriggerEvent(WinGameEvent());
  EXPECT_EQ(heard_, (std::vector<std::string>{"first", "added", "once"}));
  heard_.clear();
  bus_.TriggerEvent(WinGameEvent());
  EXPECT_EQ(heard_, (std::vector<std::string>{"first", "added"}));
}

TEST_F(EventManagerTest, PerFrameDrainWithoutTheLimitDeliversEverythingInOrder) {
  std::vector<int> got;
  bool requeued = false;
  bus_.AddListener<PassingYardsGainedEvent>([&](const PassingYardsGainedEvent& e) {
    got.push_back(e.yardsGained);
    // The flag lets just the first event queue another. Without it each delivered event, including
    // the added ones, would queue one more, and a drain without a limit would never finish.
    if (!requeued) {
      requeued = true;
      bus_.QueueEvent(PassingYardsGainedEvent(100));  // queued during the drain: same frame
    }
  });
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(bus_.QueueEvent(PassingYardsGainedEvent(i)));
  EXPECT_TRUE(got.empty());  // queued, not delivered yet
  bus_.ProcessQueue(0.02f);
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100}));
  EXPECT_EQ(bus_.QueuedCount(), 0u);
}

TEST_F(EventManagerTest, PerFrameDrainWithTheLimit) {
  int got = 0;
  bus_.AddListener<WinGameEvent>([&](const WinGameEvent&) { ++got; });
  bus_.LimitQueueProcesing = true;
  // Traced through the rule below: budget 0.05 with frames of 0.02 gives floor(2.5) + 1 = 3, and
  // 0.04 gives 2 + 1 = 3. A zero budget still delivers one event. A budget of 0.5 would allow 26,
  // but only the 10 queued events exist.
  struct Case {
    float budget;
    float frame;
    int per_frame;
  };
  // At least one per frame, at most floor(budget / frame) + 1.
  for (Case c : {Case{0.f, 0.02f, 1}, Case{0.05f, 0.02f, 3}, Case{0.04f, 0.02f, 3}, Case{0.5f, 0.02f, 10}}) {
    SCOPED_TRACE(c.budget);
    bus_.QueueProcessTime = c.budget;
    // Reset for each case because the same listener and counter serve all four; the loop further
    // down empties the queue before the next case starts.
    got = 0;
    for (int i = 0; i < 10; ++i) bus_.QueueEvent(WinGameEvent());
    bus_.ProcessQueue(c.frame);
    EXPECT_EQ(got, c.per_frame);
    int frames = 1;
    while (bus_.QueuedCount() > 0) {
      bus_.ProcessQueue(c.frame);
      ++frames;
    }
    EXPECT_EQ(got, 10);
    // Integer division rounded up: 10 events at 3 per frame need (10 + 2) / 3 = 4 frames, the last
    // one delivering a single event.
    EXPECT_EQ(frames, (10 + c.per_frame - 1) / c.per_frame);
  }
}

// The exception passes through ProcessQueue to the caller. The second listener is skipped, and the
// failing event has already left the queue, so one of the two events remains and the failed one is
// not retried.
TEST_F(EventManagerTest, AListenerExceptionEndsTheDeliveryAndTheRestWait) {
  int after = 0;
  bus_.AddListener<WinGameEvent>([](const WinGameEvent&) { throw std::runtime_error("listener fault"); });
  bus_.AddListener<WinGameEvent>([&](const WinGameEvent&) { ++after; });
  bus_.QueueEvent(WinGameEvent());
  bus_.QueueEvent(WinGameEvent());
  EXPECT_THROW(bus_.ProcessQueue(0.02f), std::runtime_error);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(bus_.QueuedCount(), 1u);
}

TEST_F(EventManagerTest, ShutdownEndsEverythingAndClearsTheInstance) {
  // The instance is a plain global pointer to a bus owned elsewhere, here by the fixture. Shutdown
  // has to clear it, or it would still point at the bus after the fixture is gone.
  EventManager::SetInstance(&bus_);
  EXPECT_EQ(EventManager::Instance(), &bus_);
  Recorder a = Make("a");
  bus_.AddListener(&a, &Recorder::OnWin);
  bus_.QueueEvent(WinGameEvent());
  bus_.Shutdown();
  EXPECT_EQ(EventManager::Instance(), nullptr);
  EXPECT_EQ(bus_.QueuedCount(), 0u);
  EXPECT_FALSE(bus_.HasListener(&a, &Recorder::OnWin));
}

TEST(GameEventsTest, FullNamesAndFields) {
  SeasonData::Stats s;
  // A value other than zero, so the check on stats.wins below fails if the event does not carry
  // the stats it was given.
  s.wins = 7;
  const std::pair<GameEventPtr, std::string_view> all[] = {
      {std::make_shared<GameOverEvent>(), "KX.GameOverEvent"},
      {std::make_shared<WinGameEvent>(), "KX.WinGameEvent"},
      {std::make_shared<TouchdownScoredEvent>(), "KX.TouchdownScoredEvent"},
      {std::make_shared<RushingTouchdownEvent>(), "KX.RushingTouchdownEvent"},
      {std::make_shared<PassingTouchdownEvent>(), "KX.PassingTouchdownEvent"},
      {std::make_shared<MadeFieldGoalEvent>(), "KX.MadeFieldGoalEvent"},
      {std::make_shared<InterceptionGainedEvent>(), "KX.InterceptionGainedEvent"},
      {std::make_shared<PassCompletedEvent>(), "KX.PassCompletedEvent"},
      {std::make_shared<FirstDownEvent>(), "KX.FirstDownEvent"},
      {std::make_shared<FourthDownConversionEvent>(), "KX.FourthDownConversionEvent"},
      {std::make_shared<PassingYardsGainedEvent>(1), "KX.PassingYardsGainedEvent"},
      {std::make_shared<RushingYardsGainedEvent>(2), "KX.RushingYardsGainedEvent"},
      {std::make_shared<PassingTouchdownsInGameEvent>(3), "KX.PassingTouchdownsInGameEvent"},
      {std::make_shared<RushingTouchdownsInGameEvent>(4), "KX.RushingTouchdownsInGameEvent"},
      {std::make_shared<NoPuntsInAGameEvent>(), "KX.NoPuntsInAGameEvent"},
      {std::make_shared<NoTurnoversInGameEvent>(), "KX.NoTurnoversInGameEvent"},
      {std::make_shared<PlayoffsMadeEvent>(), "KX.PlayoffsMadeEvent"},
      {std::make_shared<WinECChampionshipEvent>(), "KX.WinECChampionshipEvent"},
      {std::make_shared<SeasonEndedEvent>(s), "KX.SeasonEndedEvent"},
      {std::make_shared<EarnedSeasonalXPEvent>(), "KX.EarnedSeasonalXPEvent"},
      {std::make_shared<PlayerStartedTrainingEvent>(Position::QB), "KX.PlayerStartedTrainingEvent"},
      {std::make_shared<PlayerCompletedTrainingEvent>(Position::KR), "KX.PlayerCompletedTrainingEvent"},
  };
  // The name is read through a base-class pointer, so it has to come from the event's actual
  // class.
  for (const auto& [event, name] : all) EXPECT_EQ(event->FullName(), name);
  EXPECT_EQ(SeasonEndedEvent(s).stats.wins, 7);
  EXPECT_EQ(PlayerCompletedTrainingEvent(Position::KR).positionThatCompletedTraining, Position::KR);
  EXPECT_EQ(RushingTouchdownsInGameEvent(2).tdsScored, 2);
}

}  // namespace
}  // namespace kx

#include "engine/core/engine.h"

namespace kx {
namespace {

// A listener whose lifetime belongs to the engine, unlike the plain Recorder, so destroying its
// object can end the subscription.
class Counter : public Component {
 public:
  int wins = 0;
  void OnWin(const WinGameEvent&) { ++wins; }
};

TEST(EventManagerEngineTest, AListenerObjectDestroyedEarlierInTheDeliveryIsNotCalled) {
  Engine engine;
  EventManager bus;
  Counter* victim = engine.CreateObject("Victim")->AddComponent<Counter>();
  int first = 0;
  // The lambda runs again after the object is gone. A handle then yields null, where a raw pointer
  // would dangle.
  Handle<GameObject> target = victim->gameObject();
  bus.AddListener<WinGameEvent>([&](const WinGameEvent&) {
    ++first;
    if (GameObject* o = target.Get()) Destroy(o);  // deleted at the end of the frame, gone at once
  });
  bus.AddListener(victim, &Counter::OnWin);
  bus.TriggerEvent(WinGameEvent());
  EXPECT_EQ(first, 1);
  // Reading victim is still valid here because the memory is released only at the end of the
  // frame; after RunFrames below it must not be touched.
  EXPECT_EQ(victim->wins, 0);
  EXPECT_FALSE(bus.HasListener(victim, &Counter::OnWin));  // the subscription ended with it
  engine.RunFrames(1);
  bus.TriggerEvent(WinGameEvent());
  EXPECT_EQ(first, 2);
}

// Follows one component from claiming the global instance to giving it up. Events queued on its
// bus wait for a frame, and an exception from a listener is logged by the frame pass instead of
// leaving RunFrames.
TEST(EventManagerEngineTest, TheComponentDrainsInTheFramePassAndTheFirstCopyWins) {
  Engine engine;
  auto* host = engine.CreateObject("EventManager")->AddComponent<EventManagerComponent>();
  ASSERT_EQ(EventManager::Instance(), &host->bus);
  GameObject* second = engine.CreateObject("EventManager (copy)");
  second->AddComponent<EventManagerComponent>();
  EXPECT_TRUE(second->destroyed());  // a later copy removes itself
  EXPECT_EQ(EventManager::Instance(), &host->bus);

  int wins = 0;
  host->bus.AddListener<WinGameEvent>([&](const WinGameEvent&) { ++wins; });
  host->bus.AddListener<GameOverEvent>([](const GameOverEvent&) { throw std::runtime_error("boom"); });
  host->bus.QueueEvent(WinGameEvent());
  host->bus.QueueEvent(GameOverEvent());
  // Order matters: the first frame delivers the first win, then GameOverEvent throws and ends that
  // drain, so this second win is left for the next frame and brings wins to 2.
  host->bus.QueueEvent(WinGameEvent());
  EXPECT_EQ(wins, 0);
  LogCapture log;
  engine.RunFrames(1);  // the failing listener is logged; the rest waits for the next frame
  EXPECT_EQ(wins, 1);
  EXPECT_TRUE(log.Contains("KX: event listener failed: boom"));
  engine.RunFrames(1);
  EXPECT_EQ(wins, 2);

  host->bus.QueueEvent(WinGameEvent());
  // One event is still queued. Destroying the host drops it undelivered, so wins stays at 2, and
  // host must not be used after the next frame.
  Destroy(host->gameObject());
  engine.RunFrames(1);
  EXPECT_EQ(EventManager::Instance(), nullptr);
  EXPECT_EQ(wins, 2);
}

}  // namespace
}  // namespace kx
