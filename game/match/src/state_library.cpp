#include "game/match/state_library.h"

#include <algorithm>
#include <fstream>
#include <set>

#include <fmt/format.h>

#include "game/match/actions.h"

namespace kx {

using nlohmann::json;

void ActionKindRegistry::Register(std::string kind, Factory factory) {
  factories_[std::move(kind)] = std::move(factory);
}

std::unique_ptr<StateAction> ActionKindRegistry::Create(std::string_view kind) const {
  auto it = factories_.find(kind);
  return it == factories_.end() ? nullptr : it->second();
}

std::vector<std::string> ActionKindRegistry::Kinds() const {
  std::vector<std::string> out;
  for (const auto& [k, f] : factories_) out.push_back(k);
  return out;
}

void RegisterPlayerActionKinds(ActionKindRegistry& r) {
  using namespace actions;
  r.Register<Player1Move>();
  r.Register<AIMove>();
  r.Register<DiveAction>();
  r.Register<PlaySetup>();
  r.Register<PlayPresnapAnimation>();
  r.Register<PlayAnimation>();
  r.Register<SetAnimTrigger>();
  r.Register<SetLastMoveDirAnim>();
  r.Register<actions::ChangeState>();
  r.Register<SetBlockState>();
  r.Register<NewDestinationReached>();
  r.Register<GiveControlAction>();
  r.Register<GiveUserControlImmediatelyAction>();
  r.Register<actions::SetCurrentBallCarrier>();
  r.Register<SetIsReceiver>();
  r.Register<SetHasBallAction>();
  r.Register<DecideController>();
  r.Register<StateTimerExit>();
  r.Register<PassDrop>();
  r.Register<AIDoPass>();
  r.Register<QBCanHike>();
  r.Register<TakeHandoff>();
  r.Register<PassRoute>();
  r.Register<ZoneCoverDrop>();
  r.Register<CheckZoneCover>();
  r.Register<CoverReceiver>();
  r.Register<SpyQBAction>();
  r.Register<SetAutoRush>();
  r.Register<ManCoverage>();
  r.Register<BlockPlayer>();
  r.Register<PassBlockAction>();
  r.Register<StartEngagement>();
  r.Register<HandleEngagement>();
  r.Register<HandleLoseEngagement>();
  r.Register<LoseEngagementTimer>();
}

std::optional<int> DefaultMatchLayer(std::string_view name) {
  static const std::map<std::string, int, std::less<>> kLayers = {
      {"Default", 0}, {"Players", 8}, {"Ball", 9}, {"Field", 10}};
  auto it = kLayers.find(name);
  if (it == kLayers.end()) return std::nullopt;
  return it->second;
}

namespace {

const char* const kListKeys[] = {"onEnterActions", "onExitActions", "fixedUpdateActions",
                                  "updateActions", "lateUpdateActions"};

// Reads an action's fields from its JSON object and reports what it could not read.
class JsonFieldReader final : public ActionFieldVisitor {
 public:
  JsonFieldReader(const json& obj, std::string where, const std::map<std::string, State*, std::less<>>& states,
                  const LayerResolver& layers, std::vector<std::string>& errors)
      : obj_(obj), where_(std::move(where)), states_(states), layers_(layers), errors_(errors) {}

