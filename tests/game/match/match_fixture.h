/*
 * Builds a small match around a real engine: the services the players call are replaced by
 * recorders and scripted sources, while movement and contacts run through the real physics.
 * MatchFixture gathers the fakes in one context, AddPlayer creates players bound to it, and
 * Frame() drives them. The fakes keep what they were told in public fields that tests read
 * afterwards. PlayerStatesFixture adds states made of the real actions, so a test can follow a
 * player from one state to the next. States have to be set before a player is added, since
 * AddPlayer copies the pointers.
 */
#pragma once
// Fakes and a small frame driver for the players' tests.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/match/engine_services.h"
#include "game/match/actions.h"
#include "game/match/network_player.h"
#include "game/match/player_state_database.h"
#include "game/match/referee.h"
#include "game/match/services.h"
#include "game/match/state_manager.h"

namespace kx::test {

// The maps keep only the last value set for a name, while played keeps the whole history in order.
// std::less<> allows a lookup by string_view without building a string.
class RecordingAnimator : public PlayerAnimator {
 public:
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, bool, std::less<>> bools;
  std::vector<std::string> played;
  void SetFloat(std::string_view n, float v) override { floats[std::string(n)] = v; }
  void SetBool(std::string_view n, bool v) override { bools[std::string(n)] = v; }
  void Play(std::string_view s) override { played.emplace_back(s); }
  bool Played(std::string_view s) const {
    for (const auto& p : played)
      if (p == s) return true;
    return false;
  }
};

class RecordingAudio : public PlayerAudio {
 public:
  std::vector<std::string> clips;
  void PlayOneShot(std::string_view c) override { clips.emplace_back(c); }
};

class FakeMatchAudio : public MatchAudio {
 public:
  // Public and changeable, so a test can empty a list to check that nothing is played.
  std::vector<std::string> engage{"engage1", "engage2"}, thrown{"thrown1"};
  std::vector<std::unique_ptr<RecordingAudio>> sources;
  const std::vector<std::string>& EngageClips() const override { return engage; }
  const std::vector<std::string>& ThrownPlayerClips() const override { return thrown; }
  std::string DiveClip() const override { return "dive"; }
  std::string SpeedBoostClip() const override { return "boost"; }
  std::string TrainClip() const override { return "train"; }
  // The fixture keeps the source and the player gets a plain pointer. Because each one is
  // allocated separately, that pointer stays valid when the vector grows.
  PlayerAudio* CreateSource(StateManager&) override {
    sources.push_back(std::make_unique<RecordingAudio>());
    return sources.back().get();
  }
};

class FakeInput : public MatchInput {
 public:
  // Presses last for one frame, because MatchFixture::Frame() clears them after running it. Axes
  // and the stick keep their values until a test changes them.
  std::set<std::string, std::less<>> virtualDown, engineDown;
  std::map<std::string, float, std::less<>> axes;
  Vec2 stick;
  bool VirtualButtonDown(std::string_view n) const override { return virtualDown.count(n) > 0; }
  bool ButtonDown(std::string_view n) const override { return engineDown.count(n) > 0; }
  float Axis(std::string_view n) const override {
    auto it = axes.find(n);
    return it == axes.end() ? 0.f : it->second;
  }
  Vec2 Stick() const override { return stick; }
  void ClearPresses() {
    virtualDown.clear();
    engineDown.clear();
  }
};

/// Draws scripted values first, then from a seeded generator.
class ScriptedRandom : public RandomSource {
 public:
  std::deque<int> ints;
  std::deque<float> floats;
  std::deque<Vec2> points;
  // The fixed seed makes unscripted draws the same in every run.
  std::mt19937 gen{1234};
  int intCalls = 0;
  int Int(int a, int b) override {
    ++intCalls;
    // An empty range gives its lower bound and uses up no scripted number, though the call is
    // still counted.
    if (b <= a) return a;
    if (!ints.empty()) {
      int v = ints.front();
      ints.pop_front();
      // A scripted number outside [a, b) fails the test here, where the cause is visible, and not
      // later as an odd game result.
      EXPECT_TRUE(v >= a && v < b) << "scripted " << v << " outside [" << a << "," << b << ")";
      return v;
    }
    // The distribution includes both of its ends, hence b - 1 to keep b itself out.
    return std::uniform_int_distribution<int>(a, b - 1)(gen);
  }
  float Float(float a, float b) override {
    if (!floats.empty()) {
      float v = floats.front();
      floats.pop_front();
      return v;
    }
    return std::uniform_real_distribution<float>(a, b)(gen);
  }
  Vec2 InsideUnitCircle() override {
    if (!points.empty()) {
      Vec2 v = points.front();
      points.pop_front();
      return v;
    }
    std::uniform_real_distribution<float> u(-1, 1);
    // Draws from the square around the circle and discards points outside it, which spreads the
    // rest evenly: (0.9, 0.9) has length 1.27 and is drawn again.
    for (;;) {
      Vec2 p{u(gen), u(gen)};
      if (p.Length() <= 1) return p;
    }
  }
};

struct Tackle {
  StateManager* carrier;
  StateManager* tackler;
};

/// The referee as a recorder. Carrier changes, tackles and touchdowns behave as the real
/// one's visible effects (carrier flags, end of play).
class RecordingReferee : public Referee {
 public:
  int hikes = 0;
  std::vector<StateManager*> carriers;
  std::vector<Tackle> tackles;
  std::vector<StateManager*> touchdowns;
  std::vector<float> kickOutOfBounds;
  std::vector<const Team*> xps, fieldGoals;
  int clockStops = 0, endGames = 0;
  std::vector<StateManager*> paletteHome, paletteAway;
  const Play* offensePlay = nullptr;
  const Play* defensePlay = nullptr;
  bool parkOnPlayEnd = true;

