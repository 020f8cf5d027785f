// The match scene built in code.
#include "game/match/match_scene.h"

#include <algorithm>
#include <set>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/match/field_geometry.h"
#include "game/match/state_library.h"
#include "game/match/state_manager.h"

namespace kx {

bool MatchControls::ButtonDown(std::string_view name) const {
  // Only the first touch counts, and the count is tested before GetTouch(0) is read.
  if (name == "TouchBegan") return input_->TouchCount() > 0 && input_->GetTouch(0).phase == TouchPhase::Began;
  return input_->GetButtonDown(name);
}

float MatchControls::Axis(std::string_view name) const {
  if (name == "PointerX") return input_->PointerX();
  if (name == "PointerY") return input_->PointerY();
  // With no finger down the touch axes read 0, which cannot be told apart from a touch at
  // coordinate 0.
  if (name == "TouchX") return input_->TouchCount() > 0 ? input_->GetTouch(0).x : 0.f;
  if (name == "TouchY") return input_->TouchCount() > 0 ? input_->GetTouch(0).y : 0.f;
  return input_->GetAxis(name);
}

namespace {

using field::kBallLayer;
using field::kFieldLayer;
using field::kPlayersLayer;

// Positions of each unit. The kicking unit and the return unit share no position, so every
// block assignment of a kick play names an opponent.
const std::vector<Position>& UnitPositions(int unit) {
  // Each list has eleven positions and is built once. The kicking unit is the offense with K in
  // place of QB; the return unit is the defense with KR in place of RC.
  static const std::vector<Position> offense = {Position::LT,  Position::LG,  Position::C,  Position::RG,
                                                Position::RT,  Position::TE,  Position::RB, Position::WR1,
                                                Position::WR2, Position::WR3, Position::QB};
  static const std::vector<Position> defense = {Position::LDE, Position::LDT, Position::RDT, Position::RDE,
                                                Position::LLB, Position::MLB, Position::RLB, Position::LC,
                                                Position::LS,  Position::RS,  Position::RC};
  static const std::vector<Position> kicking = {Position::K,   Position::LT,  Position::LG, Position::C,
                                                Position::RG,  Position::RT,  Position::TE, Position::RB,
                                                Position::WR1, Position::WR2, Position::WR3};
  static const std::vector<Position> kickReturn = {Position::KR,  Position::LDE, Position::LDT, Position::RDT,
                                                   Position::RDE, Position::LLB, Position::MLB, Position::RLB,
                                                   Position::LC,  Position::LS,  Position::RS};
  // The unit number is the group index modulo 4 from Build, so the order of these cases must match
  // the order of the group tables there.
  switch (unit) {
    case 0: return offense;
    case 1: return defense;
    case 2: return kicking;
    default: return kickReturn;
  }
}

// Creates one static zone on the field layer. The add callback picks the component type and may
// store it in the referee; as a plain function pointer it cannot capture anything, which is why
// the referee is passed in.
void AddTrigger(Engine& e, GameManager* ref, const char* name, Vec2 at, Vec2 size,
                Component* (*add)(GameObject&, GameManager*)) {
  GameObject* o = e.CreateObject(name);
  o->transform().localPosition = {at.x, at.y, 0};
  auto* box = o->AddComponent<BoxCollider2D>();
  box->isTrigger = true;
  box->layer = kFieldLayer;
  box->size = size;
  add(*o, ref);
}

bool PlayHas(const Play* p, Position pos) {
  // A null play has no positions, so the answer is false.
  return p && std::any_of(p->positions.begin(), p->positions.end(), [&](const PlayData& d) { return d.position == pos; });
}

}  // namespace

// Collects every problem found instead of stopping at the first. Build refuses to start a match if
// the list is not empty.
std::vector<std::string> CheckMatchContent(const AssetDatabase& db) {
  std::vector<std::string> out;
  for (const Playbook* pb : db.All<Playbook>()) {
    const std::string where = "Playbook \"" + pb->name() + "\": ";
    if (!pb->kickoff || pb->kickoff->name() != "Kickoff") out.push_back(where + "kickoff must be the play \"Kickoff\"");
    if (!pb->fieldGoal || pb->fieldGoal->name() != "Field Goal")
      out.push_back(where + "fieldGoal must be the play \"Field Goal\"");
    // The kicking unit is created with a K and without a QB, so a play that breaks this would not
    // fit the players on the field. A missing punt is skipped, while a missing kickoff or field
    // goal has already been reported above.
    for (const Play* k : {pb->kickoff.get(), pb->punt.get(), pb->fieldGoal.get()})
      if (k && (!PlayHas(k, Position::K) || PlayHas(k, Position::QB)))
        out.push_back(where + "kicking play \"" + k->name() + "\" needs a K and no QB");
    if (pb->kickReturn && !PlayHas(pb->kickReturn.get(), Position::MLB))
      out.push_back(where + "kick return \"" + pb->kickReturn->name() + "\" needs an MLB");
    // Each kicking play is paired with the play that faces it.
    const std::pair<const Play*, const Play*> pairs[] = {{pb->kickoff.get(), pb->kickReturn.get()},
                                                         {pb->punt.get(), pb->puntReturn.get()},
                                                         {pb->fieldGoal.get(), pb->fieldGoalBlock.get()}};
    for (auto [a, b] : pairs) {
      // Both directions are checked because each side has its own block assignments: the kickoff's
      // targets must appear in the kick return, and the return's targets in the kickoff. A pair
      // with one play missing is skipped.
      for (auto [own, opp] : {std::pair{a, b}, std::pair{b, a}}) {
        if (!own || !opp) continue;
        for (const PlayData& d : own->positions)
          if (!PlayHas(opp, d.playerToBlock))
            out.push_back("Play \"" + own->name() + "\": playerToBlock of " + PositionName(d.position) +
                          " names no opponent (" + PositionName(d.playerToBlock) + ")");
      }
    }
  }
  // Playbooks that share a play produce the same message more than once. std::unique removes only
  // adjacent duplicates, so the sort has to come first; it also makes the first message, the one
  // Build reports, independent of playbook order.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The match draws from its own seeded generator rather than from the engine's.
MatchScene::MatchScene(Engine& engine, std::uint64_t seed) : engine_(&engine), random_(seed), randomSource_(random_) {}

MatchScene::~MatchScene() {
  // The hook holds a raw pointer to the input this scene owns, so it must go before the members
  // are destroyed. The handle is set only when Build made that input itself.
  if (inputHook_) engine_->RemoveHook(inputHook_);
}

// Builds in a fixed order: check the content, fill the context, create the referee asleep, create
// everything he points to, then wake him. Each failure returns null before any engine object is
// created, and the error text is written only if the caller passed a string.
std::unique_ptr<MatchScene> MatchScene::Build(Engine& engine, const MatchSceneConfig& config, std::string* error) {
  auto fail = [&](std::string m) -> std::unique_ptr<MatchScene> {
    if (error) *error = std::move(m);
    return nullptr;
  };
  if (!config.host || !config.assets) return fail("match scene needs a host and content");
  const AssetDatabase& db = *config.assets;
  const auto* dbAsset = db.Get<PlayerStateDatabaseAsset>("Player State Database");
  if (!dbAsset) return fail("no \"Player State Database\" asset");
  if (auto problems = CheckMatchContent(db); !problems.empty()) return fail(problems.front());
  ResetMatchWorkingValues(db);

  std::unique_ptr<MatchScene> s(new MatchScene(engine, config.seed));
  // The scene works on its own copy of the state database, and the context points to that copy.
  dbAsset->CopyTo(s->database_);
  if (!s->database_.loseEngagementState) return fail("the state database has no lose-engagement state");
  if (config.input) {
    s->input_ = config.input;
  } else {
    // Without a supplied input the scene makes one and must advance it at the start of each frame.
    // A supplied input is left for its owner to advance.
    s->ownInput_ = std::make_unique<Input>();
    s->input_ = s->ownInput_.get();
    Input* in = s->input_;
    s->inputHook_ = engine.AddHook(FramePhase::BeginFrame, [in] { in->BeginFrame(); });
  }
  s->matchInput_ = std::make_unique<MatchControls>(*s->input_);
  s->physics_ = std::make_unique<EngineMatchPhysics>(engine);
  // The context lives inside the heap-allocated scene, so the addresses handed out below stay
  // valid when the unique_ptr is returned. The scene must outlive the components that use them.
  MatchContext& ctx = s->context_;
  ctx.database = &s->database_;
  ctx.input = s->matchInput_.get();
  ctx.physics = s->physics_.get();
  ctx.random = &s->randomSource_;
  const MatchPresentation& given = config.presentation;
  MatchPresentation& shown = s->presentation_;
  // Each presentation service that was not supplied is replaced by the silent one, so the match
  // can call all of them without null checks.
  shown.display = given.display ? given.display : &s->silent_.display;
  shown.overlays = given.overlays ? given.overlays : &s->silent_.overlays;
  shown.cameras = given.cameras ? given.cameras : &s->silent_.cameras;
  shown.audio = given.audio ? given.audio : &s->silent_.audio;
  shown.effects = given.effects ? given.effects : &s->silent_.effects;

  // The referee's object first: its components wake after the scene is wired (below).
  GameObject* refObject = engine.CreateObject("GameManager");
  refObject->SetActive(false);
  GameManager* ref = refObject->AddComponent<GameManager>(*config.host, shown, ctx);
  // The referee needs the context and the context needs the referee, so this pointer is filled in
  // only after the component exists. The thrower, which needs the referee, follows for the same
  // reason.
  ctx.referee = ref;
  s->thrower_ = std::make_unique<PassThrower>(*ref);
  ctx.pass = s->thrower_.get();
  s->referee = ref;

  // Parent of the player groups and the balls, so their local positions are measured from the line
  // and move with it.
  GameObject* los = engine.CreateObject("Line Of Scrimmage");
  ref->lineOfScrimmage = los;
  ref->chains = engine.CreateObject("Chains");
  const State* dive = db.Get<State>("Dive");
  // The order carries meaning: indexes 0 to 3 are home and 4 to 7 away, and index modulo 4 selects
  // the unit. Index 6 is therefore unit 2 of the away team, its kicking unit, and must line up
  // with the same entry in kGroupNames.
  GameObject** groups[8] = {&ref->homeTeamOffenseParent, &ref->homeTeamDefenseParent, &ref->homeTeamKickParent,
                            &ref->homeTeamKRParent,      &ref->awayTeamOffenseParent, &ref->awayTeamDefenseParent,
                            &ref->awayTeamKickParent,    &ref->awayTeamKRParent};
  static const char* kGroupNames[8] = {"Home Offense", "Home Defense", "Home Kick", "Home KR",
                                       "Away Offense", "Away Defense", "Away Kick", "Away KR"};
  for (int g = 0; g < 8; ++g) {
    GameObject* group = engine.CreateObject(kGroupNames[g], los);
    *groups[g] = group;
    const int unit = g % 4;
    for (Position p : UnitPositions(unit)) {
      GameObject* o = engine.CreateObject(std::string(kGroupNames[g]) + " " + PositionName(p), group);
      auto* c = o->AddComponent<CircleCollider2D>();
      c->isTrigger = true;
      c->layer = kPlayersLayer;
      c->radius = kPlayerRadius;
      StateManager* sm = o->AddComponent<StateManager>(ctx);
      sm->PlayerPosition = p;
      // The kicking unit counts as offense and the return unit as defense. Pass and catch handling
      // tell the sides apart by this value.
      sm->possession = unit == 0 || unit == 2 ? SideOfBall::Offense : SideOfBall::Defense;
      sm->homeAway = g < 4 ? HomeAway::Home : HomeAway::Away;
      sm->engageState = s->database_.engageState;
      sm->loseEngageState = s->database_.loseEngagementState;
      sm->diveState = dive;
      sm->presnapState = s->database_.defaultPresnapState;
      sm->userControlledPlayerIndicator.present = true;
      sm->playerPassIdentifier.present = true;
    }
    // Groups start inactive. Referee::GetPlayerByPosition returns only active players, which
    // matters because home and away units hold the same positions.
    group->SetActive(false);
  }

  // Balls and meters.
  GameObject* kick = engine.CreateObject("Kick Ball", los);
  kick->AddComponent<KickBallMarker>();
  auto* kc = kick->AddComponent<CircleCollider2D>();
  kc->isTrigger = true;
  kc->layer = kBallLayer;
  kc->radius = 0.2f;
  // The visible ball is a child of the kick ball, so it can be offset from the point the overlap
  // checks use. ResetBall puts it back at zero.
  GameObject* vKick = engine.CreateObject("Kick Ball Visual", kick);
  auto* kb = kick->AddComponent<KickBallHandler>();
  kb->referee = ref;
  kb->physics = ctx.physics;
  kb->vBall = &vKick->transform();
  kick->SetActive(false);
  ref->kickBall = kick;
  ref->kbHandler = kb;

  GameObject* pass = engine.CreateObject("Pass Ball", los);
  GameObject* vPass = engine.CreateObject("Pass Ball Visual", pass);
  auto* pb = pass->AddComponent<PassBallHandler>();
  pb->referee = ref;
  pb->physics = ctx.physics;
  pb->random = ctx.random;
  pb->vBall = &vPass->transform();
  pass->SetActive(false);
  ref->passBall = pass;
  ref->pbHandler = pb;
  ref->snapBallObject = engine.CreateObject("Snap Ball", los);
  ref->snapBallObject->SetActive(false);

  GameObject* bar = engine.CreateObject("Kick Power Bar");
  ref->kickPowerBar = bar->AddComponent<KickPowerBar>();
  // The bar reads the referee's delta through this pointer on each update, and so follows his
  // clock instead of the engine's.
  ref->kickPowerBar->delta = &ref->delta;
  GameObject* meter = engine.CreateObject("Kick Direction Meter");
  ref->kickDirectionMeter = meter->AddComponent<KickDirectionMeter>();
  // Asked when the meter chooses its target, not now, so the answer fits the play at that moment.
  ref->kickDirectionMeter->isKickoff = [ref] { return ref->isKickoff(); };

  // Field zones: end zones between the goal and end lines, uprights behind them, sidelines
  // outside y = +-8.
  AddTrigger(engine, ref, "Left End Zone", {-field::kEndZoneCentre, 0}, {field::kEndZoneDepth, 2 * field::kSideline},
             [](GameObject& o, GameManager* r) -> Component* { return r->leftEndzone = o.AddComponent<Endzone>(r); });
  AddTrigger(engine, ref, "Right End Zone", {field::kEndZoneCentre, 0}, {field::kEndZoneDepth, 2 * field::kSideline},
             [](GameObject& o, GameManager* r) -> Component* { return r->rightEndzone = o.AddComponent<Endzone>(r); });
  // Covers x from -60 to -57 and y from -0.75 to 0.75; the right uprights mirror it.
  AddTrigger(engine, ref, "Left Uprights", {-58.5f, 0}, {3, 1.5f},
             [](GameObject& o, GameManager* r) -> Component* { return r->leftUprights = o.AddComponent<Uprights>(r); });
  AddTrigger(engine, ref, "Right Uprights", {58.5f, 0}, {3, 1.5f},
             [](GameObject& o, GameManager* r) -> Component* { return r->rightUprights = o.AddComponent<Uprights>(r); });
  // Centred at y = 10 with height 4, it covers y from 8 to 12 and x from -70 to 70.
  AddTrigger(engine, ref, "Out Of Bounds Up", {0, 10}, {140, 4},
             [](GameObject& o, GameManager* r) -> Component* { return o.AddComponent<OutOfBounds>(r); });
  AddTrigger(engine, ref, "Out Of Bounds Down", {0, -10}, {140, 4},
             [](GameObject& o, GameManager* r) -> Component* { return o.AddComponent<OutOfBounds>(r); });
  // The uprights pointers were filled in by the AddTrigger callbacks above, so this must come
  // after them.
  ref->leftUprights->gameObject()->SetActive(false);
  ref->rightUprights->gameObject()->SetActive(false);

  for (int i = 0; i < 2; ++i) {
    auto st = std::make_unique<GameStatsContainer>();
    st->SetName(i == 0 ? "Home Stats" : "Away Stats");
    (i == 0 ? ref->homeStatsContainer : ref->awayStatsContainer) = st.get();
    // Moving the unique_ptr does not move the container, so the raw pointer just given to the
    // referee stays valid as long as the scene does.
    s->stats_.push_back(std::move(st));
  }
  // The defaults are the first plays of the local team's playbook. If the team, playbook or list
  // is missing, the referee's fields are left untouched.
  Team* local = config.host->PlayerTeam();
  if (local && local->playbook && !local->playbook->offensivePlays.empty())
    ref->defaultOffensivePlay = local->playbook->offensivePlays[0].get();
  if (local && local->playbook && !local->playbook->defensivePlays.empty())
    ref->defaultDefensivePlay = local->playbook->defensivePlays[0].get();
  refObject->SetActive(true);  // the referee wakes now, with every group wired
  return s;
}

namespace {
/// Keeps a session match's services alive as long as the scene's "Game" object.
class MatchSceneOwner : public Component {
 public:
  // Must stay declared before the scene. Members are destroyed in reverse order, so the scene,
  // whose referee was given this host, goes first.
  SessionMatchHost host;
  std::unique_ptr<MatchScene> scene;
};
}  // namespace

// The returned pointer is borrowed: the component on the "Game" object owns the scene, which ends
// with that object. On failure the reason is logged and null is returned.
MatchScene* BuildSessionMatchScene(Engine& engine, const AssetDatabase& assets, Input& input) {
  GameObject* root = engine.CreateObject("Game");
  auto* owner = root->AddComponent<MatchSceneOwner>();
  MatchSceneConfig c;
  c.host = &owner->host;
  c.assets = &assets;
  c.seed = engine.random().Int(1, 1 << 30);
  c.input = &input;
  std::string error;
  owner->scene = MatchScene::Build(engine, c, &error);
  if (!owner->scene) {
    LogError("KX: the match cannot start: " + error);
    return nullptr;
  }
  return owner->scene.get();
}

}  // namespace kx