  void Field(const char* name, float& v) override {
    if (const json* j = Take(name)) {
      if (j->is_number()) v = j->get<float>();
      else Error(name, "expected a number");
    }
  }
  void Field(const char* name, int& v) override {
    if (const json* j = Take(name)) {
      if (j->is_number_integer()) v = j->get<int>();
      else Error(name, "expected an integer");
    }
  }
  void Field(const char* name, bool& v) override {
    if (const json* j = Take(name)) {
      if (j->is_boolean()) v = j->get<bool>();
      else Error(name, "expected true or false");
    }
  }
  void Field(const char* name, Vec2& v) override {
    if (const json* j = Take(name)) {
      if (!ReadVec(*j, v)) Error(name, "expected [x, y]");
    }
  }
  void Field(const char* name, std::vector<Vec2>& v) override {
    const json* j = Take(name);
    if (!j) return;
    if (!j->is_array()) return Error(name, "expected a list of [x, y]");
    std::vector<Vec2> out;
    for (std::size_t i = 0; i < j->size(); ++i) {
      Vec2 p;
      if (!ReadVec((*j)[i], p)) return Error(fmt::format("{}[{}]", name, i), "expected [x, y]");
      out.push_back(p);
    }
    v = std::move(out);
  }
  void Field(const char* name, std::string& v) override {
    if (const json* j = Take(name)) {
      if (j->is_string()) v = j->get<std::string>();
      else Error(name, "expected a string");
    }
  }
  void Field(const char* name, const State*& v) override {
    const json* j = Take(name);
    if (!j || j->is_null()) return;
    if (!j->is_string()) return Error(name, "expected a state name");
    const std::string s = j->get<std::string>();
    if (s.empty()) {
      v = nullptr;
      return;
    }
    auto it = states_.find(s);
    if (it == states_.end()) return Error(name, fmt::format("unknown state \"{}\"", s));
    v = it->second;
  }
  void Mask(const char* name, LayerMask& v) override {
    const json* j = Take(name);
    if (!j) return;
    if (!j->is_array()) return Error(name, "expected a list of layer names");
    LayerMask m = 0;
    for (const auto& e : *j) {
      std::optional<int> layer = e.is_string() ? layers_(e.get<std::string>()) : std::nullopt;
      if (!layer || *layer < 0 || *layer > 31)
        return Error(name, fmt::format("unknown layer {}", e.dump()));
      m |= LayerMask{1} << *layer;
    }
    v = m;
  }

  /// Reports keys no field took.
  void CheckUnknown(const std::set<std::string>& reserved) {
    for (const auto& [k, val] : obj_.items())
      if (!taken_.count(k) && !reserved.count(k)) Error(k, "unknown field");
  }

 private:
  const json* Take(const char* name) {
    auto it = obj_.find(name);
    if (it == obj_.end()) return nullptr;
    taken_.insert(name);
    return &*it;
  }
  static bool ReadVec(const json& j, Vec2& v) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    v = {j[0].get<float>(), j[1].get<float>()};
    return true;
  }
  void Error(const std::string& field, const std::string& what) {
    errors_.push_back(fmt::format("{}.{}: {}", where_, field, what));
  }

