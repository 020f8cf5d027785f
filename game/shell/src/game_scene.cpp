/*
 * Plays the session's match in the running scene, drawn or headless, and follows it from the team
 * intro to the box score. Both builders create the match first and then a director object; the
 * drawn one also keeps the view alive and has it bind the teams when they are ready. The director
 * polls the referee on each update: it starts the intro once, reports the result once and, under
 * the autopilot, ends the game after a pause.
 */
#include "game/shell/game_scene.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/match/autopilot.h"
#include "game/match/game_manager.h"
#include "game/match/match_scene.h"
#include "game/present/match_view.h"

namespace kx {

void SessionMatchDirector::Update() {
  GameManager* ref = GameManager::instance;
  // Until a referee exists nothing is started and the match clock does not begin.
  if (!ref) return;
  if (!started_) {
    // The first frame has run: the referee has drawn the home team and set both sides up.
    started_ = true;
    startedAt_ = engine().time().time;
    if (autopilot && input) {
      // The pilot needs the live referee, so it is made here and not when the scene is built. Its
      // seed comes from the engine's random generator.
      pilot_ = std::make_unique<Autopilot>(*ref, static_cast<std::uint64_t>(engine().random().Int(1, 1 << 30)));
      input->AddSource(pilot_.get());
    }
    ref->StartTeamIntro();
    if (onTeamsReady) onTeamsReady();
    return;
  }
  // The game-over state can last many frames; reported_ makes the callback fire for the first one
  // only.
  if (ref->GetGameOver() && !reported_) {
    reported_ = true;
    overAt_ = engine().time().time;
    if (onGameOver) onGameOver(SessionMatchResult(*ref, overAt_ - startedAt_));
  }
  // With boxScoreSeconds at 10 and the game over at second 95, EndGame is due from second 105.
  if (autopilot && reported_ && engine().time().time - overAt_ >= boxScoreSeconds) ref->EndGame();
}

void SessionMatchDirector::OnDestroy() {
  // The input was given a raw pointer, so the pilot must be taken off before pilot_ destroys it.
  if (pilot_ && input) input->RemoveSource(pilot_.get());
}

// A missing team gives an empty name, and a missing stats container leaves that side's default
// stats.
MatchResult SessionMatchResult(const GameManager& ref, double gameSeconds) {
  MatchResult r;
  r.gameSeconds = gameSeconds;
  r.finished = ref.GetGameOver();
  r.homeName = ref.GetHomeTeam() ? ref.GetHomeTeam()->CitySchool : "";
  r.awayName = ref.GetAwayTeam() ? ref.GetAwayTeam()->CitySchool : "";
  r.homeScore = ref.GetHomeScore();
  r.awayScore = ref.GetAwayScore();
  if (ref.homeStatsContainer) r.home = *ref.homeStatsContainer;
  if (ref.awayStatsContainer) r.away = *ref.awayStatsContainer;
  r.quarters = ref.GetCurrentQuarter();
  r.plays = ref.PlaysRun();
  // The first test keeps two null pointers from comparing equal and counting as a local home team.
  r.localIsHome = ref.GetHomeTeam() && ref.GetHomeTeam() == ref.localPlayerTeam;
  return r;
}

namespace {
// Keeps the drawn view as long as the scene.
class MatchViewOwner : public Component {
 public:
  std::unique_ptr<MatchView> view;
};

SessionMatchDirector* AddDirector(Engine& engine, Input& input, bool autopilot,
                                  std::function<void(const MatchResult&)> onGameOver) {
  auto* director = engine.CreateObject("Match Director")->AddComponent<SessionMatchDirector>();
  director->autopilot = autopilot;
  director->input = &input;
  director->onGameOver = std::move(onGameOver);
  return director;
}
}  // namespace

bool BuildDrawnGameScene(Engine& engine, const AssetDatabase& db, Input& input, bool autopilot,
                         std::function<void(const MatchResult&)> onGameOver) {
  MatchScene* scene = BuildSessionMatchScene(engine, db, input);
  if (!scene) return false;
  std::string error;
  // The view's own interface system gets no touches of its own: the app's system already
  // routes the window's touches to every canvas, the display's included.
  auto view = MatchView::Build(engine, *scene, db, &error, nullptr);
  if (!view) {
    LogError("KX: the match cannot be drawn: " + error);
    return false;
  }
  auto* owner = engine.CreateObject("Match View")->AddComponent<MatchViewOwner>();
  // Taken before the move empties `view`; the callback below uses it while the owner component
  // keeps the view alive.
  MatchView* v = view.get();
  owner->view = std::move(view);
  SessionMatchDirector* director = AddDirector(engine, input, autopilot, std::move(onGameOver));
  // Binding waits for this callback because the teams are not set up until the first frame has
  // run.
  director->onTeamsReady = [v] { v->BindTeams(); };
  director->boxScoreSeconds = 10;  // a person watching gets time to read it
  return true;
}

// Sets no onTeamsReady, as there is no view to bind, and keeps the director's default
// boxScoreSeconds.
bool BuildHeadlessGameScene(Engine& engine, const AssetDatabase& db, Input& input, bool autopilot,
                            std::function<void(const MatchResult&)> onGameOver) {
  if (!BuildSessionMatchScene(engine, db, input)) return false;
  AddDirector(engine, input, autopilot, std::move(onGameOver));
  return true;
}

}  // namespace kx