  std::function<void()> onHike;
  void HikeBall() override {
    ++hikes;
    if (onHike) onHike();
  }
  void SetCurrentBallCarrier(StateManager* p) override {
    carriers.push_back(p);
    // The old carrier's flag goes down before the new one's goes up, so two players are never
    // flagged at once. Naming the same player again does not lower his flag first, and null only
    // takes the ball away.
    if (currentBallCarrier && currentBallCarrier != p) currentBallCarrier->SetIsBallCarrier(false);
    currentBallCarrier = p;
    if (p) p->SetIsBallCarrier(true);
  }
  void BallCarrierTackled(StateManager* c, StateManager* t) override {
    // Recorded before the play ends, and even when it has already ended, so repeated tackles can
    // be counted.
    tackles.push_back({c, t});
    EndPlay();
  }
  const Play* GetPlay(SideOfBall side) override {
    return side == SideOfBall::Offense ? offensePlay : side == SideOfBall::Defense ? defensePlay : nullptr;
  }
  void EndGame() override { ++endGames; }
  void ScoreTouchdown(StateManager* p) override {
    touchdowns.push_back(p);
    EndPlay();
  }
  void StopGameClock() override { ++clockStops; }
  void KickOutOfBounds(float x) override { kickOutOfBounds.push_back(x); }
  void ScoreXP(const Team* t) override { xps.push_back(t); }
  void ScoreFieldGoal(const Team* t) override { fieldGoals.push_back(t); }
  void RegisterWithPalette(HomeAway s, StateManager& p) override {
    (s == HomeAway::Home ? paletteHome : paletteAway).push_back(&p);
  }
  void EndPlay() {
    // A play ends once: a second tackle or touchdown is recorded by its caller but changes nothing
    // here.
    if (!inPlay) return;
    inPlay = false;
    if (currentBallCarrier) {
      currentBallCarrier->SetIsBallCarrier(false);
      currentBallCarrier = nullptr;
    }
    // With parking off, the players keep their states after the play, which lets a test watch a
    // tackled player go on.
    if (!parkOnPlayEnd) return;
    for (StateManager* p : allPlayersList) {
      p->ResetPlayerAfterPlay();
      // Leaves each player without a state, so no action can start anything new until a test gives
      // him one.
      p->ChangeState(nullptr);
    }
  }
};

class RecordingPass : public PassService {
 public:
  std::vector<std::pair<StateManager*, Position>> throws;
  void PassBall(StateManager& t, Position p) override { throws.emplace_back(&t, p); }
};

class RecordingEffects : public MatchEffects {
 public:
  int speedBoosts = 0, plowTrucks = 0;
  void SpawnSpeedBoost(StateManager&) override { ++speedBoosts; }
  void SpawnPlowTruck(StateManager&) override { ++plowTrucks; }
};

class RecordingDisplay : public MatchDisplay {
 public:
  std::vector<std::pair<StateManager*, bool>> calls;
  void SetOSI(StateManager* p, bool show) override { calls.emplace_back(p, show); }
};

/// Context, fakes, the engine and player groups. States are given by each test.
class MatchFixture : public ::testing::Test {
 protected:
  // The members are built in the order of their declaration, so the engine exists before the
  // physics that is made from it.
  explicit MatchFixture(EngineConfig config = {}) : engine(config), physics(engine) {
    ctx.referee = &ref;
    ctx.database = &db;
    ctx.input = &input;
    ctx.physics = &physics;
    ctx.random = &rng;
    ctx.audio = &audio;
    ctx.effects = &effects;
    ctx.pass = &pass;
    ctx.display = &display;
    ref.gameConfig = &rules;
    // The referee's time step is the engine's frame time, so timers that count with it agree with
    // the frames a test runs.
    ref.delta = static_cast<float>(config.frameTime);
    homeGroup = engine.CreateObject("Home");
    awayGroup = engine.CreateObject("Away");
    // Mirrors the away side: a player at local x = -5 stands at world x = 5, facing the home team.
    // Both sides can then be written as if they attacked towards +x.
    awayGroup->transform().localScale = {-1, 1, 1};
    homeTeam.controller = Controller::Player1;
    awayTeam.controller = Controller::AI;
    homeTeam.direction = FacingDirection::Right;
    awayTeam.direction = FacingDirection::Left;
  }

