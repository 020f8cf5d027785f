/*
 * Defines how player states, their actions and the table of special states are read from assets,
 * then checked and reset. RegisterPlayerStateTypes installs the readers: a state fills its five
 * action lists, and an action's own fields are read by passing a ReaderVisitor to its Fields
 * method. Once assets are loaded, CopyTo turns the table's references into the plain pointers that
 * CheckDatabasePairings inspects. Because action and state assets are shared between players,
 * ResetMatchWorkingValues must clear what a match has left in them.
 */
#include "game/match/state_library.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "game/match/actions.h"
#include "game/match/field_geometry.h"
#include "game/match/kick_ball.h"

namespace kx {

std::optional<int> MatchLayer(std::string_view name) {
  // The transparent comparator std::less<> lets find take the string_view directly, without
  // building a std::string for each lookup.
  static const std::map<std::string, int, std::less<>> kLayers = {
      {"Default", 0}, {"Players", field::kPlayersLayer}, {"Ball", field::kBallLayer}, {"Field", field::kFieldLayer}};
  auto it = kLayers.find(name);
  if (it == kLayers.end()) return std::nullopt;
  return it->second;
}

namespace {

// Reads an action's fields with the asset reader (which reports unknown and ill-typed keys).
class ReaderVisitor final : public ActionFieldVisitor {
 public:
  explicit ReaderVisitor(AssetReader& r) : r_(r) {}
  void Field(const char* name, float& v) override { r_.Field(name, v); }
  void Field(const char* name, int& v) override {
    // The reader works on int32_t, so the value passes through a local. It starts from the current
    // value, and v is written only when the read succeeds, which keeps the action's default
    // otherwise.
    int32_t n = v;
    if (r_.Field(name, n)) v = n;
  }
  void Field(const char* name, bool& v) override { r_.Field(name, v); }
  void Field(const char* name, Vec2& v) override {
    // Both components are read into a temporary and assigned together, so a failed read cannot
    // leave v with only one of them changed.
    float xy[2] = {v.x, v.y};
    if (r_.Floats(name, xy, 2)) v = {xy[0], xy[1]};
  }
  void Field(const char* name, std::vector<Vec2>& v) override {
    r_.List(name, v, [](AssetReader& e, Vec2& p) {
      e.Field("x", p.x);
      e.Field("y", p.y);
    });
  }
  void Field(const char* name, std::string& v) override { r_.Field(name, v); }
  void Field(const char* name, AssetRef<State>& v) override { r_.Ref(name, v); }
  void Mask(const char* name, LayerMask& v) override {
    std::vector<std::string> layers;
    if (!r_.Field(name, layers)) return;
    // The mask is built from nothing and replaces the old one instead of adding to it: a list of
    // "Players" and "Ball" gives exactly those two layers, whatever the default was. When the read
    // above returns false, the default stays.
    LayerMask m = LayerMask::Nothing();
    for (const std::string& l : layers) {
      std::optional<int> n = MatchLayer(l);
      if (!n) r_.Fail(name, fmt::format("unknown layer \"{}\"", l));
      m = m | LayerMask::Of(*n);
    }
    v = m;
  }

