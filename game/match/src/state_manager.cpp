/*
 * Runs one player: his current state, movement, animation, power-ups, contacts and network
 * position. The Update methods pass each tick to the current state's action lists, and those
 * actions call back into this class to move, animate or change state. ChangeState is the single
 * place where currentState_ is replaced, and it stops running routines, so work started for one
 * state does not leak into the next. Time comes from the referee through Delta, and services are
 * reached through the shared context, where many may be absent. Init must run first, as it fills
 * in the team data, speed and power-up counts.
 */
#include "game/match/state_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "game/match/animator_adapter.h"
#include "game/match/network_player.h"
#include "game/match/player_state_database.h"
#include "game/match/referee.h"

namespace kx {

namespace {
// Snaps an axis to -1, 0 or 1 with a dead zone: 0.05 gives 0, while 0.1 and 0.7 both give 1.
float AnimAxis(float v) { return v <= -0.1f ? -1.f : (v >= 0.1f ? 1.f : 0.f); }
}  // namespace

StateManager::StateManager(MatchContext& context) : context_(&context) {}

StateManager::~StateManager() = default;

// Without a referee this is 0, so timeInState stands still and route walks make no progress.
float StateManager::Delta() const { return context_->referee ? context_->referee->delta : 0.f; }

void StateManager::SetWorldPosition(Vec2 p) { transform().SetPosition(Vec3(p, transform().position().z)); }

void StateManager::SetLocalPosition(Vec2 p) { transform().localPosition = Vec3(p, transform().localPosition.z); }

StateManager* StateManager::Of(Component& collider) {
  GameObject* o = collider.gameObject();
  return o ? o->GetComponent<StateManager>() : nullptr;
}

// Entering and staying are handled alike, so a contact turned down at first, for example because
// the other player was a receiver without the ball, is tried again while the two still touch.
void StateManager::OnTriggerEnter(Component& other) { HandlePlayerCollision(Of(other)); }
void StateManager::OnTriggerStay(Component& other) { HandlePlayerCollision(Of(other)); }

void StateManager::Init() {
  Referee* ref = context_->referee;
  mTransform = &transform();
  // The object's animator; a player without one (headless) keeps what he was given.
  if (auto found = FindObjectAnimator(*gameObject())) {
    // ownAnimator_ keeps the adapter alive, while anim is the plain pointer used everywhere else.
    // Both must change together.
    ownAnimator_ = std::move(found);
    anim = ownAnimator_.get();
  }
  if (context_->audio) audioSource = context_->audio->CreateSource(*this);
  aiBallCarrierIndicator.present = true;
  aiBallCarrierIndicator.shown = false;
  // Everything below needs the team, so a player without one ends the game and returns with isInit
  // not set here.
  if (!team) {
    LogError("No Team on StateManager!");
    if (ref) ref->EndGame();
    return;
  }
  // The controller must be known before the AI level override, and that override must come before
  // L is read, because the power-up counts and speed derive from it.
  controller = team->controller;
  playerData = team->GetPlayerData(PlayerPosition);
  const GameType type = ref ? ref->gameType : GameType::Exhibition;
  if (controller == Controller::AI && type == GameType::Exhibition && ref && ref->gameConfig)
    playerData.lvl = ref->gameConfig->aiPlayerLevels;
  if (type != GameType::Multiplayer) mNetTransformEnabled = false;
  const int L = playerData.lvl;
  // Level 4 gives no boosts, 5 gives one, 10 gives two and 15 gives three. Running backs get the
  // same number of plow trucks.
  speedBoostCount = L > 14 ? 3 : L > 9 ? 2 : L > 4 ? 1 : 0;
  if (PlayerPosition == Position::RB) plowTruckCount = speedBoostCount;
  if (presnapAnimation.empty()) presnapAnimation = "Lineman_Presnap";
  if (ref) ref->RegisterWithPalette(homeAway, *this);
  // Each level adds 0.01, so level 25 moves 0.25 faster than baseMoveSpeed.
  activeSpeed = baseMoveSpeed + static_cast<float>(L) / 100.f;
  isInit = true;
}

void StateManager::FixedUpdate() {
  if (!ActiveInHierarchy() || !currentState_) return;
  currentState_->FixedTick(*this);
}

bool StateManager::NetworkListening() const { return context_->network && context_->network->IsListening(); }

void StateManager::TickFrameList() {
  // Time is added before the actions run, so the first tick after a state change sees one delta,
  // not zero. PeriodicFires relies on this.
  timeInState += Delta();
  currentState_->Tick(*this);
}

// Outside a listening multiplayer session every active player ticks locally. Within one, exactly
// one side should drive each player: the server ticks those not in the userControlled state, and
// the owning client ticks the one that is. The others return without ticking, so their timeInState
// does not advance either.
void StateManager::Update() {
  if (!ActiveInHierarchy() || !currentState_) return;
  const Referee* ref = context_->referee;
  if (!(ref && ref->gameType == GameType::Multiplayer && NetworkListening())) {
    TickFrameList();
    return;
  }
  NetworkSession& net = *context_->network;
  const bool steered = database() && currentState_ == database()->userControlled;
  const Vec2 w = WorldPosition();
  if (net.IsServer() && !steered) {
    x_networkMovePosition = w.x;
    y_networkMovePosition = w.y;
    TickFrameList();
  } else if (net.IsClient() && net.IsOwner(*this) && steered) {
    x_networkMovePosition = w.x;
    y_networkMovePosition = w.y;
    TickFrameList();
  }
  // Any other copy follows the network transform.
}

void StateManager::LateUpdate() {
  if (!ActiveInHierarchy() || !currentState_) return;
  // Lowered once per frame, after Update, which is why contacts also compare the physics step.
  justEngaged = false;
  currentState_->LateTick(*this);
}

// Leaves the old state and enters the new one; an inactive player ignores the call. There is no
// check for an equal target, so changing to the current state runs its exit and entry again. A
// null target is allowed and leaves the player without a state, which stops all ticking.
void StateManager::ChangeState(const State* target) {
  if (!ActiveInHierarchy()) return;
  timeInState = 0;
  // Must come before OnEnter, or a route started by an entry action would be stopped at once.
  routines().StopAll();
  StopMovementAnims();
  destinationReached = false;
  if (!selectedDefensivePlayer && userControlledPlayerIndicator.shown && !hasBall)
    userControlledPlayerIndicator.Show(false);
  if (currentState_) {
    if (currentState_->onExitDelegate) currentState_->onExitDelegate();
    currentState_->OnExit(*this);
  }
  previousState_ = currentState_;
  // Set between exit and entry: exit actions still see the old state, entry actions the new one.
  // An entry action may itself call ChangeState; that inner change completes before this call goes
  // on.
  currentState_ = target;
  if (target) {
    if (target->onEnterDelegate) target->onEnterDelegate();
    target->OnEnter(*this);
  }
  NetworkPlayer* net = context_->networkPlayer ? context_->networkPlayer : NetworkPlayer::instance();
  if (target && database() && target == database()->userControlled && net)
    net->SetCurrentControlledPlayer(PlayerPosition);
}

void StateManager::RegisterState(const std::string& id, const State* state) { allStates[id] = state; }

const State* StateManager::GetState(std::string_view id) const {
  auto it = allStates.find(id);
  return it == allStates.end() ? nullptr : it->second;
}

// True on the tick in which timeInState passes a multiple of w. With w 0.5 and a delta of 0.02, a
// time of 1.01 leaves 0.01 and fires, while 1.03 leaves 0.03 and does not. The first tick of a
// state fires too, and a period of zero or less fires on every call.
bool StateManager::PeriodicFires(float w) const {
  if (w <= 0) return true;
  return Delta() >= std::fmod(timeInState, w);
}

// The state changes first, while hasBall still has its old value. ChangeState may hide the user
// indicator in that case, so the Show calls must stay after it. Losing the ball does not change
// the state here, and the defender under user control keeps his indicator as it is.
void StateManager::SetIsBallCarrier(bool v) {
  PlayerStateDatabase* db = database();
  if (v && db) {
    const State* want = controller == Controller::AI ? db->aiControlled : db->userControlled;
    if (currentState_ != want) ChangeState(want);
  }
  AnimSetBool("HasBall", v);
  hasBall = v;
  if (!referee() || referee()->currentControlledDefender != this) {
    if (controller == Controller::Player1) userControlledPlayerIndicator.Show(v);
    else if (controller == Controller::AI) aiBallCarrierIndicator.Show(v);
  }
}

// Deselecting one of the user's players during play sends him back to blocking, so he does not
// stay in a user-steered state.
void StateManager::SetCurrentUserControlledPlayer(bool v) {
  selectedDefensivePlayer = v;
  if (controller == Controller::Player1) userControlledPlayerIndicator.Show(v);
  if (!v && controller == Controller::Player1 && referee() && referee()->inPlay && database())
    ChangeState(database()->blockState);
}

// Clears what belongs to a single play. The current state, running routines and remaining power-up
// counts are not touched, so used power-ups stay used.
void StateManager::ResetPlayerAfterPlay() {
  StopMovementAnims();
  moveSpeedModifier = 0;
  speedBoostPowerUpActive = plowTruckPowerUpActive = false;
  canPass = shouldAttack = destinationReached = isReceiver = isOutOfBounds = false;
  targetPlayer = nullptr;
  playerEngagedWith = nullptr;
  userControlledPlayerIndicator.Show(false);
  aiBallCarrierIndicator.Show(false);
  AnimSetBool("PlayStart", false);
  AnimSetBool("HasBall", false);
  AnimSetBool("Engage", false);
}

void StateManager::CleanUpPowerUps() {
  moveSpeedModifier = 0;
  speedBoostPowerUpActive = false;
  plowTruckPowerUpActive = false;
}

void StateManager::StopMovementAnims() {
  if (!anim) return;
  anim->SetFloat("vertical", 0);
  anim->SetFloat("horizontal", 0);
}

void StateManager::HandleMovementAnimations(Vec2 dir) {
  if (!anim) return;
  float h = AnimAxis(dir.x);
  // The sign flips for players who face left, so running forward gives a positive value on either
  // side: moving left with x -1 becomes 1.
  if (PlayerFacingDirection == FacingDirection::Left) h = -h;
  anim->SetFloat("horizontal", h);
  anim->SetFloat("vertical", AnimAxis(dir.y));
}

void StateManager::PlayAnimation(std::string_view name) {
  if (name.empty() || !ActiveInHierarchy() || !anim) return;
  anim->Play(name);
}

void StateManager::AnimSetBool(std::string_view name, bool value) {
  if (anim) anim->SetBool(name, value);
}

void StateManager::RunRoute(std::vector<Vec2> points) {
  // Cleared before the start so that nobody reads the previous route's arrival as this one's.
  destinationReached = false;
  routines().Start("RunRoute", &StateManager::RouteWalk, this, std::move(points),
                   PlayerFacingDirection == FacingDirection::Left);
}

// Walks the legs one after another in local space, one step per frame. The points are taken by
// value because the coroutine outlives the caller's vector. If ChangeState stops the walk,
// destinationReached stays false.
Routine StateManager::RouteWalk(std::vector<Vec2> points, bool mirrored) {
  Vec2 destination = LocalPosition();
  for (const Vec2& leg : points) {
    // Legs are offsets added to the previous target, not to where the player actually stopped, so
    // the 0.05 tolerance does not build up. From (0, 0), legs (5, 0) and (0, 3) give targets (5,
    // 0) and (5, 3).
    destination = destination + leg;
    while (Distance(LocalPosition(), destination) > 0.05f) {
      const Vec2 here = LocalPosition();
      const Vec2 next = MoveTowards(here, destination, activeSpeed * Delta());
      SetLocalPosition(next);
      Vec2 dir = UnitOrZero(next - here);
      if (mirrored) dir.x = -dir.x;
      HandleMovementAnimations(dir);
      lastMoveDir = dir;
      co_await NextFrame();
    }
  }
  destinationReached = true;
  lastMoveDir = {};
  HandleMovementAnimations({});
}

void StateManager::QBStartPassPlay(std::vector<Vec2> points) {
  canPass = true;
  RunRoute(std::move(points));
}

void StateManager::PassBall(Position position) {
  if (context_->pass) context_->pass->PassBall(*this, position);
}

void StateManager::UseSpeedBoost() {
  if (speedBoostCount <= 0) return;
  if (context_->effects) context_->effects->SpawnSpeedBoost(*this);
  speedBoostPowerUpActive = true;
  --speedBoostCount;
  const GameConfiguration* cfg = referee() ? referee()->gameConfig : nullptr;
  // Supplies the default values when there is no configuration. It dies with this call, so the
  // timer is given a copy of the duration, not the pointer.
  const GameConfiguration defaults;
  if (!cfg) cfg = &defaults;
  moveSpeedModifier += cfg->speedBoostPowerUpVal;
  routines().Start("HandleSpeedBoostPowerup", &StateManager::SpeedBoostTimer, this, static_cast<double>(cfg->speedBoostTimer));
  if (audioSource && context_->audio) audioSource->PlayOneShot(context_->audio->SpeedBoostClip());
}

void StateManager::UsePlowTruckPowerup() {
  if (plowTruckCount <= 0) return;
  if (context_->effects) context_->effects->SpawnPlowTruck(*this);
  // While this is set, HandlePlayerCollision sends any opponent it accepts to the losing state,
  // whatever the levels. Unlike the speed boost, it leaves moveSpeedModifier alone.
  plowTruckPowerUpActive = true;
  --plowTruckCount;
  const GameConfiguration* cfg = referee() ? referee()->gameConfig : nullptr;
  const float seconds = cfg ? cfg->plowtruckTimer : GameConfiguration{}.plowtruckTimer;
  routines().Start("HandlePlowtruckPowerUp", &StateManager::PlowTruckTimer, this, static_cast<double>(seconds));
  if (audioSource && context_->audio) audioSource->PlayOneShot(context_->audio->TrainClip());
}

void StateManager::PlayRandomClip(const std::vector<std::string>& clips) {
  // An empty list has no clip to give: play nothing rather than index past the end.
  if (clips.empty() || !audioSource || !context_->random) return;
  const int i = context_->random->Int(0, static_cast<int>(clips.size()));
  // Guards the index against a random source that returns a value outside the list.
  if (i < 0 || i >= static_cast<int>(clips.size())) return;
  audioSource->PlayOneShot(clips[static_cast<std::size_t>(i)]);
}

// Decides what a contact does to this player and his opponent. Contacts outside play, with himself
// or with a team-mate are ignored, and the order of the later tests matters: a player already
// losing is left alone before levels are compared.
void StateManager::HandlePlayerCollision(StateManager* other) {
  Referee* ref = referee();
  PlayerStateDatabase* db = database();
  if (!ref || !ref->inPlay || !db) return;
  StateManager* b = other;
  if (!b || b == this || b->team == team) return;
  playerEngagedWith = b;
  const State* lose = db->loseEngagementState;
  if (currentState_ == lose || b->currentState_ == lose) return;
  // The gap must be more than 10: level 20 beats level 9 outright, but against level 10 both go on
  // to the normal engagement.
  if (Level() - b->Level() > 10 || plowTruckPowerUpActive) {
    b->ChangeState(lose);
    return;
  }
  if (b->isReceiver && !b->hasBall) return;
  if (isReceiver && !hasBall) return;
  // B counts as newly engaged only when his engagement began in this very physics step: the
  // frame's justEngaged flag alone would still be up in a later step of the same frame, and
  // a re-entry (a third player joining) does not make an old engagement new.
  const std::uint64_t step = context_->physics ? context_->physics->StepIndex() : 0;
  // Lets both players engage whichever is handled first: if B entered at step 40, this player may
  // still follow in step 40 but not in step 41.
  if (b->currentState_ == engageState && !(b->justEngaged && b->engagedStep == step)) return;
  if (currentState_ == engageState && b->hasBall) return;
  if (controller == Controller::Player1 && context_->audio) PlayRandomClip(context_->audio->EngageClips());
  // Has to be read before ChangeState, after which the old state can no longer be told apart.
  const bool fresh = currentState_ != engageState;
  ChangeState(engageState);
  justEngaged = true;
  if (fresh) engagedStep = step;
}

void StateManager::OnBecameInvisible() {
  Referee* ref = referee();
  if (ref && ref->inPlay && ref->currentControlledDefender == this && context_->display)
    context_->display->SetOSI(this, true);
}

void StateManager::OnBecameVisible() {
  // Does not ask for inPlay, unlike the invisible case, so the marker can still be cleared once
  // play has stopped.
  Referee* ref = referee();
  if (ref && ref->currentControlledDefender == this && context_->display) context_->display->SetOSI(this, false);
}

// Takes one of three ways: an owning client that is not the server sends the position, a server
// stores it directly, even when it is also a client, and a client that does not own the player
// only logs an error. Without a listening session nothing happens.
void StateManager::UpdateClientPositionServerRPC(float x, float y) {
  NetworkSession* net = context_->network;
  if (!net || !net->IsListening()) return;
  if (net->IsClient()) {
    if (!net->IsOwner(*this)) {
      LogError("KX: Only the owner can invoke a ServerRpc that requires ownership!");
      return;
    }
    if (!net->IsServer()) {
      net->SendPositionToServer(*this, x, y);
      return;
    }
  }
  ReceivePositionOnServer(x, y);
}

void StateManager::ReceivePositionOnServer(float x, float y) {
  x_networkMovePosition = x;
  y_networkMovePosition = y;
}

void StateManager::UpdateClientPositionClientRPC(float, float) {}

Routine StateManager::SpeedBoostTimer(double seconds) {
  co_await WaitSeconds(seconds);
  // Sets the modifier to zero instead of subtracting the boost, so anything else added to it
  // meanwhile is cleared as well.
  moveSpeedModifier = 0;
  speedBoostPowerUpActive = false;
}

Routine StateManager::PlowTruckTimer(double seconds) {
  co_await WaitSeconds(seconds);
  plowTruckPowerUpActive = false;
}

}  // namespace kx
