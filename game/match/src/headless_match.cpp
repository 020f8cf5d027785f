// Headless whole matches.
#include "game/match/headless_match.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/match/autopilot.h"
#include "game/match/match_scene.h"
#include "game/match/state_manager.h"

namespace kx {

// Plays one match without a screen. It picks two teams, builds an engine and scene around them,
// lets an Autopilot supply the input and runs frames until the referee ends the match or maxFrames
// is reached. A set-up failure comes back in result.error with no match played.
MatchResult RunHeadlessMatch(const AssetDatabase& db, const HeadlessMatchOptions& o) {
  MatchResult result;
  std::vector<Team*> teams = db.All<Team>();
  GameConfiguration* rules = db.Get<GameConfiguration>(o.rules.empty() ? "Default Game Config" : o.rules);
  if (teams.size() < 2 || !rules) {
    result.error = teams.size() < 2 ? "fewer than two teams in the content" : "no rules asset \"" + o.rules + "\"";
    return result;
  }
  // The team choice has a generator of its own, seeded from the match seed, so the same seed and
  // content give the same pairing.
  Random pick(o.seed ^ 0x5eedu);
  const std::size_t a = static_cast<std::size_t>(pick.Int(0, static_cast<int>(teams.size())));
  // Draws two different teams with equal chances. With four teams and a = 1, b is drawn from 0 to
  // 2: 0 stays 0, 1 becomes 2 and 2 becomes 3.
  std::size_t b = static_cast<std::size_t>(pick.Int(0, static_cast<int>(teams.size()) - 1));
  if (b >= a) ++b;
  TwoTeamHost host(*teams[a], *teams[b], *rules);
  GameConfiguration& config = host.config;
  if (o.quarterLength > 0) config.quarterLength = o.quarterLength;
  // Runs after the quarter length is set, so the callback has the last word on the rules.
  if (o.adjustRules) o.adjustRules(config);
  host.gameType = o.gameType;
  host.season = o.season;

  EngineConfig ec;
  ec.seed = o.seed;
  // The order of these locals matters. They are destroyed in reverse, so the scene goes before the
  // engine and the host it was given pointers to.
  Engine engine(ec);
  MatchSceneConfig sc;
  sc.host = &host;
  sc.assets = &db;
  sc.seed = o.seed;
  std::string error;
  auto scene = MatchScene::Build(engine, sc, &error);
  if (!scene) {
    result.error = error;
    return result;
  }
  // Additions to the scene are made before the first frame runs.
  if (o.decorateScene) o.decorateScene(engine, *scene, db);
  GameManager& ref = *scene->referee;
  Autopilot pilot(ref, o.seed * 7919u + 1);
  scene->input().AddSource(&pilot);
  engine.RunFrame();  // the referee starts; the versus screen would now call the introduction
  ref.StartTeamIntro();
  std::int64_t frames = 1;
  // The frame limit keeps a match that can no longer progress from running forever. Such a match
  // is reported with finished false and a description in stuck.
  while (!ref.GetGameOver() && !ref.GetGameEnded() && frames < o.maxFrames) {
    engine.RunFrame();
    ++frames;
  }
  // This is written before EndGame, which stops all routines and would make the routine count
  // useless for finding out what the match was waiting for.
  if (!ref.GetGameOver()) {
    StateManager* c = ref.currentBallCarrier;
    result.stuck = fmt::format(
        "inPlay {} kickoff {} punt {} placekick {} try {} scoring {} turnover {} down {} los {:.1f} clock {:.1f} "
        "routines {} carrier {} state {} kicking {} passing {}",
        ref.inPlay, ref.isKickoff(), ref.isPunt(), ref.isPlacekick(), ref.GetExtraPointTry(), ref.GetScoringHappened(),
        ref.GetTurnoverHappened(), ref.GetCurrentDown(), ref.currentLOS, ref.GetGameClockTimerInSeconds(),
        ref.routines().Count(), c && c->gameObject() ? c->gameObject()->name() : "none",
        c && c->GetCurrentState() ? c->GetCurrentState()->name() : "none", ref.kbHandler && ref.kbHandler->kicking,
        ref.pbHandler && ref.pbHandler->passing);
    for (StateManager* p : ref.allPlayersList)
      if (p->ActiveInHierarchy())
        result.stuck += fmt::format("\n  {} {} t {:.1f}", p->gameObject()->name(),
                                    p->GetCurrentState() ? p->GetCurrentState()->name() : "none", p->timeInState);
  }
  // A won championship pays out after its celebration: let that run to the box score.
  while (ref.GetGameOver() && o.gameType == GameType::SeasonMode && ref.routines().Count() > 0 && frames < o.maxFrames) {
    engine.RunFrame();
    ++frames;
  }
  // The box score's button leaves the match.
  const bool over = ref.GetGameOver();
  ref.EndGame();
  // The pilot is destroyed before the scene, so the scene's input must let go of its pointer
  // first.
  scene->input().RemoveSource(&pilot);

  result.finished = over;
  result.frames = frames;
  // This is the engine's time over the whole run, pauses and overlays included, not the time on
  // the game clock.
  result.gameSeconds = engine.time().time;
  result.homeName = ref.GetHomeTeam() ? ref.GetHomeTeam()->CitySchool : "";
  result.awayName = ref.GetAwayTeam() ? ref.GetAwayTeam()->CitySchool : "";
  result.homeScore = ref.GetHomeScore();
  result.awayScore = ref.GetAwayScore();
  // The local team may be home or away, so its address is compared. SimulationSummary::Add needs
  // this to split the points.
  result.localIsHome = ref.GetHomeTeam() == &host.local;
  if (ref.homeStatsContainer) result.home = *ref.homeStatsContainer;
  if (ref.awayStatsContainer) result.away = *ref.awayStatsContainer;
  result.homeTally = ref.HomeTally();
  result.awayTally = ref.AwayTally();
  result.quarters = ref.GetCurrentQuarter();
  result.plays = ref.PlaysRun();
  result.longestPlaySeconds = ref.LongestPlaySeconds();
  for (const GameStatsContainer* s : {&result.home, &result.away}) {
    result.completions += s->passesCompleted;
    result.interceptions += s->interceptions;
    // Counts every pass that was not caught by its own team. The interceptions are taken out after
    // the loop: 30 attempts with 18 completions and 2 interceptions leave 12, then 10.
    result.incompletions += s->passAttempts - s->passesCompleted;
    result.punts += s->punts;
    result.fieldGoalAttempts += s->fgAttempt;
  }
  result.incompletions -= result.interceptions;
  result.kickoffReturns = ref.KickoffReturns();
  result.tries = ref.TriesRun();
  // The host ends with this function, so its events are moved out and not copied.
  result.events = std::move(host.events);
  return result;
}

// Loads the content and plays one match on it. The types are registered before LoadAll so that the
// database knows them when it reads the assets. Any load problem ends the run with an error.
MatchResult RunHeadlessMatch(const std::string& dataDir, void (*registerTypes)(AssetDatabase&),
                             const HeadlessMatchOptions& options) {
  AssetDatabase db(dataDir);
  registerTypes(db);
  const LoadReport report = db.LoadAll();
  if (!report.ok()) {
    MatchResult r;
    r.error = "content: " + report.ToString();
    return r;
  }
  return RunHeadlessMatch(db, options);
}

// Lays the result out as text, home before away. A result with an error gives a single line, since
// its other fields were never filled.
std::string FormatBoxScore(const MatchResult& r) {
  if (!r.error.empty()) return "match not played: " + r.error + "\n";
  std::string out = fmt::format("{:<22}{:>4}\n{:<22}{:>4}\n", r.homeName + " (home)", r.homeScore,
                                r.awayName + " (away)", r.awayScore);
  // Periods after the fourth are shown as overtime: 6 quarters print as 4+OT2.
  out += fmt::format("{}  quarters {}  plays {}  game time {:.0f} s\n", r.finished ? "final" : "unfinished",
                     r.quarters > 4 ? fmt::format("4+OT{}", r.quarters - 4) : std::to_string(r.quarters), r.plays,
                     r.gameSeconds);
  out += fmt::format("{:<18}{:>8}{:>8}\n", "", "home", "away");
  auto row = [&](const char* name, int h, int a) { out += fmt::format("{:<18}{:>8}{:>8}\n", name, h, a); };
  const GameStatsContainer &h = r.home, &a = r.away;
  row("first downs", h.firstDowns, a.firstDowns);
  row("rushing", h.rushingAttempts, a.rushingAttempts);
  row("rushing yards", h.rushingYards, a.rushingYards);
  row("passes", h.passAttempts, a.passAttempts);
  row("completions", h.passesCompleted, a.passesCompleted);
  row("passing yards", h.passingYards, a.passingYards);
  row("total yards", h.totalOffensiveYardsGained, a.totalOffensiveYardsGained);
  row("touchdowns", r.homeTally.touchdowns, r.awayTally.touchdowns);
  row("tries kicked", h.xpMade, a.xpMade);
  row("two-point tries", r.homeTally.twoPointTries, r.awayTally.twoPointTries);
  row("field goals", h.fgMade, a.fgMade);
  row("fg attempts", h.fgAttempt, a.fgAttempt);
  row("safeties", r.homeTally.safeties, r.awayTally.safeties);
  row("punts", h.punts, a.punts);
  row("interceptions", h.interceptions, a.interceptions);
  row("sacks", h.qbSacks, a.qbSacks);
  row("penalties", h.penalties, a.penalties);
  return out;
}

namespace {
// Adds up the fields that SimulationSummary::Format reads. Others, such as firstDowns or
// penalties, stay out of the totals, so a new line in Format needs its field added here.
void AddStats(GameStatsContainer& to, const GameStatsContainer& s) {
  to.passAttempts += s.passAttempts;
  to.passesCompleted += s.passesCompleted;
  to.passingYards += s.passingYards;
  to.rushingAttempts += s.rushingAttempts;
  to.rushingYards += s.rushingYards;
  to.interceptions += s.interceptions;
  to.qbSacks += s.qbSacks;
  to.fgMade += s.fgMade;
  to.fgAttempt += s.fgAttempt;
  to.xpMade += s.xpMade;
  to.xpAttempt += s.xpAttempt;
  to.punts += s.punts;
}

// Gives 0 when there is nothing to divide by, so a summary without matches or passes still prints.
// The double parameters also keep integer counts from being cut: 7 and 2 give 3.5.
double Ratio(double a, double b) { return b > 0 ? a / b : 0; }
}  // namespace

// Adds one match to the running totals. A match that failed in set-up is skipped, but an
// unfinished one counts in matches and in every average; only finished tells them apart.
void SimulationSummary::Add(const MatchResult& r) {
  if (!r.error.empty()) return;
  ++matches;
  finished += r.finished;
  // The comparison adds 1 for a match that went past the fourth quarter and 0 otherwise.
  overtime += r.quarters > 4;
  localPoints += r.localIsHome ? r.homeScore : r.awayScore;
  computerPoints += r.localIsHome ? r.awayScore : r.homeScore;
  // Both teams go into the same totals, so the rates in Format describe all play and not one side.
  AddStats(totals, r.home);
  AddStats(totals, r.away);
  for (const ScoringTally* t : {&r.homeTally, &r.awayTally}) {
    tally.touchdowns += t->touchdowns;
    tally.twoPointTries += t->twoPointTries;
    tally.safeties += t->safeties;
  }
}

// Turns the totals into averages and rates. Apart from the points, the per-match figures cover
// both teams together.
std::string SimulationSummary::Format() const {
  const double n = matches;
  const GameStatsContainer& t = totals;
  std::string out = fmt::format("summary of {} matches ({} finished)\n", matches, finished);
  auto line = [&](const char* name, const std::string& value) { out += fmt::format("{:<26}{}\n", name, value); };
  // The first figure divides by two teams per match. Over 10 matches, 240 local and 200 computer
  // points give 440 / 20 = 22.0, beside 24.0 and 20.0.
  line("points per team per match",
       fmt::format("{:.1f} (local {:.1f}, computer {:.1f})", Ratio(double(localPoints + computerPoints), 2 * n),
                   Ratio(double(localPoints), n), Ratio(double(computerPoints), n)));
  line("completion rate", fmt::format("{:.1f} % ({} of {} passes)", 100 * Ratio(t.passesCompleted, t.passAttempts),
                                      t.passesCompleted, t.passAttempts));
  line("yards per pass", fmt::format("{:.2f}", Ratio(t.passingYards, t.passAttempts)));
  line("yards per carry", fmt::format("{:.2f}", Ratio(t.rushingYards, t.rushingAttempts)));
  line("interceptions per match", fmt::format("{:.2f}", Ratio(t.interceptions, n)));
  line("sacks per match", fmt::format("{:.2f}", Ratio(t.qbSacks, n)));
  line("field goals made/tried",
       fmt::format("{} of {} ({:.1f} %)", t.fgMade, t.fgAttempt, 100 * Ratio(t.fgMade, t.fgAttempt)));
  line("punts per match", fmt::format("{:.2f}", Ratio(t.punts, n)));
  line("touchdowns per match", fmt::format("{:.2f}", Ratio(tally.touchdowns, n)));
  line("tries kicked/two-point", fmt::format("{} of {} / {}", t.xpMade, t.xpAttempt, tally.twoPointTries));
  line("safeties per match", fmt::format("{:.2f}", Ratio(tally.safeties, n)));
  line("overtime share", fmt::format("{:.1f} %", 100 * Ratio(overtime, n)));
  return out;
}

}  // namespace kx