 private:
  AssetReader& r_;
};

void ReadActionList(AssetReader& r, const char* key, ActionList& list) {
  r.RefOrInlineList(key, list);
  // An entry must have a name or an inline object. One with a name but no pointer yet passes here,
  // so this check does not prove that the named action exists.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name.empty() && !list[i].ptr) r.Fail(fmt::format("{}[{}]", key, i), "empty action entry");
}

template <class... Kinds>
struct KindList {
  // The fold over the comma operator registers the kinds one by one in the order of the pack.
  // Names builds its list from the same pack, so a kind added to PlayerKinds appears in both.
  static void Register(AssetDatabase& db) { (RegisterActionKind<Kinds>(db), ...); }
  static std::vector<std::string> Names() { return {std::string(Kinds::kKind)...}; }
};

using namespace actions;
using PlayerKinds =
    KindList<Player1Move, AIMove, DiveAction, PlaySetup, PlayPresnapAnimation, actions::PlayAnimation, SetAnimTrigger, SetLastMoveDirAnim,
             actions::ChangeState, SetBlockState, NewDestinationReached, GiveControlAction, GiveUserControlImmediatelyAction,
             actions::SetCurrentBallCarrier, SetIsReceiver, SetHasBallAction, DecideController, StateTimerExit, PassDrop, AIDoPass,
             QBCanHike, TakeHandoff, PassRoute, ZoneCoverDrop, CheckZoneCover, CoverReceiver, SpyQBAction, SetAutoRush, ManCoverage,
             BlockPlayer, PassBlockAction, StartEngagement, HandleEngagement, HandleLoseEngagement, LoseEngagementTimer>;

}  // namespace

// Reads the two fields that every action has, then lets the action name its own through the
// virtual Fields call. A new kind therefore needs no change here as long as its Fields method
// visits everything that is authored.
void ReadActionFields(AssetReader& r, StateAction& a) {
  r.Field("Notes", a.Notes);
  r.Ref("nextState", a.nextState);
  ReaderVisitor v(r);
  a.Fields(v);
}

void RegisterPlayerStateTypes(AssetDatabase& db) {
  db.Register<State>("State", [](AssetReader& r, State& s) {
    r.Field("Notes", s.Notes);
    ReadActionList(r, "onEnterActions", s.onEnterActions);
    ReadActionList(r, "onExitActions", s.onExitActions);
    ReadActionList(r, "fixedUpdateActions", s.fixedUpdateActions);
    ReadActionList(r, "updateActions", s.updateActions);
    ReadActionList(r, "lateUpdateActions", s.lateUpdateActions);
  });
  db.Register<PlayerStateDatabaseAsset>("PlayerStateDatabase", [](AssetReader& r, PlayerStateDatabaseAsset& d) {
    // Pairs each key with the address of its member so that one loop can treat all slots alike. A
    // new slot needs a row here and a line in CopyTo, or it never reaches the running match.
    const std::pair<const char*, AssetRef<State>*> slots[] = {{"catchKickState", &d.catchKickState},
                                                              {"blockState", &d.blockState},
                                                              {"giveControl", &d.giveControl},
                                                              {"userControlled", &d.userControlled},
                                                              {"aiControlled", &d.aiControlled},
                                                              {"engageState", &d.engageState},
                                                              {"loseEngagementState", &d.loseEngagementState},
                                                              {"defaultPresnapState", &d.defaultPresnapState}};
    for (auto [key, slot] : slots) {
      // Tested separately from the Ref call so that an absent key gets its own message.
      if (!r.Has(key)) r.Fail(key, "missing state name");
      r.Ref(key, *slot);
    }
  });
  PlayerKinds::Register(db);
  RegisterKickingActionKinds(db);  // the kicker's and returner's kinds live in kick_ball.h
}

std::vector<std::string> PlayerActionKindNames() { return PlayerKinds::Names(); }

// Works in two passes: the first reaches actions through the states' lists, the second takes those
// the database itself lists, including any that no state uses. An action met in both, or shared by
// several states, is reset more than once, which is harmless because a reset only restores first
// values.
void ResetMatchWorkingValues(const AssetDatabase& db) {
  for (State* s : db.All<State>()) {
    // A flag left true would stop the state's lists from running, since they run only while it is
    // false.
    s->forceExit = false;
    for (const ActionList* list :
         {&s->onEnterActions, &s->onExitActions, &s->fixedUpdateActions, &s->updateActions, &s->lateUpdateActions})
      for (const AssetRef<StateAction>& a : *list)
        if (a) a->ResetWorkingValues();
  }
  for (StateAction* a : db.All<StateAction>()) a->ResetWorkingValues();
}

// Copies plain pointers without ownership, so the assets must outlive the table that receives
// them.
void PlayerStateDatabaseAsset::CopyTo(PlayerStateDatabase& db) const {
  db.catchKickState = catchKickState.get();
  db.blockState = blockState.get();
  db.giveControl = giveControl.get();
  db.userControlled = userControlled.get();
  db.aiControlled = aiControlled.get();
  db.engageState = engageState.get();
  db.loseEngagementState = loseEngagementState.get();
  db.defaultPresnapState = defaultPresnapState.get();
}

namespace {
// Compares kind names, not types, and skips null entries, so an unresolved action counts as
// absent.
bool ListHas(const ActionList& list, std::string_view kind) {
  return std::any_of(list.begin(), list.end(), [&](const AssetRef<StateAction>& a) { return a && a->Kind() == kind; });
}
}  // namespace

// Appends a message for each failed row and returns true only if this call added none. The list
// may already hold errors from earlier checks, which is why its size is noted first.
bool CheckDatabasePairings(const PlayerStateDatabase& db, std::vector<std::string>& errors) {
  const std::size_t before = errors.size();
  struct Need {
    const char* slot;
    const State* state;
    bool entry;  // entry list, else frame list
    const char* kind;
  };
  // Each row demands one kind in one list of one slot. A slot with two rows, such as engageState,
  // is reported twice when it is not set.
  const Need needs[] = {
      {"userControlled", db.userControlled, false, "Player1Move"},
      {"aiControlled", db.aiControlled, false, "AIMove"},
      {"engageState", db.engageState, true, "StartEngagement"},
      {"engageState", db.engageState, false, "HandleEngagement"},
      {"loseEngagementState", db.loseEngagementState, true, "HandleLoseEngagement"},
      {"loseEngagementState", db.loseEngagementState, false, "LoseEngagementTimer"},
      {"defaultPresnapState", db.defaultPresnapState, true, "PlaySetup"},
      {"defaultPresnapState", db.defaultPresnapState, true, "PlayPresnapAnimation"},
      {"blockState", db.blockState, false, "BlockPlayer"},
      {"giveControl", db.giveControl, false, "GiveControlAction"},
  };
  for (const Need& n : needs) {
    if (!n.state) {
      errors.push_back(fmt::format("player state database: {} is not set", n.slot));
      continue;
    }
    if (!ListHas(n.entry ? n.state->onEnterActions : n.state->updateActions, n.kind))
      errors.push_back(fmt::format("player state database: {} (\"{}\") lacks {} in its {} list", n.slot,
                                   n.state->name(), n.kind, n.entry ? "entry" : "frame"));
  }
  return errors.size() == before;
}

}  // namespace kx
