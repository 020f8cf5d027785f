#pragma once
// The action kinds players' states are built from. Each kind's authored fields are listed
// by `Fields` under the names data files use. Working fields (timers, targets) live on the
// action asset and are shared by every player running that asset.
#include <string>
#include <string_view>
#include <vector>

#include "game/match/state.h"

namespace kx::actions {

#define KX_ACTION_KIND(Name)                               \
  static constexpr std::string_view kKind = #Name;         \
  std::string_view Kind() const override { return kKind; } \
  bool Execute(StateManager& sm) override

// ---- Movement, control and animation ------------------------------------------------

/// User steering, dive and throw buttons, power-ups (frame list).
class Player1Move : public StateAction {
 public:
  KX_ACTION_KIND(Player1Move);
  void Fields(ActionFieldVisitor& v) override { v.Field("yLimit", yLimit); }
  float yLimit = 8.5f;
  Position playerToPassTo = Position::WR1;
  StateManager* bcsm = nullptr;
  void ResetWorkingValues() override {
    playerToPassTo = Position::WR1;
    bcsm = nullptr;
  }
};

/// Computer pursuit of the carrier, or the carrier's run with dodging (frame list).
class AIMove : public StateAction {
 public:
  KX_ACTION_KIND(AIMove);
  void Fields(ActionFieldVisitor& v) override {
    v.Field("AIPassState", AIPassState);
    v.Field("circleCastRadius", circleCastRadius);
    v.Field("circleCastDistance", circleCastDistance);
    v.Field("diveBaseArea", diveBaseArea);
    v.Field("divePLFactor", divePLFactor);
    v.Field("playerLevelCCDistanceFactor", playerLevelCCDistanceFactor);
    v.Field("playerLevelPathingTimerFactor", playerLevelPathingTimerFactor);
    v.Mask("playerOnlyMask", playerOnlyMask);
    v.Field("defaultDirection", defaultDirection);
    v.Field("pathingInterval", pathingInterval);
  }
  AssetRef<State> AIPassState;
  float circleCastRadius = 1;
  float circleCastDistance = 2;
  float diveBaseArea = 1.25f;
  float divePLFactor = 50;
  float playerLevelCCDistanceFactor = 50;
  float playerLevelPathingTimerFactor = 75;
  LayerMask playerOnlyMask = LayerMask::Everything();
  Vec2 defaultDirection{1, 0};
  Vec2 currentDirection{1, 0};
  bool diving = false;
  float pathingInterval = 1;
  float pathingTimer = 0;
  void ResetWorkingValues() override {
    currentDirection = {1, 0};
    diving = false;
    pathingTimer = 0;
  }