  const json& obj_;
  std::string where_;
  const std::map<std::string, State*, std::less<>>& states_;
  const LayerResolver& layers_;
  std::vector<std::string>& errors_;
  std::set<std::string> taken_;
};

std::string TypeOf(const json& j) {
  auto it = j.find("type");
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

PlayerStateLibrary::PlayerStateLibrary(const ActionKindRegistry& kinds, LayerResolver layers)
    : kinds_(&kinds), layers_(std::move(layers)) {}

bool PlayerStateLibrary::Load(const std::vector<StateSource>& sources,
                              std::vector<std::string>& errors) {
  const std::size_t errorsBefore = errors.size();
  auto err = [&](const std::string& file, const std::string& what) {
    errors.push_back(fmt::format("{}: {}", file, what));
  };

  // Pass 1: create every named state, action and database so names resolve in any order.
  std::vector<std::unique_ptr<State>> newStates;
  std::vector<std::unique_ptr<StateAction>> newActions;
  auto stateNames = stateByName_;
  auto actionNames = actionByName_;
  std::map<std::string, std::unique_ptr<DatabaseAsset>, std::less<>> newDatabases;
  struct Pending {
    const StateSource* src;
    std::string type;
    void* target;
  };
  std::vector<Pending> pending;
  for (const auto& src : sources) {
    const json& j = src.json;
    if (!j.is_object()) {
      err(src.file, "expected a JSON object");
      continue;
    }
    const std::string type = TypeOf(j);
    auto nameIt = j.find("name");
    if (nameIt == j.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
      err(src.file, "name: missing or empty");
      continue;
    }
    const std::string name = nameIt->get<std::string>();
    if (type == "PlayerState") {
      if (stateNames.count(name)) {
        err(src.file, fmt::format("name: state \"{}\" defined twice", name));
        continue;
      }
      auto s = std::make_unique<State>();
      s->name = name;
      stateNames[name] = s.get();
      pending.push_back({&src, type, s.get()});
      newStates.push_back(std::move(s));
    } else if (type == "StateAction") {
      auto kindIt = j.find("kind");
      const std::string kind =
          kindIt != j.end() && kindIt->is_string() ? kindIt->get<std::string>() : "";
      auto a = kinds_->Create(kind);
      if (!a) {
        err(src.file, fmt::format("kind: unknown action kind \"{}\"", kind));
        continue;
      }
      if (actionNames.count(name)) {
        err(src.file, fmt::format("name: action \"{}\" defined twice", name));
        continue;
      }
      actionNames[name] = a.get();
      pending.push_back({&src, type, a.get()});
      newActions.push_back(std::move(a));
    } else if (type == "PlayerStateDatabase") {
      if (databases_.count(name) || newDatabases.count(name)) {
        err(src.file, fmt::format("name: database \"{}\" defined twice", name));
        continue;
      }
      auto d = std::make_unique<DatabaseAsset>();
      pending.push_back({&src, type, d.get()});
      newDatabases[name] = std::move(d);
    } else {
      err(src.file, fmt::format("type: unknown asset type \"{}\"", type));
    }
  }

  // Pass 2: fill fields and resolve references.
  auto readAction = [&](StateAction& a, const json& j, const std::string& where) {
    JsonFieldReader reader(j, where, stateNames, layers_, errors);
    std::string notes = a.Notes;
    reader.Field("Notes", notes);
    a.Notes = notes;
    reader.Field("nextState", a.nextState);
    a.Fields(reader);
    reader.CheckUnknown({"type", "name", "kind"});
  };
  for (const Pending& p : pending) {
    const json& j = p.src->json;
    const std::string& file = p.src->file;
    if (p.type == "StateAction") {
      readAction(*static_cast<StateAction*>(p.target), j, file);
    } else if (p.type == "PlayerState") {
      State& s = *static_cast<State*>(p.target);
      std::set<std::string> known = {"type", "name", "Notes"};
      if (auto n = j.find("Notes"); n != j.end()) {
        if (n->is_string()) s.Notes = n->get<std::string>();
        else err(file, "Notes: expected a string");
      }
      ActionList* lists[] = {&s.onEnterActions, &s.onExitActions, &s.fixedUpdateActions,
                             &s.updateActions, &s.lateUpdateActions};
      for (int li = 0; li < 5; ++li) {
        const char* key = kListKeys[li];
        known.insert(key);
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (!it->is_array()) {
          err(file, fmt::format("{}: expected a list of actions", key));
          continue;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
          const json& e = (*it)[i];
          const std::string where = fmt::format("{}: {}[{}]", file, key, i);
          if (e.is_string() && !e.get<std::string>().empty()) {
            auto found = actionNames.find(e.get<std::string>());
            if (found == actionNames.end())
              errors.push_back(fmt::format("{}: unknown action \"{}\"", where, e.get<std::string>()));
            else
              lists[li]->push_back(found->second);
          } else if (e.is_object() && !e.empty()) {
            auto kindIt = e.find("kind");
            const std::string kind =
                kindIt != e.end() && kindIt->is_string() ? kindIt->get<std::string>() : "";
            auto a = kinds_->Create(kind);
            if (!a) {
              errors.push_back(fmt::format("{}.kind: unknown action kind \"{}\"", where, kind));
              continue;
            }
            readAction(*a, e, where);
            lists[li]->push_back(a.get());
            newActions.push_back(std::move(a));
          } else {
            errors.push_back(fmt::format("{}: empty action entry", where));
          }
        }
      }
      for (const auto& [k, v] : j.items())
        if (!known.count(k)) err(file, fmt::format("{}: unknown field", k));
    } else {
      PlayerStateDatabase& db = static_cast<DatabaseAsset*>(p.target)->states;
      const std::pair<const char*, const State**> slots[] = {
          {"catchKickState", &db.catchKickState},
          {"blockState", &db.blockState},
          {"giveControl", &db.giveControl},
          {"userControlled", &db.userControlled},
          {"aiControlled", &db.aiControlled},
          {"engageState", &db.engageState},
          {"loseEngagementState", &db.loseEngagementState},
          {"defaultPresnapState", &db.defaultPresnapState}};
      std::set<std::string> known = {"type", "name"};
      for (auto [key, slot] : slots) {
        known.insert(key);
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) {
          err(file, fmt::format("{}: missing state name", key));
          continue;
        }
        auto found = stateNames.find(it->get<std::string>());
        if (found == stateNames.end())
          err(file, fmt::format("{}: unknown state \"{}\"", key, it->get<std::string>()));
        else
          *slot = found->second;
      }
      for (const auto& [k, v] : j.items())
        if (!known.count(k)) err(file, fmt::format("{}: unknown field", k));
    }
  }

  if (errors.size() != errorsBefore) return false;
  for (auto& s : newStates) states_.push_back(std::move(s));
  for (auto& a : newActions) actions_.push_back(std::move(a));
  stateByName_ = std::move(stateNames);
  actionByName_ = std::move(actionNames);
  for (auto& [n, d] : newDatabases) databases_[n] = std::move(d);
  return true;
}

bool PlayerStateLibrary::LoadFolder(const std::filesystem::path& folder,
                                    std::vector<std::string>& errors) {
  std::vector<StateSource> sources;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  if (ec) {
    errors.push_back(fmt::format("{}: cannot read folder: {}", folder.string(), ec.message()));
    return false;
  }
  std::sort(files.begin(), files.end());
  bool ok = true;
  for (const auto& f : files) {
    std::ifstream in(f);
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded()) {
      errors.push_back(fmt::format("{}: not valid JSON", f.string()));
      ok = false;
      continue;
    }
    const std::string type = TypeOf(j);
    if (type == "PlayerState" || type == "StateAction" || type == "PlayerStateDatabase")
      sources.push_back({f.string(), std::move(j)});
  }
  return Load(sources, errors) && ok;
}

