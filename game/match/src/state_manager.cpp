#include "game/match/state_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "game/match/network_player.h"
#include "game/match/player_state_database.h"
#include "game/match/referee.h"

namespace kx {

namespace {
float AnimAxis(float v) { return v <= -0.1f ? -1.f : (v >= 0.1f ? 1.f : 0.f); }
}  // namespace

StateManager::StateManager(PlayerBody& body, MatchContext& context)
    : mTransform(&body), context_(&context) {}

StateManager::~StateManager() = default;

float StateManager::Delta() const { return context_->referee ? context_->referee->delta : 0.f; }

void StateManager::Init() {
  Referee* ref = context_->referee;
  if (context_->audio) audioSource = context_->audio->CreateSource(*this);
  aiBallCarrierIndicator.present = true;
  aiBallCarrierIndicator.shown = false;
  if (!team) {
    LogError("No Team on StateManager!");
    if (ref) ref->EndGame();
    return;
  }
  controller = team->controller;
  playerData = team->GetPlayerData(PlayerPosition);
  const GameType type = ref ? ref->gameType : GameType::Exhibition;
  if (controller == Controller::AI && type == GameType::Exhibition && ref && ref->gameConfig)
    playerData.lvl = ref->gameConfig->aiPlayerLevels;
  if (type != GameType::Multiplayer) mNetTransformEnabled = false;
  const int L = playerData.lvl;
  speedBoostCount = L > 14 ? 3 : L > 9 ? 2 : L > 4 ? 1 : 0;
  if (PlayerPosition == Position::RB) plowTruckCount = speedBoostCount;
  if (presnapAnimation.empty()) presnapAnimation = "Lineman_Presnap";
  if (ref) ref->RegisterWithPalette(homeAway, *this);
  activeSpeed = baseMoveSpeed + static_cast<float>(L) / 100.f;
  isInit = true;
}

void StateManager::FixedUpdate() {
  if (!ActiveInHierarchy() || !currentState_) return;
  currentState_->FixedTick(*this);
}

bool StateManager::NetworkListening() const {
  return context_->network && context_->network->IsListening();
}

void StateManager::TickFrameList() {
  timeInState += Delta();
  currentState_->Tick(*this);
}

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
  justEngaged = false;
  currentState_->LateTick(*this);
}

void StateManager::ChangeState(const State* target) {
  if (!ActiveInHierarchy()) return;
  timeInState = 0;
  StopAllRoutines();
  StopMovementAnims();
  destinationReached = false;
  if (!selectedDefensivePlayer && userControlledPlayerIndicator.shown && !hasBall)
    userControlledPlayerIndicator.Show(false);
  if (currentState_) {
    if (currentState_->onExitDelegate) currentState_->onExitDelegate();
    currentState_->OnExit(*this);
  }
  previousState_ = currentState_;
  currentState_ = target;
  if (target) {
    if (target->onEnterDelegate) target->onEnterDelegate();
    target->OnEnter(*this);
  }
  if (target && database() && target == database()->userControlled && context_->networkPlayer)
    context_->networkPlayer->SetCurrentControlledPlayer(PlayerPosition);
}

void StateManager::RegisterState(const std::string& id, const State* state) {
  allStates[id] = state;
}

const State* StateManager::GetState(std::string_view id) const {
  auto it = allStates.find(id);
  return it == allStates.end() ? nullptr : it->second;
}

bool StateManager::PeriodicFires(float w) const {
  if (w <= 0) return true;
  return Delta() >= std::fmod(timeInState, w);
}

void StateManager::SetIsBallCarrier(bool v) {
  PlayerStateDatabase* db = database();
  if (v && db) {
    const State* want = controller == Controller::AI ? db->aiControlled : db->userControlled;
    if (currentState_ != want) ChangeState(want);
  }
  AnimSetBool("HasBall", v);
  hasBall = v;
  if (!referee() || referee()->currentControlledDefender != this) {
    if (controller == Controller::Player1)
      userControlledPlayerIndicator.Show(v);
    else if (controller == Controller::AI)
      aiBallCarrierIndicator.Show(v);
  }
}

void StateManager::SetCurrentUserControlledPlayer(bool v) {
  selectedDefensivePlayer = v;
  if (controller == Controller::Player1) userControlledPlayerIndicator.Show(v);
  if (!v && controller == Controller::Player1 && referee() && referee()->inPlay && database())
    ChangeState(database()->blockState);
}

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
  destinationReached = false;
  const bool mirrored = PlayerFacingDirection == FacingDirection::Left;
  struct Walk {
    std::vector<Vec2> points;
    std::size_t index = 0;
    Vec2 destination;
  };
  auto walk = std::make_shared<Walk>();
  walk->points = std::move(points);
  if (!walk->points.empty()) walk->destination = LocalPosition() + walk->points[0];
  StartRoutine("RunRoute", [this, walk, mirrored]() {
    while (walk->index < walk->points.size()) {
      const Vec2 here = LocalPosition();
      if (Vec2::Distance(here, walk->destination) > 0.05f) {
        const Vec2 next = Vec2::MoveTowards(here, walk->destination, activeSpeed * Delta());
        mTransform->SetLocalPosition(next);
        Vec2 dir = (next - here).Normalized();
        if (mirrored) dir.x = -dir.x;
        HandleMovementAnimations(dir);
        lastMoveDir = dir;
        return false;  // wait one frame
      }
      if (++walk->index < walk->points.size())
        walk->destination = walk->destination + walk->points[walk->index];
    }
    destinationReached = true;
    lastMoveDir = {};
    HandleMovementAnimations({});
    return true;
  });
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
  const GameConfiguration defaults;
  if (!cfg) cfg = &defaults;
  moveSpeedModifier += cfg->speedBoostPowerUpVal;
  StartRoutine("HandleSpeedBoostPowerup", WaitThen(cfg->speedBoostTimer, [this] {
                 moveSpeedModifier = 0;
                 speedBoostPowerUpActive = false;
               }));
  if (audioSource && context_->audio) audioSource->PlayOneShot(context_->audio->SpeedBoostClip());
}

