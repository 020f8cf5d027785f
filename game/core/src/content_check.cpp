/*
 * Checks the loaded game content against rules that the asset readers do not enforce, and prints
 * the findings. RunContentCheck loads the database, gathers the load errors, the findings of
 * Checker and those of the rules passed in, and turns them into a text report and a result code.
 * Checker first looks for the assets the game needs by name, then fetches the three registries,
 * then walks the assets type by type, adding to one shared error list. A finding does not stop the
 * run, so one pass reports as much as it can. The asset types must be registered before the
 * database is loaded.
 */
#include "game/core/content_check.h"

#include <ostream>
#include <set>

#include <fmt/format.h>

#include "game/core/censor.h"
#include "game/core/content.h"
#include "game/core/content_names.h"
#include "game/core/global_sprites.h"
#include "game/core/registries.h"
#include "game/core/ui_announcement.h"

namespace kx {

// Must run before RunContentCheck, which loads the database but registers no types itself.
void RegisterCoreAssetTypes(AssetDatabase& db) {
  RegisterContentTypes(db);
  RegisterRegistryTypes(db);
  RegisterAnnouncementTypes(db);
  RegisterGlobalSpritesType(db);
}

namespace {

// Holds the state of one pass: the registries found and the errors so far. Run moves the error
// list out, so each pass uses a new Checker.
class Checker {
 public:
  explicit Checker(const AssetDatabase& db) : db_(db) {}

  std::vector<AssetError> Run() {
    CheckNamedAssets();
    // The registries are fetched before the loops because the play, jersey and logo checks compare
    // against them. One that is absent stays null and its membership tests are skipped, so its
    // loss shows up as a single missing asset and not as an error on every item that should be
    // listed in it.
    jerseys_ = db_.Get<JerseySetResourceManager>(kJerseySetRegistryName);
    logos_ = db_.Get<SpriteSetResourceManager>(kLogoRegistryName);
    plays_ = db_.Get<PlayResourceManager>(kPlayRegistryName);
    for (Formation* f : db_.All<Formation>()) CheckFormation(*f);
    for (Play* p : db_.All<Play>()) CheckPlay(*p);
    for (Playbook* b : db_.All<Playbook>()) CheckPlaybook(*b);
    for (JerseySet* j : db_.All<JerseySet>()) CheckJerseySet(*j);
    for (Team* t : db_.All<Team>()) CheckTeam(*t);
    for (StringDatabase* b : db_.All<StringDatabase>()) CheckJerseyBundle(*b);
    for (SpriteBundle* b : db_.All<SpriteBundle>()) CheckLogoBundle(*b);
    for (TeamsDatabase* t : db_.All<TeamsDatabase>()) CheckTeamsTable(*t);
    // A member is not moved implicitly on return, so without std::move the whole list would be
    // copied.
    return std::move(errors_);
  }

 private:
  // Ties a finding to the asset's source file and to a field path such as positions[3].position,
  // so that the entry can be found in the data.
  void Error(const Asset& a, std::string field, std::string message) {
    errors_.push_back(AssetError{a.file(), std::move(field), std::move(message)});
  }
  // There is no asset to take a file from, so the finding carries the placeholder "(content)" and
  // an empty field.
  void Missing(std::string_view type, std::string_view name) {
    errors_.push_back(AssetError{"(content)", "", fmt::format("missing {} '{}'", type, name)});
  }

  // T is part of the lookup, while the label serves only the message.
  template <class T>
  void Require(std::string_view name, std::string_view label) {
    if (!db_.Get<T>(name)) Missing(label, name);
  }

