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

#include "game/match/content.h"
#include "game/match/services.h"
#include "game/match/state.h"
#include "game/match/types.h"

namespace kx {

/// A marker object shown over or under a player (user marker, AI-carrier marker, pass hint).
struct PlayerMarker {
  bool present = false;  // the object exists
  bool shown = false;
  float scaleX = 1;
  void Show(bool v) {
    if (present) shown = v;
  }
};

class StateManager {
 public:
  /// `body` is the player's object; `context` the match's services. Both outlive the player.
  StateManager(PlayerBody& body, MatchContext& context);
  virtual ~StateManager();
  StateManager(const StateManager&) = delete;
  StateManager& operator=(const StateManager&) = delete;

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

  PlayerBody* mTransform = nullptr;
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
  void FixedUpdate();
  /// Frame: advances timeInState and runs the frame list (or the networked ticking).
  void Update();
  /// Steps the player's timed routines (after every Update of the frame).
  void UpdateRoutines();
  /// After the frame's movement: clears justEngaged and runs the late list.
  void LateUpdate();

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

  // --- Timed routines ----------------------------------------------------------------
  /// One step of a routine; returns true when the routine is finished.
  using RoutineStep = std::function<bool()>;
  /// Starts a routine by name; its first step runs now.
  void StartRoutine(std::string name, RoutineStep step);
  void StopRoutine(std::string_view name);
  void StopAllRoutines();
  bool IsRoutineRunning(std::string_view name) const;
  /// A routine step that waits `seconds` of game time (the referee's delta).
  RoutineStep WaitThen(float seconds, std::function<void()> then);

  // --- Helpers -------------------------------------------------------------------------
  int Level() const { return playerData.lvl; }
  Vec2 WorldPosition() const { return mTransform->WorldPosition(); }
  Vec2 LocalPosition() const { return mTransform->LocalPosition(); }
  bool ActiveInHierarchy() const { return mTransform->ActiveInHierarchy(); }
  float Delta() const;
  Referee* referee() const { return context_->referee; }
  PlayerStateDatabase* database() const { return context_->database; }
  MatchContext& context() const { return *context_; }
  /// Plays a random clip of `clips` on the player's audio source; an empty list plays nothing.
  void PlayRandomClip(const std::vector<std::string>& clips);
  /// Physics step in which the player last entered his engagement state from a contact.
  std::uint64_t engagedStep = 0;

 private:
  struct Routine {
    std::string name;
    RoutineStep step;
    bool stopped = false;
    std::uint64_t startFrame = 0;
  };
  bool NetworkListening() const;
  void TickFrameList();

  MatchContext* context_;
  const State* currentState_ = nullptr;
  const State* previousState_ = nullptr;
  std::vector<std::shared_ptr<Routine>> routines_;
};

}  // namespace kx