void StateManager::UsePlowTruckPowerup() {
  if (plowTruckCount <= 0) return;
  if (context_->effects) context_->effects->SpawnPlowTruck(*this);
  plowTruckPowerUpActive = true;
  --plowTruckCount;
  const GameConfiguration* cfg = referee() ? referee()->gameConfig : nullptr;
  const float seconds = cfg ? cfg->plowtruckTimer : GameConfiguration{}.plowtruckTimer;
  StartRoutine("HandlePlowtruckPowerUp",
               WaitThen(seconds, [this] { plowTruckPowerUpActive = false; }));
  if (audioSource && context_->audio) audioSource->PlayOneShot(context_->audio->TrainClip());
}

void StateManager::PlayRandomClip(const std::vector<std::string>& clips) {
  // An empty list has no clip to give: play nothing rather than index past the end.
  if (clips.empty() || !audioSource || !context_->random) return;
  const int i = context_->random->Int(0, static_cast<int>(clips.size()));
  if (i < 0 || i >= static_cast<int>(clips.size())) return;
  audioSource->PlayOneShot(clips[static_cast<std::size_t>(i)]);
}

void StateManager::HandlePlayerCollision(StateManager* other) {
  Referee* ref = referee();
  PlayerStateDatabase* db = database();
  if (!ref || !ref->inPlay || !db) return;
  StateManager* b = other;
  if (!b || b == this || b->team == team) return;
  playerEngagedWith = b;
  const State* lose = db->loseEngagementState;
  if (currentState_ == lose || b->currentState_ == lose) return;
  if (Level() - b->Level() > 10 || plowTruckPowerUpActive) {
    b->ChangeState(lose);
    return;
  }
  if (b->isReceiver && !b->hasBall) return;
  if (isReceiver && !hasBall) return;
  // An engagement that began in an earlier physics step is not a new one, even while the
  // frame's justEngaged flag is still up (several steps can run in one frame).
  const std::uint64_t step = context_->physics ? context_->physics->StepIndex() : 0;
  if (b->currentState_ == engageState && !(b->justEngaged && b->engagedStep == step)) return;
  if (currentState_ == engageState && b->hasBall) return;
  if (controller == Controller::Player1 && context_->audio)
    PlayRandomClip(context_->audio->EngageClips());
  ChangeState(engageState);
  justEngaged = true;
  engagedStep = step;
}

void StateManager::OnBecameInvisible() {
  Referee* ref = referee();
  if (ref && ref->inPlay && ref->currentControlledDefender == this && context_->display)
    context_->display->SetOSI(this, true);
}

void StateManager::OnBecameVisible() {
  Referee* ref = referee();
  if (ref && ref->currentControlledDefender == this && context_->display)
    context_->display->SetOSI(this, false);
}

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

void StateManager::StartRoutine(std::string name, RoutineStep step) {
  if (step()) return;  // finished within its first step
  routines_.push_back(
      std::make_shared<Routine>(Routine{std::move(name), std::move(step), false, context_->frame}));
}

void StateManager::StopRoutine(std::string_view name) {
  for (auto& r : routines_)
    if (r->name == name) r->stopped = true;
}

void StateManager::StopAllRoutines() {
  for (auto& r : routines_) r->stopped = true;
}

bool StateManager::IsRoutineRunning(std::string_view name) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [&](const auto& r) { return !r->stopped && r->name == name; });
}

void StateManager::UpdateRoutines() {
  const auto snapshot = routines_;
  for (const auto& r : snapshot) {
    if (r->stopped || r->startFrame >= context_->frame) continue;
    if (r->step()) r->stopped = true;
  }
  std::erase_if(routines_, [](const auto& r) { return r->stopped; });
}

StateManager::RoutineStep StateManager::WaitThen(float seconds, std::function<void()> then) {
  auto remaining = std::make_shared<float>(seconds);
  auto started = std::make_shared<bool>(false);
  return [this, remaining, started, then = std::move(then)]() {
    if (!*started) {
      *started = true;
      if (*remaining > 0) return false;
    } else {
      *remaining -= Delta();
      if (*remaining > 1e-5f) return false;
    }
    then();
    return true;
  };
}

}  // namespace kx