  void CheckNamedAssets() {
    Require<JerseySetResourceManager>(kJerseySetRegistryName, "jersey-set registry");
    Require<SpriteSetResourceManager>(kLogoRegistryName, "logo registry");
    Require<PlayResourceManager>(kPlayRegistryName, "play registry");
    Require<StringDatabase>(kStarterJerseyBundleName, "jersey bundle");
    Require<SpriteBundle>(kStarterLogoBundleName, "logo bundle");
    for (std::string_view rules :
         {kDefaultGameConfigName, kQuickPlayGameConfigName, kMultiplayerGameConfigName, kSeasonModeGameConfigName})
      Require<GameConfiguration>(rules, "rules");
    Require<Team>(kDefaultPlayerTeamName, "team");
    Require<TeamsDatabase>(kPrebuiltTeamsName, "team table");
    Require<TeamsDatabase>(kSeasonTeamsName, "team table");
    Require<DailyRewardsDatabase>(kDailyRewardsName, "daily-gift table");
    Require<RewardedAdDatabase>(kRewardedAdRewardsName, "rewarded-ad table");
    Require<PlayerUpgradeCostDatabase>(kPlayerUpgradeCostsName, "training-cost table");
    Require<LeagueImageDatabase>(kLeagueImagesName, "league-image table");
    Require<UltimateRewardsDB>(kMonthlyUltimateRewardsName, "monthly-reward table");
    Require<ImageAsset>(kBasePaletteName, "palette");
    Require<TextAsset>(kForbiddenWordsAssetName, "word list");
    // Absence was reported by the Require above, so a null here just skips the test. The text goes
    // through the same splitting as the name filter, which drops blank entries; a file holding
    // nothing but separators and spaces therefore counts as empty even though it has text.
    if (auto* words = db_.Get<TextAsset>(kForbiddenWordsAssetName)) {
      Censor censor;
      censor.InitFromText(words->text);
      // An empty list matches at every word boundary and would refuse every name.
      if (censor.words.empty()) Error(*words, "file", "the forbidden-word list holds no words");
    }
    Require<AnnouncementStyle>(kAnnouncementStyleName, "toast style");
    Require<GlobalSpriteSet>(kGlobalSpritesName, "icon set");
    // Goes through every entry of the League enum and not through the table's rows, so a league
    // added to the enum without a picture is caught. Each such league gets its own error.
    if (auto* leagues = db_.Get<LeagueImageDatabase>(kLeagueImagesName))
      for (const auto& e : EnumEntries<League>())
        if (!leagues->GetLeagueImage(e.value))
          Error(*leagues, "leagueDB", fmt::format("no picture for league {}", e.name));
    // The table has to hold one entry for each month of the year; the message gives the number
    // found.
    if (auto* monthly = db_.Get<UltimateRewardsDB>(kMonthlyUltimateRewardsName))
      if (monthly->monthlyUltimateRewards.size() != 12)
        Error(*monthly, "monthlyUltimateRewards",
              fmt::format("expected 12 months, found {}", monthly->monthlyUltimateRewards.size()));
  }

