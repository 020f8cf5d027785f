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

#include "game/match/network_player.h"
#include "game/match/player_state_database.h"
#include "game/match/referee.h"
#include "game/match/services.h"
#include "game/match/state_manager.h"

namespace kx::test {

/// A player group: origin at the line of scrimmage, x scale +1 or -1.
struct Group {
  Vec2 origin;
  float scaleX = 1;
  bool active = true;
};

class FakeBody : public PlayerBody {
 public:
  explicit FakeBody(Group& g) : group(&g) {}
  Group* group;
  Vec2 local;
  bool active = true;
  bool ActiveInHierarchy() const override { return active && group->active; }
  Vec2 LocalPosition() const override { return local; }
  void SetLocalPosition(Vec2 p) override { local = p; }
  Vec2 WorldPosition() const override {
    return {group->origin.x + group->scaleX * local.x, group->origin.y + local.y};
  }
  void SetWorldPosition(Vec2 p) override {
    local = {(p.x - group->origin.x) / group->scaleX, p.y - group->origin.y};
  }
};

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
  std::vector<std::string> engage{"engage1", "engage2"}, thrown{"thrown1"};
  std::vector<std::unique_ptr<RecordingAudio>> sources;
  const std::vector<std::string>& EngageClips() const override { return engage; }
  const std::vector<std::string>& ThrownPlayerClips() const override { return thrown; }
  std::string DiveClip() const override { return "dive"; }
  std::string SpeedBoostClip() const override { return "boost"; }
  std::string TrainClip() const override { return "train"; }
  PlayerAudio* CreateSource(StateManager&) override {
    sources.push_back(std::make_unique<RecordingAudio>());
    return sources.back().get();
  }
};

