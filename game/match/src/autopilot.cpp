// The autopilot: the local team's presses and stick, decided from what a person sees.
#include "game/match/autopilot.h"

#include <cstddef>

#include <cmath>
#include <limits>

#include "game/match/game_manager.h"
#include "game/match/state_manager.h"

namespace kx {

namespace {
constexpr int kFramesPerSecond = 50;
const char* const kThrowButtons[4] = {"Action", "PassB", "PassX", "PassY"};
}  // namespace

void Autopilot::Feed(Input& input, std::uint64_t frame) {
  if (!pressed_.empty() && frame > pressedFrame_) {
    input.SetVirtualButton(pressed_, false);
    pressed_.clear();
  }
  auto press = [&](const char* name) {
    if (!pressed_.empty()) return;
    input.SetVirtualButton(name, true);
    pressed_ = name;
    pressedFrame_ = frame;
  };
  GameManager& ref = *referee_;
  input.SetPadStick(0, 0);
  const Team* local = ref.localPlayerTeam;
  if (!local || ref.gameOver) return;

  // Kicks: press against the meters.
  StateManager* kicker = ref.GetPlayerByPosition(Position::K);
  if (!ref.inPlay && kicker && kicker->team == local && ref.kickPowerBar && ref.kickDirectionMeter) {
    if (!ref.kickPowerSet && ref.kickPowerBar->shouldFill && kicker->timeInState > 0.5f) {
      if (ref.kickPowerBar->GetPowerAmount() >= 0.8f + random_.Float(0, 0.15f)) press("Action");
    } else if (ref.kickPowerSet && ref.kickDirectionMeter->shouldRotate) {
      if (std::fabs(ref.kickDirectionMeter->arrowAngle) < random_.Float(0.3f, 3.f)) press("Action");
    }
    return;
  }

  // Play selection: one pick from the local playbook, as a play-select button makes it.
  if (ref.IsRunning("StartPlaySelection")) {
    if (!picked_ && local->playbook) {
      picked_ = true;
      const Playbook& pb = *local->playbook;
      const bool offense = ref.whoHasPossession == local;
      const auto& list = offense ? pb.offensivePlays : pb.defensivePlays;
      // Tries are kicked nine times in ten; the rest go for two.
      if (offense && ref.extraPointTry && random_.Int(0, 10) > 0) {
        ref.SetPlaySelection(pb.fieldGoal.get(), false);
      } else if (!list.empty()) {
        ref.SetPlaySelection(list[static_cast<std::size_t>(random_.Int(0, static_cast<int>(list.size())))].get(), !offense);
      }
    }
    return;
  }
  picked_ = false;

  StateManager* carrier = ref.currentBallCarrier;
  // The snap of a scrimmage down.
  if (!ref.inPlay) {
    if (carrier && carrier->team == local && carrier->PlayerPosition == Position::QB && carrier->GetCurrentState() &&
        carrier->GetCurrentState() == carrier->presnapState) {
      if (snapWait_ < 0) snapWait_ = random_.Int(kFramesPerSecond / 2, 2 * kFramesPerSecond);
      if (snapWait_-- == 0) {
        press("Action");
        snapWait_ = -1;
      }
    } else {
      snapWait_ = -1;
    }
    throwWait_ = -1;
    return;
  }

  if (carrier && carrier->team == local) {
    if (carrier->canPass && carrier->PlayerPosition == Position::QB &&
        carrier->GetCurrentState() == (carrier->database() ? carrier->database()->userControlled : nullptr)) {
      if (throwWait_ < 0) throwWait_ = random_.Int(kFramesPerSecond / 2, 2 * kFramesPerSecond);
      if (throwWait_-- == 0) {
        press(kThrowButtons[random_.Int(0, 4)]);
        throwWait_ = -1;
      }
      return;
    }
    // Run for the goal the team attacks, away from the nearest opponent.
    const float dirX = ref.AttacksRight(local) ? 1.f : -1.f;
    const Vec2 me = carrier->WorldPosition();
    float nearest = std::numeric_limits<float>::infinity();
    float dodge = 0;
    for (StateManager* p : ref.allPlayersList) {
      if (!p->ActiveInHierarchy() || p->team == local) continue;
      const Vec2 d = p->WorldPosition() - me;
      if ((d.x * dirX) < -1) continue;  // behind
      const float l = d.Length();
      if (l < nearest) {
        nearest = l;
        dodge = d.y > 0 ? -1.f : 1.f;
      }
    }
    float y = nearest < 4 ? dodge * 0.8f : 0.f;
    if (std::fabs(me.y) > 6.5f) y = me.y > 0 ? -0.5f : 0.5f;  // stay inside the sidelines
    input.SetPadStick(dirX, y);
    return;
  }

  // Defence: chase the carrier with the steered player and dive when close.
  StateManager* me = ref.currentControlledDefender;
  if (me && carrier && carrier->team != local && me->ActiveInHierarchy()) {
    const Vec2 d = carrier->WorldPosition() - me->WorldPosition();
    const float l = d.Length();
    if (l > 0.01f) input.SetPadStick(d.x / l, d.y / l);
    if (l < 1.8f && random_.Int(0, 10) == 0) press("Action");
  }
}

}  // namespace kx