  // Eleven entries, each position once; returns the positions.
  template <class Entry, class Get>
  std::set<Position> CheckEleven(const Asset& a, std::string_view field, const std::vector<Entry>& entries, Get get) {
    std::set<Position> seen;
    if (entries.size() != 11)
      Error(a, std::string(field), fmt::format("expected 11 position entries, found {}", entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
      if (!seen.insert(get(entries[i])).second)
        Error(a, fmt::format("{}[{}].position", field, i), fmt::format("position {} listed twice", EnumName(get(entries[i]))));
    return seen;
  }

  void CheckFormation(const Formation& f) {
    CheckEleven(f, "positionsList", f.positionsList, [](const PositionInfo& p) { return p.position; });
  }

  // The reference is to a plain Asset, so any kind of asset can sit in it, and only the type name
  // tells a player state from the rest. An empty reference is accepted.
  void CheckState(const Play& p, size_t i, const char* field, const AssetRef<Asset>& state) {
    if (state && state->type() != kPlayerStateTypeName)
      Error(p, fmt::format("positions[{}].{}", i, field),
            fmt::format("'{}' is a {}, not a player state", state.name, state->type()));
  }

  void CheckPlay(const Play& p) {
    // CheckEleven reports its own errors; the set it returns is kept for the comparison with the
    // formation below.
    std::set<Position> mine = CheckEleven(p, "positions", p.positions, [](const PlayData& d) { return d.position; });
    for (size_t i = 0; i < p.positions.size(); ++i) {
      CheckState(p, i, "presnapState", p.positions[i].presnapState);
      CheckState(p, i, "initialPlayState", p.positions[i].initialPlayState);
    }
    if (!p.formation) {
      Error(p, "formation", "play has no formation");
      // The remaining rules all read the formation, so a play without one stops here with its
      // earlier findings kept.
      return;
    }
    if (p.formation->sideOfBall != p.sideOfBall)
      Error(p, "formation", fmt::format("formation '{}' is for another side of the ball", p.formation->name()));
    // Only one direction is compared: every position of the play must be placed by the formation.
    // A position placed but not used by the play gives no error here, though a play with 11
    // distinct positions and a formation with 11 distinct ones can then differ only if this loop
    // reports it.
    std::set<Position> placed;
    for (const PositionInfo& info : p.formation->positionsList) placed.insert(info.position);
    for (Position pos : mine)
      if (!placed.count(pos))
        Error(p, "positions", fmt::format("position {} is not placed by formation '{}'", EnumName(pos), p.formation->name()));
    // The quarterback of a pass play may throw to any of these (the computer to the three
    // receivers, the user also to the tight end); a throw to a position not on the field never
    // happens and would leave him holding the ball.
    if (p.sideOfBall == SideOfBall::Offense && p.playType == PlayType::Pass)
      for (Position pos : {Position::WR1, Position::WR2, Position::WR3, Position::TE})
        if (!placed.count(pos))
          Error(p, "formation",
                fmt::format("pass play formation '{}' places no {}, a receiver the quarterback can throw to",
                            p.formation->name(), EnumName(pos)));
  }

  // Checks one slot for presence, side of the ball and registry membership. An empty slot returns
  // at once because the other two tests need the play; those two are independent, so one play can
  // earn both errors.
  void CheckPlaySlot(const Playbook& b, const std::string& field, const AssetRef<Play>& play, SideOfBall side) {
    if (!play) {
      Error(b, field, "empty play slot");
      return;
    }
    if (play->sideOfBall != side) Error(b, field, fmt::format("play '{}' is not a {} play", play.name, EnumName(side)));
    if (plays_ && !InList(plays_->allItems, play.name))
      Error(b, field, fmt::format("play '{}' is not in the play registry", play.name));
  }

  // A linear search by name that passes over empty references in the list, so a gap in a registry
  // cannot be dereferenced.
  template <class T>
  static bool InList(const std::vector<AssetRef<T>>& items, std::string_view name) {
    for (const auto& i : items)
      if (i && i->name() == name) return true;
    return false;
  }

  void CheckPlaybook(const Playbook& b) {
    const std::pair<const char*, const std::vector<AssetRef<Play>>*> lists[] = {{"offensivePlays", &b.offensivePlays},
                                                                                {"defensivePlays", &b.defensivePlays}};
    for (const auto& [field, list] : lists) {
      // The side is picked by comparing the list's address with the book's offensive list, so a
      // third list added above would be treated as defensive unless this line changes too.
      const SideOfBall side = list == &b.offensivePlays ? SideOfBall::Offense : SideOfBall::Defense;
      // A wrong count does not stop the slot checks: a list of 7 plays gives one error for the
      // count, and its 7 plays are still examined.
      if (list->size() != 8) Error(b, field, fmt::format("expected 8 plays, found {}", list->size()));
      for (size_t i = 0; i < list->size(); ++i) CheckPlaySlot(b, fmt::format("{}[{}]", field, i), (*list)[i], side);
    }
    const std::pair<const char*, const AssetRef<Play>*> special[] = {
        {"kickoff", &b.kickoff},       {"kickReturn", &b.kickReturn}, {"punt", &b.punt},
        {"puntReturn", &b.puntReturn}, {"fieldGoal", &b.fieldGoal},   {"fieldGoalBlock", &b.fieldGoalBlock}};
    // These six slots hold one play each and must all be of the Special side, including the
    // returns and the block.
    for (const auto& [field, play] : special) CheckPlaySlot(b, field, *play, SideOfBall::Special);
  }

  // Only the four palettes are required. The sample pictures and the helmet sprite may be empty
  // without an error.
  void CheckJerseySet(const JerseySet& j) {
    const std::pair<const char*, const AssetRef<PaletteTexture>*> palettes[] = {{"homePalette", &j.homePalette},
                                                                                {"awayPalette", &j.awayPalette},
                                                                                {"bigHomePalette", &j.bigHomePalette},
                                                                                {"bigAwayPalette", &j.bigAwayPalette}};
    for (const auto& [field, palette] : palettes)
      if (!*palette) Error(j, field, "jersey set has no palette here");
  }

  void CheckTeam(const Team& t) {
    // The else ties the two tests together: an empty reference is reported once as missing and is
    // not also looked up in the registry.
    if (!t.jerseySet) Error(t, "jerseySet", "team has no jersey set");
    else if (jerseys_ && !InList(jerseys_->allItems, t.jerseySet.name))
      Error(t, "jerseySet", fmt::format("jersey set '{}' is not in the jersey-set registry", t.jerseySet.name));
    if (!t.teamLogoSprite) Error(t, "teamLogoSprite", "team has no logo");
    else if (logos_ && !InList(logos_->allItems, t.teamLogoSprite.name))
      Error(t, "teamLogoSprite", fmt::format("logo '{}' is not in the logo registry", t.teamLogoSprite.name));
    // Only the presence of a playbook is tested here; its plays are covered by CheckPlaybook, once
    // for each book however many teams share it.
    if (!t.playbook) Error(t, "playbook", "team has no playbook");
    // As in CheckEleven, the size and the repeats are separate rules: 24 entries with one position
    // listed twice pass the count but fail below, at the index of the second one.
    // Team::GetPlayerData would use the last of the two.
    if (t.playerDataSets.size() != 24)
      Error(t, "playerDataSets", fmt::format("expected 24 roster entries, found {}", t.playerDataSets.size()));
    std::set<Position> seen;
    for (size_t i = 0; i < t.playerDataSets.size(); ++i)
      if (!seen.insert(t.playerDataSets[i].p).second)
        Error(t, fmt::format("playerDataSets[{}].p", i),
              fmt::format("position {} listed twice", EnumName(t.playerDataSets[i].p)));
  }

  // This bundle stores plain names and not references, so each name is looked up in the database
  // here. The name must exist as a jersey set and also be listed in the registry; only the first
  // failure of the two is reported.
  void CheckJerseyBundle(const StringDatabase& b) {
    for (size_t i = 0; i < b.allItems.size(); ++i) {
      const std::string& name = b.allItems[i];
      if (!db_.Get<JerseySet>(name))
        Error(b, fmt::format("allItems[{}]", i), fmt::format("no jersey set named '{}'", name));
      else if (jerseys_ && !InList(jerseys_->allItems, name))
        Error(b, fmt::format("allItems[{}]", i), fmt::format("jersey set '{}' is not in the jersey-set registry", name));
    }
  }

  // The entries are references, so an unset one is the first thing to rule out before its name is
  // compared with the registry.
  void CheckLogoBundle(const SpriteBundle& b) {
    for (size_t i = 0; i < b.allItems.size(); ++i) {
      const AssetRef<SpriteAsset>& logo = b.allItems[i];
      if (!logo) Error(b, fmt::format("allItems[{}]", i), "empty logo entry");
      else if (logos_ && !InList(logos_->allItems, logo.name))
        Error(b, fmt::format("allItems[{}]", i), fmt::format("logo '{}' is not in the logo registry", logo.name));
    }
  }

  // An empty table is an error in itself, since the loop below would find nothing to report in it.
  void CheckTeamsTable(const TeamsDatabase& t) {
    if (t.teamsList.empty()) Error(t, "teamsList", "no teams");
    for (size_t i = 0; i < t.teamsList.size(); ++i)
      if (!t.teamsList[i]) Error(t, fmt::format("teamsList[{}]", i), "empty team entry");
  }

  // A reference, so the database must outlive the Checker.
  const AssetDatabase& db_;
  // These three stay null until Run fetches them, and afterwards if the registry is absent; each
  // use tests for that first.
  const JerseySetResourceManager* jerseys_ = nullptr;
  const SpriteSetResourceManager* logos_ = nullptr;
  const PlayResourceManager* plays_ = nullptr;
  std::vector<AssetError> errors_;
};

}  // namespace

std::vector<AssetError> CheckContentRules(const AssetDatabase& db) { return Checker(db).Run(); }

// Returns 0 when nothing was found and 1 otherwise, whatever the number of problems. Findings are
// printed in the order gathered: loading, core rules, then the added rules in their given order.
int RunContentCheck(AssetDatabase& db, std::ostream& out, const std::vector<ContentRule>& moreRules) {
  LoadReport report = db.LoadAll();
  std::vector<AssetError> errors = report.errors;
  // Runs even after load errors, so rule findings are reported along with them; an asset that
  // failed to load may then also show up as missing. The loop keeps the returned vector alive
  // until it ends, which makes moving its elements out valid.
  for (AssetError& e : CheckContentRules(db)) errors.push_back(std::move(e));
  for (const ContentRule& rule : moreRules)
    for (AssetError& e : rule(db)) errors.push_back(std::move(e));
  for (const AssetError& e : errors) out << "content error: " << e.ToString() << "\n";
  // Covers load errors as well as rule findings, so content passes only when both are absent.
  if (errors.empty()) {
    out << "content check passed: " << report.loaded << " assets\n";
    return 0;
  }
  out << "content check failed: " << errors.size() << " problem(s)\n";
  return 1;
}

}  // namespace kx
