// The autopilot: the local team's presses and stick, decided from what a person sees.
#include "game/match/autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "game/match/game_manager.h"
#include "game/match/pass_flight.h"
#include "game/match/state_manager.h"

namespace kx {

namespace {
constexpr int kFramesPerSecond = 50;
constexpr float kPi = 3.14159265f;
/// The uprights' front plane and half-width as a kick ball (radius 0.2) crosses them, with a
/// little margin.
constexpr float kUprightsX = 57, kUprightsHalfWidth = 0.8f;
/// A pass flies and a player runs at about this many yards a second.
constexpr float kBallSpeed = 5, kRunSpeed = 5;
/// The autopilot keeps its runs this far inside the sidelines.
constexpr float kRunMaxY = 6.3f;

struct Receiver {
  Position position;
  const char* button;
};
constexpr Receiver kReceivers[] = {
    {Position::WR1, "Action"}, {Position::WR2, "PassB"}, {Position::WR3, "PassX"}, {Position::TE, "PassY"}};

const Play* FindOfType(const std::vector<AssetRef<Play>>& list, PlayType type, Random& random) {
  std::vector<const Play*> matching;
  for (const auto& p : list)
    if (p && p->playType == type) matching.push_back(p.get());
  if (matching.empty())
    return list.empty() ? nullptr : list[static_cast<std::size_t>(random.Int(0, static_cast<int>(list.size())))].get();
  return matching[static_cast<std::size_t>(random.Int(0, static_cast<int>(matching.size())))];
}
}  // namespace

void Autopilot::Press(Input& input, const char* name) {
  if (!pressed_.empty()) return;
  input.SetVirtualButton(name, true);
  pressed_ = name;
  pressedFrame_ = frame_;
}

float Autopilot::WindGain(float sign) const {
  const GameManager& ref = *referee_;
  const float w = static_cast<float>(ref.actualWindSpeed / 2);
  const bool behind = (sign > 0 && ref.windDirection == 1) || (sign < 0 && ref.windDirection == 0);
  return behind ? w : -w;
}

float Autopilot::KickRange(int level, float sign) const {
  return std::min(60.f, (30.f + 2.f * static_cast<float>(level)) * 0.95f) + WindGain(sign);
}

float Autopilot::WantedPower() const {
  const GameManager& ref = *referee_;
  if (!ref.isPunt()) return 0.95f;  // kickoffs and place kicks: as far as the bar goes
  const StateManager* k = ref.GetPlayerByPosition(Position::K);
  if (!k) return 0.95f;
  const float sign = ref.AttacksRight(k->team) ? 1.f : -1.f;
  // A punt that comes down short of the goal line, not in the end zone for a touchback.
  const float toGoal = 50 - sign * ref.currentLOS;
  const float wanted = std::max(25.f, toGoal - 8) - WindGain(sign);
  return std::clamp(wanted / (30.f + 2.f * static_cast<float>(k->Level())), 0.3f, 0.95f);
}

float Autopilot::AngleWindow() const {
  const GameManager& ref = *referee_;
  if (!ref.isPlacekick()) return 4;  // kickoffs and punts: roughly straight down the field
  const StateManager* k = ref.GetPlayerByPosition(Position::K);
  const float sign = k && ref.AttacksRight(k->team) ? 1.f : -1.f;
  // The ball starts 7 yards behind the line and must cross the uprights' plane between them.
  const float run = kUprightsX - sign * ref.currentLOS + 7;
  return std::atan2(kUprightsHalfWidth, run) * 180 / kPi;
}

Autopilot::FourthDown Autopilot::FourthDownCall() const {
  const GameManager& ref = *referee_;
  const Team* local = ref.localPlayerTeam;
  const float sign = ref.AttacksRight(local) ? 1.f : -1.f;
  const float past = sign * ref.currentLOS;  // yards past midfield
  // The kick must carry from the line to past the uprights' front plane.
  const int level = local ? local->GetPlayerData(Position::K).lvl : 0;
  if (kUprightsX + 1 - past <= KickRange(level, sign)) return FourthDown::FieldGoal;
  if (past < -10) return FourthDown::Punt;
  return FourthDown::GoForIt;
}

void Autopilot::PickPlay() {
  GameManager& ref = *referee_;
  const Team* local = ref.localPlayerTeam;
  if (!local || !local->playbook) return;
  const Playbook& pb = *local->playbook;
  if (ref.GetWhoHasPossession() != local) {
    const auto& list = pb.defensivePlays;
    if (!list.empty())
      ref.SetPlaySelection(list[static_cast<std::size_t>(random_.Int(0, static_cast<int>(list.size())))].get(), true);
    return;
  }
  const auto& list = pb.offensivePlays;
  if (ref.GetExtraPointTry()) {
    // Kick the try nine times in ten; otherwise go for two.
    if (random_.Int(0, 10) > 0) ref.SetPlaySelection(pb.fieldGoal.get(), false);
    else
      ref.SetPlaySelection(FindOfType(list, random_.Int(0, 2) == 0 ? PlayType::Run : PlayType::Pass, random_), false);
    return;
  }
  if (ref.GetCurrentDown() == 4) {
    switch (FourthDownCall()) {
      case FourthDown::FieldGoal: ref.SetPlaySelection(pb.fieldGoal.get(), false); return;
      case FourthDown::Punt: ref.SetPlaySelection(pb.punt.get(), false); return;
      case FourthDown::GoForIt: break;
    }
  }
  // Yards to the line to gain: long yardage calls for more passes.
  float toGo = 10;
  if (ref.chains) {
    const Transform& c = ref.chains->transform();
    const float s = c.localScale.x > 0 ? 1.f : -1.f;
    toGo = (c.localPosition.x + 10 * s - ref.currentLOS) * s;
  }
  // Mostly runs: a pass is caught only when the defence cannot reach it in time.
  const bool pass = toGo > 6 ? random_.Int(0, 10) < 4 : random_.Int(0, 10) < 1;
  ref.SetPlaySelection(FindOfType(list, pass ? PlayType::Pass : PlayType::Run, random_), false);
}

bool Autopilot::Kick(Input& input) {
  GameManager& ref = *referee_;
  StateManager* kicker = ref.GetPlayerByPosition(Position::K);
  if (ref.inPlay || !kicker || kicker->team != ref.localPlayerTeam || !ref.kickPowerBar || !ref.kickDirectionMeter)
    return false;
  const KickPowerBar& bar = *ref.kickPowerBar;
  const KickDirectionMeter& meter = *ref.kickDirectionMeter;
  const float dt = ref.delta > 0 ? ref.delta : 1.f / kFramesPerSecond;
  if (!ref.kickPowerSet && bar.shouldFill && kicker->timeInState > 0.5f) {
    // The kicker reads the bar as it stands now (it fills after the players move); never
    // press where the next frame's fill would wrap.
    const float v = bar.GetPowerAmount();
    const float want = WantedPower();
    if (v >= want - 0.04f && v <= want && v + 2 * dt < bar.maxFill) Press(input, "Action");
  } else if (ref.kickPowerSet && meter.shouldRotate) {
    // The kicker reads the arrow as it stands now (the meter moves after the players).
    if (std::fabs(meter.arrowAngle) <= AngleWindow()) Press(input, "Action");
  }
  return true;
}

float Autopilot::PassOdds(const StateManager& qb, const StateManager& r) const {
  const GameManager& ref = *referee_;
  const PlayerStateDatabase* db = r.database();
  // Where the throw goes: the receiver led along his run, longer for longer throws.
  const Vec2 q = qb.WorldPosition(), rw = r.WorldPosition();
  const float d = Distance(q, rw);
  const float lead = r.lastMoveDir == Vec2{} ? 0.f : d < 10 ? 6.f : d < 20 ? 13.f : d < 30 ? 22.f : 30.f;
  Vec2 p = rw + r.lastMoveDir * lead;
  p.x = std::clamp(p.x, -kCatchableX, kCatchableX);
  p.y = std::clamp(p.y, -kThrowMaxY, kThrowMaxY);
  const float ballTime = Distance(q, p) / kBallSpeed;
  // Every free defender who reaches the ball in time joins the catch draw with his level.
  int defence = 0;
  for (const StateManager* def : ref.allPlayersList) {
    if (!def->ActiveInHierarchy() || def->possession != SideOfBall::Defense || def->team == r.team) continue;
    const State* s = def->GetCurrentState();
    if (db && (s == db->engageState || s == db->blockState)) continue;  // held up: he will not go
    const float react = std::max(0.01f, 1 - static_cast<float>(def->Level()) / 15);
    const float arrive = react + std::max(0.f, Distance(def->WorldPosition(), p) - 1) / kRunSpeed;
    if (arrive < ballTime + 0.2f) defence += def->Level();
  }
  if (std::max(0.f, Distance(rw, p) - 1) / kRunSpeed > ballTime) return -1;  // he cannot get there
  // The catch draw: the receiver's level against the incompletion weight and the defence.
  const float o = static_cast<float>(r.Level());
  const float all = o + 15 + static_cast<float>(defence);
  const float caught = o / all;
  const float intercepted = defence > 0 ? static_cast<float>(defence - 1) / all : 0.f;
  return caught - 1.5f * intercepted;
}

void Autopilot::Throw(Input& input, StateManager& qb) {
  GameManager& ref = *referee_;
  ++qbFrames_;
  if (qbFrames_ < kFramesPerSecond / 4) return;  // the routes get going
  const char* best = nullptr;
  float bestOdds = -std::numeric_limits<float>::infinity();
  for (const Receiver& rc : kReceivers) {
    StateManager* r = ref.GetPlayerByPosition(rc.position);
    if (!r || !r->isReceiver || std::fabs(r->WorldPosition().y) > kThrowMaxY) continue;
    const float odds = PassOdds(qb, *r);
    if (odds > bestOdds) bestOdds = odds, best = rc.button;
  }
  // Pressure: a defender close enough to bring him down soon.
  bool pressure = false;
  for (const StateManager* p : ref.allPlayersList)
    if (p->ActiveInHierarchy() && p->team != qb.team && Distance(p->WorldPosition(), qb.WorldPosition()) < 2.5f)
      pressure = true;
  const float waited = static_cast<float>(qbFrames_) / kFramesPerSecond;
  // At once to a receiver the defence cannot reach in time; a moment later, or under
  // pressure, to one only a defender or two can reach (into a crowd a pass is picked off far
  // more often than caught); with nobody worth it, one play in three he takes the chance
  // anyway and otherwise runs for it.
  if (qbFrames_ == kFramesPerSecond * 6 / 10) gamble_ = random_.Int(0, 3) == 0;
  if (best && (bestOdds >= 0.1f || ((waited > 0.6f || pressure) && (bestOdds > -0.6f || gamble_)))) {
    Press(input, best);
    return;
  }
  if (waited > 0.6f) Carry(input, qb);
}

void Autopilot::Carry(Input& input, StateManager& carrier) {
  GameManager& ref = *referee_;
  const float sign = ref.AttacksRight(carrier.team) ? 1.f : -1.f;
  const Vec2 me = carrier.WorldPosition();
  // The headings tried, -60 to 60 degrees in steps of 15.
  constexpr int kHeadings = 9;
  struct Heading {
    float cos, sin;
  };
  static const auto headings = [] {
    std::array<Heading, kHeadings> h{};
    for (int i = 0; i < kHeadings; ++i) {
      const float a = static_cast<float>(-60 + 15 * i) * kPi / 180;
      h[static_cast<std::size_t>(i)] = {std::cos(a), std::sin(a)};
    }
    return h;
  }();
  // The opponents who count (not behind him), found once for every heading.
  opponents_.clear();
  for (const StateManager* p : ref.allPlayersList) {
    if (!p->ActiveInHierarchy() || p->team == carrier.team) continue;
    const Vec2 o = p->WorldPosition();
    if ((o.x - me.x) * sign < -1.5f) continue;  // behind him
    opponents_.push_back(o);
  }
  // The way forward with the most room: each heading is judged by the nearest opponent to
  // the spot three yards along it.
  Vec2 bestDir{sign, 0};
  float bestRoom = -std::numeric_limits<float>::infinity();
  for (const Heading& h : headings) {
    const Vec2 dir{sign * h.cos, h.sin};
    const Vec2 spot = me + dir * 3;
    float room = 8;
    for (const Vec2& o : opponents_) room = std::min(room, Distance(o, spot));
    if (std::fabs(spot.y) > kRunMaxY) room -= 4 * (std::fabs(spot.y) - kRunMaxY) + 2;
    room += 0.5f * h.cos;  // forward is worth a little
    if (room > bestRoom) bestRoom = room, bestDir = dir;
  }
  input.SetPadStick(bestDir.x, bestDir.y);
}

void Autopilot::Defend(Input& input, StateManager& me) {
  GameManager& ref = *referee_;
  const Vec2 at = me.WorldPosition();
  Vec2 target = at;
  float chase = 0;
  if (StateManager* c = ref.currentBallCarrier; c && c->team != me.team) {
    // Cut him off: where he will be by the time the steered player gets there.
    const Vec2 cw = c->WorldPosition();
    chase = Distance(cw, at);
    target = cw + c->lastMoveDir * std::min(chase / kRunSpeed, 1.f) * kRunSpeed * 0.6f;
  } else if (ref.pbHandler && ref.pbHandler->passing && ref.lineOfScrimmage) {
    // A ball in the air: run to where it comes down, as its marker shows.
    target = ref.pbHandler->endPoint + Vec2{ref.lineOfScrimmage->transform().localPosition.x, 0};
  } else {
    return;
  }
  const Vec2 d = target - at;
  const float l = d.Length();
  if (l > 0.05f) input.SetPadStick(d.x / l, d.y / l);
  if (chase > 0 && chase < 1.6f && random_.Int(0, 4) == 0) Press(input, "Action");  // dive
}

void Autopilot::Feed(Input& input, std::uint64_t frame) {
  frame_ = frame;
  if (!pressed_.empty() && frame > pressedFrame_) {
    input.SetVirtualButton(pressed_, false);
    pressed_.clear();
  }
  GameManager& ref = *referee_;
  input.SetPadStick(0, 0);
  const Team* local = ref.localPlayerTeam;
  if (!local || ref.GetGameOver()) return;
  if (Kick(input)) return;

  // Play selection: one pick from the local playbook, as a play-select button makes it.
  if (ref.IsRunning("StartPlaySelection")) {
    if (!picked_) {
      picked_ = true;
      PickPlay();
    }
    return;
  }
  picked_ = false;

  StateManager* carrier = ref.currentBallCarrier;
  // The snap of a scrimmage down.
  if (!ref.inPlay) {
    qbFrames_ = 0;
    if (carrier && carrier->team == local && carrier->PlayerPosition == Position::QB && carrier->GetCurrentState() &&
        carrier->GetCurrentState() == carrier->presnapState) {
      if (snapWait_ < 0) snapWait_ = random_.Int(kFramesPerSecond / 2, 2 * kFramesPerSecond);
      if (snapWait_-- == 0) {
        Press(input, "Action");
        snapWait_ = -1;
      }
    } else {
      snapWait_ = -1;
    }
    return;
  }

  if (carrier && carrier->team == local) {
    const PlayerStateDatabase* db = carrier->database();
    if (carrier->canPass && carrier->PlayerPosition == Position::QB && carrier->LocalPosition().x <= 0 && db &&
        carrier->GetCurrentState() == db->userControlled) {
      Throw(input, *carrier);
      return;
    }
    Carry(input, *carrier);
    return;
  }

  StateManager* me = ref.currentControlledDefender;
  if (me && me->team == local && me->ActiveInHierarchy()) Defend(input, *me);
}

}  // namespace kx