const State* PlayerStateLibrary::FindState(std::string_view name) const {
  auto it = stateByName_.find(name);
  return it == stateByName_.end() ? nullptr : it->second;
}

StateAction* PlayerStateLibrary::FindAction(std::string_view name) const {
  auto it = actionByName_.find(name);
  return it == actionByName_.end() ? nullptr : it->second;
}

bool PlayerStateLibrary::FillDatabase(std::string_view name, PlayerStateDatabase& db) const {
  auto it = databases_.find(name);
  if (it == databases_.end()) return false;
  const PlayerStateDatabase& s = it->second->states;
  db.catchKickState = s.catchKickState;
  db.blockState = s.blockState;
  db.giveControl = s.giveControl;
  db.userControlled = s.userControlled;
  db.aiControlled = s.aiControlled;
  db.engageState = s.engageState;
  db.loseEngagementState = s.loseEngagementState;
  db.defaultPresnapState = s.defaultPresnapState;
  return true;
}

std::vector<std::string> PlayerStateLibrary::StateNames() const {
  std::vector<std::string> out;
  for (const auto& [n, s] : stateByName_) out.push_back(n);
  return out;
}

std::vector<std::string> PlayerStateLibrary::DatabaseNames() const {
  std::vector<std::string> out;
  for (const auto& [n, d] : databases_) out.push_back(n);
  return out;
}

namespace {
bool ListHas(const ActionList& list, std::string_view kind) {
  return std::any_of(list.begin(), list.end(), [&](const StateAction* a) { return a->Kind() == kind; });
}
}  // namespace

bool CheckDatabasePairings(const PlayerStateDatabase& db, std::vector<std::string>& errors) {
  const std::size_t before = errors.size();
  struct Need {
    const char* slot;
    const State* state;
    bool entry;  // entry list, else frame list
    const char* kind;
  };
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
                                   n.state->name, n.kind, n.entry ? "entry" : "frame"));
  }
  return errors.size() == before;
}

}  // namespace kx