class FakeInput : public MatchInput {
 public:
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

/// Circle colliders of one radius around every registered player.
class FakePhysics : public MatchPhysics {
 public:
  float playerRadius = 0.4f;
  std::vector<StateManager*> players;
  std::uint64_t step = 0;
  bool Live(const StateManager* p) const { return p->ActiveInHierarchy(); }
  std::vector<StateManager*> OverlapCircle(Vec2 c, float r, LayerMask) override {
    std::vector<StateManager*> out;
    for (StateManager* p : players)
      if (Live(p) && Vec2::Distance(p->WorldPosition(), c) <= r + playerRadius) out.push_back(p);
    return out;
  }
  std::vector<StateManager*> CircleCast(Vec2 o, float r, Vec2 dir, float dist, LayerMask) override {
    std::vector<StateManager*> out;
    for (StateManager* p : players) {
      if (!Live(p)) continue;
      const Vec2 d = p->WorldPosition() - o;
      float t = std::clamp(d.x * dir.x + d.y * dir.y, 0.f, dist);
      if (Vec2::Distance(o + dir * t, p->WorldPosition()) <= r + playerRadius) out.push_back(p);
    }
    return out;
  }
  std::uint64_t StepIndex() const override { return step; }
  /// One physics step: every touching pair runs the contact rule both ways.
  void Step() {
    ++step;
    std::vector<std::pair<StateManager*, StateManager*>> touching;
    for (std::size_t i = 0; i < players.size(); ++i)
      for (std::size_t j = 0; j < players.size(); ++j)
        if (i != j && Live(players[i]) && Live(players[j]) &&
            Vec2::Distance(players[i]->WorldPosition(), players[j]->WorldPosition()) < 2 * playerRadius)
          touching.emplace_back(players[i], players[j]);
    for (auto [a, b] : touching) a->HandlePlayerCollision(b);
  }
};

/// Draws scripted values first, then from a seeded generator.
class ScriptedRandom : public RandomSource {
 public:
  std::deque<int> ints;
  std::deque<float> floats;
  std::deque<Vec2> points;
  std::mt19937 gen{1234};
  int intCalls = 0;
  int Int(int a, int b) override {
    ++intCalls;
    if (b <= a) return a;
    if (!ints.empty()) {
      int v = ints.front();
      ints.pop_front();
      EXPECT_TRUE(v >= a && v < b) << "scripted " << v << " outside [" << a << "," << b << ")";
      return v;
    }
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

  void HikeBall() override { ++hikes; }
  void SetCurrentBallCarrier(StateManager* p) override {
    carriers.push_back(p);
    if (currentBallCarrier && currentBallCarrier != p) currentBallCarrier->SetIsBallCarrier(false);
    currentBallCarrier = p;
    if (p) p->SetIsBallCarrier(true);
  }
  void BallCarrierTackled(StateManager* c, StateManager* t) override {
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
    if (!inPlay) return;
    inPlay = false;
    if (currentBallCarrier) {
      currentBallCarrier->SetIsBallCarrier(false);
      currentBallCarrier = nullptr;
    }
    if (!parkOnPlayEnd) return;
    for (StateManager* p : allPlayersList) {
      p->ResetPlayerAfterPlay();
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

/// One player with his body and animator.
struct TestPlayer {
  std::unique_ptr<FakeBody> body;
  std::unique_ptr<RecordingAnimator> anim;
  std::unique_ptr<StateManager> sm;
  StateManager* operator->() { return sm.get(); }
  StateManager& operator*() { return *sm; }
};

/// Context, fakes and frame driver. States are given by each test.
class MatchFixture : public ::testing::Test {
 protected:
  MatchFixture() {
    ctx.referee = &ref;
    ctx.database = &db;
    ctx.input = &input;
    ctx.physics = &physics;
    ctx.random = &rng;
    ctx.audio = &audio;
    ctx.effects = &effects;
    ctx.pass = &pass;
    ctx.display = &display;
    ref.gameConfig = &config;
    ref.delta = 0.02f;
    home.origin = {0, 0};
    away.origin = {0, 0};
    away.scaleX = -1;
    homeTeam.controller = Controller::Player1;
    awayTeam.controller = Controller::AI;
    homeTeam.direction = FacingDirection::Right;
    awayTeam.direction = FacingDirection::Left;
  }

  /// A player of the home (attacking +x) or away team at local `at`, initialised.
  StateManager& AddPlayer(Position pos, bool homeSide, SideOfBall side, Vec2 at, int level = 10) {
    TestPlayer p;
    p.body = std::make_unique<FakeBody>(homeSide ? home : away);
    p.body->local = at;
    p.anim = std::make_unique<RecordingAnimator>();
    p.sm = std::make_unique<StateManager>(*p.body, ctx);
    StateManager& sm = *p.sm;
    sm.anim = p.anim.get();
    sm.PlayerPosition = pos;
    sm.possession = side;
    sm.homeAway = homeSide ? HomeAway::Home : HomeAway::Away;
    sm.PlayerFacingDirection = homeSide ? FacingDirection::Right : FacingDirection::Left;
    sm.userControlledPlayerIndicator.present = true;
    Team& t = homeSide ? homeTeam : awayTeam;
    t.playerDataSets.push_back({pos, level, "", 0});
    sm.team = &t;
    sm.engageState = engageStatePtr;
    sm.loseEngageState = loseStatePtr;
    sm.diveState = diveStatePtr;
    players.push_back(std::move(p));
    ref.allPlayersList.push_back(&sm);
    physics.players.push_back(&sm);
    sm.Init();
    return sm;
  }
  RecordingAnimator& Anim(StateManager& sm) {
    for (auto& p : players)
      if (p.sm.get() == &sm) return *p.anim;
    throw std::runtime_error("no such player");
  }
  FakeBody& Body(StateManager& sm) {
    for (auto& p : players)
      if (p.sm.get() == &sm) return *p.body;
    throw std::runtime_error("no such player");
  }

  /// One frame: fixed step (physics contacts), frame lists, routines, late lists.
  void Frame() {
    ++ctx.frame;
    for (auto& p : players) p->FixedUpdate();
    physics.Step();
    for (auto& p : players) p->Update();
    for (auto& p : players) p->UpdateRoutines();
    for (auto& p : players) p->LateUpdate();
    input.ClearPresses();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  MatchContext ctx;
  RecordingReferee ref;
  PlayerStateDatabase db;
  FakeInput input;
  FakePhysics physics;
  ScriptedRandom rng;
  FakeMatchAudio audio;
  RecordingEffects effects;
  RecordingPass pass;
  RecordingDisplay display;
  GameConfiguration config;
  Group home, away;
  Team homeTeam, awayTeam;
  std::vector<TestPlayer> players;
  // Own states given to players added after these are set.
  const State* engageStatePtr = nullptr;
  const State* loseStatePtr = nullptr;
  const State* diveStatePtr = nullptr;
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

}  // namespace kx::test
