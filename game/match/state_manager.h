#pragma once
// The per-player controller: runs the current state's lists, owns the player's timed
// routines (routes, power-up timers) and the contact rule.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/core/content.h"
#include "game/match/services.h"
#include "game/match/state.h"
#include "game/match/types.h"

namespace kx {

class SpriteRenderer;

/// A marker object shown over or under a player (user marker, AI-carrier marker, pass hint).
struct PlayerMarker {
  bool present = false;  // the object exists
  bool shown = false;
  float scaleX = 1;
  void Show(bool v) {
    if (present) shown = v;
  }
};

class StateManager : public Component {
 public:
  /// `context`: the match's services; it outlives the player.
  explicit StateManager(MatchContext& context);
  ~StateManager() override;

  // --- Authored and referee-set fields --------------------------------------------------
  PlayerData playerData;
  const Team* team = nullptr;
  int playerNumber = 85;
  /// Yards per second for chasing and blocking.
  float baseMoveSpeed = 5;
  float catchupSpeedModifier = 0.5f;
  float diveSpeed = 7;
  /// baseMoveSpeed + level / 100, set by Init.
  float activeSpeed = 0;
  float activeCatchupSpeed = 0;
  float moveSpeedModifier = 0;
  std::string presnapAnimation = "Lineman_Presnap";
  int positionToBlock = 0;

  Transform* mTransform = nullptr;
  /// The player's sprite, given by the view (none in a match without one).
  SpriteRenderer* sr = nullptr;
  PlayerAnimator* anim = nullptr;
  PlayerAudio* audioSource = nullptr;
  PlayerMarker userControlledPlayerIndicator;
  PlayerMarker aiBallCarrierIndicator;
  PlayerMarker playerPassIdentifier;
  /// Position replication; enabled only in the Multiplayer game type.
  bool mNetTransformEnabled = true;

  Position playerToPassTo = Position::WR1;
  Controller controller = Controller::Player1;
  HomeAway homeAway = HomeAway::Home;
  SideOfBall possession = SideOfBall::Offense;
  Position PlayerPosition = Position::LT;
  FacingDirection PlayerFacingDirection = FacingDirection::Right;

  std::map<std::string, const State*, std::less<>> allStates;
  const State* presnapState = nullptr;
  const State* initialPlayState = nullptr;
  const State* engageState = nullptr;
  const State* loseEngageState = nullptr;
  const State* diveState = nullptr;
  const State* beforeEngagementState = nullptr;

  bool canPass = false;
  bool hasBall = false;
  bool shouldAttack = false;
  bool selectedDefensivePlayer = false;
  bool isReceiver = false;
  bool isOutOfBounds = false;
  float aiDecideToPassTime = 0;
  bool aiDecideToQuickPass = false;
  bool justEngaged = false;
  bool destinationReached = false;
  float x_networkMovePosition = 0;
  float y_networkMovePosition = 0;
  bool plowTruckPowerUpActive = false;
  int plowTruckCount = 0;
  bool speedBoostPowerUpActive = false;
  int speedBoostCount = 0;
  bool isInit = false;
  /// Seconds since the last ChangeState.
  float timeInState = 0;
  Vec2 lastMoveDir;
  Vec2 diveDir;
  int randomNum = 0;
  Vec2 coverVel;
  StateManager* targetPlayer = nullptr;
  StateManager* playerEngagedWith = nullptr;

  // --- Lifecycle ----------------------------------------------------------------------
  /// Set-up after the referee gave the player his team.
  void Init();
  /// Fixed step: runs the fixed-step list.
  void FixedUpdate() override;
  /// Frame: advances timeInState and runs the frame list (or the networked ticking).
  void Update() override;
  /// After the frame's movement: clears justEngaged and runs the late list.
  void LateUpdate() override;
  /// Trigger contact (enter and every step it lasts) runs the contact rule.
  void OnTriggerEnter(Component& other) override;
  void OnTriggerStay(Component& other) override;

  // --- State machine ------------------------------------------------------------------
  /// The only transition; `target` may be empty (parks the player).
  void ChangeState(const State* target);
  const State* GetCurrentState() const { return currentState_; }
  const State* GetPreviousState() const { return previousState_; }
  void RegisterState(const std::string& id, const State* state);
  const State* GetState(std::string_view id) const;
  /// Periodic rule: an action working every `w` seconds fires on this frame.
  bool PeriodicFires(float w) const;

  // --- Operations used by the referee and the actions ---------------------------------
  void SetIsBallCarrier(bool v);
  void SetCurrentUserControlledPlayer(bool v);
  void ResetPlayerAfterPlay();
  void CleanUpPowerUps();
  void SetPlayerToBlock(StateManager* p) { targetPlayer = p; }
  void StopMovementAnims();
  void HandleMovementAnimations(Vec2 dir);
  void PlayAnimation(std::string_view name);
  void AnimSetBool(std::string_view name, bool value);
  /// Timed route walker ("RunRoute"): successive offsets from the local position.
  void RunRoute(std::vector<Vec2> points);
  void QBStartPassPlay(std::vector<Vec2> points);
  /// The throw to the receiver at `position` (pass flight module).
  void PassBall(Position position);
  void UseSpeedBoost();
  void UsePlowTruckPowerup();
  /// Contact rule, on trigger contact (enter and every step it lasts). `other` may be empty.
  void HandlePlayerCollision(StateManager* other);
  /// Sprite visibility hooks for the off-screen marker.
  void OnBecameInvisible();
  void OnBecameVisible();
  /// The owner's position report (networked sessions only).
  void UpdateClientPositionServerRPC(float x, float y);
  /// Receipt on the server of a position report.
  void ReceivePositionOnServer(float x, float y);
  /// Sent by a server; nothing sends it and its receipt has no effect.
  void UpdateClientPositionClientRPC(float x, float y);

  // --- Timed routines (the component's scheduler: "RunRoute", power-up timers, ...) -----
  bool IsRoutineRunning(std::string_view name) { return routines().IsRunning(name); }

  // --- Helpers -------------------------------------------------------------------------
  int Level() const { return playerData.lvl; }
  /// World position (yards).
  Vec2 WorldPosition() const { return transform().position().xy(); }
  /// Position in the group's frame (+x toward the goal the team attacks).
  Vec2 LocalPosition() const { return transform().localPosition.xy(); }
  void SetWorldPosition(Vec2 p);
  void SetLocalPosition(Vec2 p);
  bool ActiveInHierarchy() const { return gameObject() && gameObject()->activeInHierarchy(); }
  /// The StateManager of a collider's object, if any.
  static StateManager* Of(Component& collider);
  float Delta() const;
  Referee* referee() const { return context_->referee; }
  PlayerStateDatabase* database() const { return context_->database; }
  MatchContext& context() const { return *context_; }
  /// Plays a random clip of `clips` on the player's audio source; an empty list plays nothing.
  void PlayRandomClip(const std::vector<std::string>& clips);
  /// Physics step in which the player's current engagement began (re-entries keep it).
  std::uint64_t engagedStep = 0;

 private:
  bool NetworkListening() const;
  void TickFrameList();
  Routine RouteWalk(std::vector<Vec2> points, bool mirrored);
  Routine SpeedBoostTimer(double seconds);
  Routine PlowTruckTimer(double seconds);

  MatchContext* context_;
  std::unique_ptr<PlayerAnimator> ownAnimator_;  // over the object's Animator, found by Init
  const State* currentState_ = nullptr;
  const State* previousState_ = nullptr;
};

}  // namespace kx