 private:
  void Pursue(StateManager& sm);
  void RunToEndZone(StateManager& sm);
};

/// Dive movement and recovery (frame list).
class DiveAction : public StateAction {
 public:
  KX_ACTION_KIND(DiveAction);
  void Fields(ActionFieldVisitor& v) override {
    v.Field("diveTime", diveTime);
    v.Field("wait", wait);
    v.Field("PLRecoveryModifierFactor", PLRecoveryModifierFactor);
  }
  float diveTime = 0.75f;
  float wait = 2;
  float PLRecoveryModifierFactor = 50;
};

/// PlaySetup stands a player this far above his formation spot (before a flip mirrors it).
inline constexpr float kFormationYOffset = 0.5f;

/// Formation spot, first in-play state, block target, pass hint (entry list).
class PlaySetup : public StateAction {
 public:
  KX_ACTION_KIND(PlaySetup);
};

class PlayPresnapAnimation : public StateAction {
 public:
  KX_ACTION_KIND(PlayPresnapAnimation);
};

class PlayAnimation : public StateAction {
 public:
  KX_ACTION_KIND(PlayAnimation);
  void Fields(ActionFieldVisitor& v) override { v.Field("animName", animName); }
  std::string animName;
};

/// Sets an animator bool.
class SetAnimTrigger : public StateAction {
 public:
  KX_ACTION_KIND(SetAnimTrigger);
  void Fields(ActionFieldVisitor& v) override {
    v.Field("triggerName", triggerName);
    v.Field("val", val);
  }
  std::string triggerName;
  bool val = false;
};

class SetLastMoveDirAnim : public StateAction {
 public:
  KX_ACTION_KIND(SetLastMoveDirAnim);
};

/// ChangeState(nextState); an empty nextState parks the player.
class ChangeState : public StateAction {
 public:
  KX_ACTION_KIND(ChangeState);
};

class SetBlockState : public StateAction {
 public:
  KX_ACTION_KIND(SetBlockState);
  void Fields(ActionFieldVisitor& v) override { v.Field("playerToBlock", playerToBlock); }
  int playerToBlock = 0;  // not used
};

class NewDestinationReached : public StateAction {
 public:
  KX_ACTION_KIND(NewDestinationReached);
};

class GiveControlAction : public StateAction {
 public:
  KX_ACTION_KIND(GiveControlAction);
};

class GiveUserControlImmediatelyAction : public StateAction {
 public:
  KX_ACTION_KIND(GiveUserControlImmediatelyAction);
};

class SetCurrentBallCarrier : public StateAction {
 public:
  KX_ACTION_KIND(SetCurrentBallCarrier);
};

class SetIsReceiver : public StateAction {
 public:
  KX_ACTION_KIND(SetIsReceiver);
};

class SetHasBallAction : public StateAction {
 public:
  KX_ACTION_KIND(SetHasBallAction);
};

class DecideController : public StateAction {
 public:
  KX_ACTION_KIND(DecideController);
};

class StateTimerExit : public StateAction {
 public:
  KX_ACTION_KIND(StateTimerExit);
};

// ---- Quarterback, routes and coverage -----------------------------------------------

/// Quarterback drop and pass timing (entry list).
class PassDrop : public StateAction {
 public:
  KX_ACTION_KIND(PassDrop);
  void Fields(ActionFieldVisitor& v) override {
    v.Field("aiPassQuickVar", aiPassQuickVar);
    v.Field("points", points);
  }
  int aiPassQuickVar = 5;
  std::vector<Vec2> points{Vec2{0, 0}};
};

/// The computer quarterback's throw (frame list).
class AIDoPass : public StateAction {
 public:
  KX_ACTION_KIND(AIDoPass);
  void Fields(ActionFieldVisitor& v) override {
    v.Field("checkPlayerNearRadius", checkPlayerNearRadius);
    v.Field("quickPassTimer", quickPassTimer);
    v.Mask("playerOnlyMask", playerOnlyMask);
  }
  float checkPlayerNearRadius = 1;
  float quickPassTimer = 0.25f;
  LayerMask playerOnlyMask = LayerMask::Everything();
  float timer = 0;
  bool playerNear = false;
  void ResetWorkingValues() override {
    timer = 0;
    playerNear = false;
  }
};

/// Snap on the button, or after 2 s for a computer quarterback (frame list).
class QBCanHike : public StateAction {
 public:
  KX_ACTION_KIND(QBCanHike);
};

/// The runner takes the ball at his route's end (frame list).
class TakeHandoff : public StateAction {
 public:
  KX_ACTION_KIND(TakeHandoff);
};

/// Receiver or runner route (entry list).
class PassRoute : public StateAction {
 public:
  KX_ACTION_KIND(PassRoute);
  void Fields(ActionFieldVisitor& v) override {
    v.Field("pointsToReach", pointsToReach);
    v.Field("isPassRoute", isPassRoute);
  }
  std::vector<Vec2> pointsToReach;
  bool isPassRoute = false;
};

/// Zone drop route (entry list).
class ZoneCoverDrop : public StateAction {
 public:
  KX_ACTION_KIND(ZoneCoverDrop);
  void Fields(ActionFieldVisitor& v) override {
    v.Field("pointsToReach", pointsToReach);
    v.Field("setShouldAttack", setShouldAttack);
  }
  std::vector<Vec2> pointsToReach;
  bool setShouldAttack = false;
};

/// Zone watch, every waitTime seconds (frame list).
class CheckZoneCover : public StateAction {
 public:
  KX_ACTION_KIND(CheckZoneCover);
  void Fields(ActionFieldVisitor& v) override {
    v.Field("zoneCoverRadius", zoneCoverRadius);
    v.Mask("playerOnlyMask", playerOnlyMask);
    v.Field("waitTime", waitTime);
  }
  float zoneCoverRadius = 3;
  LayerMask playerOnlyMask = LayerMask::Everything();
  float waitTime = 2;
};

/// Man coverage by critically damped following (frame list).
class CoverReceiver : public StateAction {
 public:
  KX_ACTION_KIND(CoverReceiver);
  void Fields(ActionFieldVisitor& v) override { v.Field("damping", damping); }
  float damping = 0.3f;
};

class SpyQBAction : public StateAction {
 public:
  KX_ACTION_KIND(SpyQBAction);
};

class SetAutoRush : public StateAction {
 public:
  KX_ACTION_KIND(SetAutoRush);
};

class ManCoverage : public StateAction {
 public:
  KX_ACTION_KIND(ManCoverage);
};

// ---- Blocking and engagement --------------------------------------------------------

class BlockPlayer : public StateAction {
 public:
  KX_ACTION_KIND(BlockPlayer);
  StateManager* ptb = nullptr;
  void ResetWorkingValues() override { ptb = nullptr; }
};

/// Pass protection pick-up, every waitTime seconds (frame list).
class PassBlockAction : public StateAction {
 public:
  KX_ACTION_KIND(PassBlockAction);
  void Fields(ActionFieldVisitor& v) override {
    v.Field("zoneRadius", zoneRadius);
    v.Mask("playerOnlyMask", playerOnlyMask);
    v.Field("waitTime", waitTime);
  }
  float zoneRadius = 2;
  LayerMask playerOnlyMask = LayerMask::Everything();
  float waitTime = 1;
};

class StartEngagement : public StateAction {
 public:
  KX_ACTION_KIND(StartEngagement);
};

class HandleEngagement : public StateAction {
 public:
  KX_ACTION_KIND(HandleEngagement);
  void Fields(ActionFieldVisitor& v) override {
    v.Field("engageTime", engageTime);
    v.Field("engageCheckRadius", engageCheckRadius);
    v.Mask("playerOnlyMask", playerOnlyMask);
  }
  float engageTime = 1;
  float engageCheckRadius = 1;
  LayerMask playerOnlyMask = LayerMask::Everything();
};

/// Tackle or push back (entry list).
class HandleLoseEngagement : public StateAction {
 public:
  KX_ACTION_KIND(HandleLoseEngagement);
  void Fields(ActionFieldVisitor& v) override { v.Field("throwDistance", throwDistance); }
  float throwDistance = 2;
};

class LoseEngagementTimer : public StateAction {
 public:
  KX_ACTION_KIND(LoseEngagementTimer);
  void Fields(ActionFieldVisitor& v) override { v.Field("timer", timer); }
  float timer = 1.5f;
};

#undef KX_ACTION_KIND

/// Mirrors a route across the field's length (every y negated).
std::vector<Vec2> MirrorY(std::vector<Vec2> points);
/// The end-zone depth rule of pass routes: `startX` is the player's position in his
/// attacking direction (yards from midfield, goal at +50). The first leg that would end
/// beyond 55.5 stops at 55.9 and no later leg goes further forward.
std::vector<Vec2> LimitRouteDepth(std::vector<Vec2> legs, float startX);

}  // namespace kx::actions