  /// Puts both groups at the line of scrimmage.
  void SetLOS(float x) {
    // Moving the groups carries the players along, and their positions relative to the line stay
    // the same.
    ref.currentLOS = x;
    homeGroup->transform().localPosition.x = x;
    awayGroup->transform().localPosition.x = x;
  }

  /// A player of the home (attacking +x) or away team at local `at`, initialised.
  StateManager& AddPlayer(Position pos, bool homeSide, SideOfBall side, Vec2 at, int level = 10) {
    GameObject* o = engine.CreateObject(std::string(EnumName(pos)), homeSide ? homeGroup : awayGroup);
    o->transform().localPosition = {at.x, at.y, 0};
    auto* collider = o->AddComponent<CircleCollider2D>();
    collider->isTrigger = true;
    collider->layer = 8;
    // Two players touch when their centres are less than 0.8 apart.
    collider->radius = 0.4f;
    auto anim = std::make_unique<RecordingAnimator>();
    StateManager& sm = *o->AddComponent<StateManager>(ctx);
    // The player holds a plain pointer; the map takes the animator over and keeps it alive, and
    // Anim() finds it there.
    sm.anim = anim.get();
    animators[&sm] = std::move(anim);
    sm.PlayerPosition = pos;
    sm.possession = side;
    sm.homeAway = homeSide ? HomeAway::Home : HomeAway::Away;
    sm.PlayerFacingDirection = homeSide ? FacingDirection::Right : FacingDirection::Left;
    sm.userControlledPlayerIndicator.present = true;
    Team& t = homeSide ? homeTeam : awayTeam;
    // The level is stored in the team's roster and not in the player. A second player at the same
    // position adds another entry, so a test reusing a position may have to clear the list.
    t.playerDataSets.push_back(PlayerData{pos, level, "", SkinColor::Light, ""});
    sm.team = &t;
    sm.engageState = engageStatePtr;
    sm.loseEngageState = loseStatePtr;
    sm.diveState = diveStatePtr;
    ref.allPlayersList.push_back(&sm);
    // Comes last, when the team, the side, the states and the animator are all in place.
    sm.Init();
    return sm;
  }
  RecordingAnimator& Anim(StateManager& sm) { return *animators.at(&sm); }

  /// One engine frame (fixed step with contacts, frame lists, routines, late lists).
  void Frame() {
    // Presses are cleared only after the frame, so a button set before the call is seen in that
    // frame and no later one.
    engine.RunFrame();
    input.ClearPresses();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  MatchContext ctx;
  RecordingReferee ref;
  PlayerStateDatabase db;
  FakeInput input;
  ScriptedRandom rng;
  FakeMatchAudio audio;
  RecordingEffects effects;
  RecordingPass pass;
  RecordingDisplay display;
  GameConfiguration rules;
  Team homeTeam, awayTeam;
  std::map<StateManager*, std::unique_ptr<RecordingAnimator>> animators;
  // Own states given to players added after these are set.
  const State* engageStatePtr = nullptr;
  const State* loseStatePtr = nullptr;
  const State* diveStatePtr = nullptr;
  Engine engine;  // destroyed before the fakes the players use
  EngineMatchPhysics physics;
  GameObject* homeGroup = nullptr;
  GameObject* awayGroup = nullptr;
};

/// An action that records its calls and may run a callback.
class ProbeAction : public StateAction {
 public:
  std::string_view Kind() const override { return "Probe"; }
  std::vector<std::string>* log = nullptr;
  std::string tag;
  std::function<void(StateManager&)> then;
  bool Execute(StateManager& sm) override {
    if (log) log->push_back(tag);
    if (then) then(sm);
    return false;
  }
};

/// The database's states wired as the match relies on, built from the real action kinds.
class PlayerStatesFixture : public MatchFixture {
 protected:
  explicit PlayerStatesFixture(EngineConfig config = {}) : MatchFixture(config) {
    // States hold plain pointers to the actions, which are members of the same fixture and
    // therefore shared by all players of a test.
    user.updateActions = {&p1Move};
    ai.updateActions = {&aiMove};
    aiMove.AIPassState = &aiPass;
    aiPass.updateActions = {&aiDoPass};
    dive.updateActions = {&diveAction};
    engage.onEnterActions = {&startEngagement};
    engage.updateActions = {&handleEngagement};
    lose.onEnterActions = {&handleLose};
    lose.updateActions = {&loseTimer};
    block.updateActions = {&blockPlayer};
    // Five of the seven states are found through the database. The passing state is reached
    // through aiMove, and the dive state through the pointer given to each player.
    db.userControlled = &user;
    db.aiControlled = &ai;
    db.blockState = &block;
    db.engageState = &engage;
    db.loseEngagementState = &lose;
    // Set in the constructor, so that every player a test adds already gets them.
    engageStatePtr = &engage;
    loseStatePtr = &lose;
    diveStatePtr = &dive;
  }
  actions::Player1Move p1Move;
  actions::AIMove aiMove;
  actions::AIDoPass aiDoPass;
  actions::DiveAction diveAction;
  actions::StartEngagement startEngagement;
  actions::HandleEngagement handleEngagement;
  actions::HandleLoseEngagement handleLose;
  actions::LoseEngagementTimer loseTimer;
  actions::BlockPlayer blockPlayer;
  State user, ai, aiPass, dive, engage, lose, block;
};

}  // namespace kx::test
