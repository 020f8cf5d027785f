/*
 * Runs one quick-play match, either headless with a printed box score or frame by frame in a
 * window. RunQuickPlay picks the path; the windowed one goes through QuickPlayMatch::Start, which
 * chooses the teams, copies them and the rules into the match object, then builds engine, scene
 * and view in that order. Step advances the match until the referee reports its end or a quit is
 * requested, and ResultLine then reads the score from the scene, so the match object must still
 * exist. One seed feeds the opponent draw, the engine and the scene.
 */
#include "apps/kxgame/quick_play.h"

#include <random>

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/audio_wiring.h"
#include "apps/kxgame/device_wiring.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/app_loop.h"
#include "engine/storage/app_storage.h"
#include "game/core/content_names.h"
#include "game/core/player_profile.h"
#include "game/core/registries.h"
#include "game/match/headless_match.h"

namespace kx {

std::uint64_t QuickPlaySeed(bool seedGiven, std::uint64_t seed) {
  if (seedGiven) return seed;
  std::random_device device;
  // The first draw is widened before the shift, because shifting a 32-bit value by 32 bits is
  // undefined; the second draw fills the lower half.
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

Team* QuickPlayLocalTeam(const AssetDatabase& db) {
  if (const PlayerProfile* profile = db.Get<PlayerProfile>(kCurrentPlayerProfileName); profile && profile->playerTeam)
    return profile->playerTeam.get();
  if (Team* t = db.Get<Team>("Embertown Lanterns")) return t;
  std::vector<Team*> teams = db.All<Team>();
  return teams.empty() ? nullptr : teams.front();
}

Team* QuickPlayOpponent(const AssetDatabase& db, const Team* local, Random& draw) {
  // The count is passed as the upper bound and the result is used as an index, so this relies on
  // Int excluding that bound: with 8 teams the index is 0 to 7. A missing or empty table falls
  // through to the list below.
  if (const TeamsDatabase* table = db.Get<TeamsDatabase>(kPrebuiltTeamsName); table && table->GetTeamsCount() > 0)
    return table->GetTeam(draw.Int(0, table->GetTeamsCount()));
  std::vector<Team*> others;
  for (Team* t : db.All<Team>())
    if (t != local) others.push_back(t);
  return others.empty() ? nullptr : others[static_cast<std::size_t>(draw.Int(0, static_cast<int>(others.size())))];
}

std::unique_ptr<QuickPlayMatch> QuickPlayMatch::Start(AssetDatabase& db, Window& window, const QuickPlaySetup& setup,
                                                      std::string* error) {
  auto fail = [&](std::string m) -> std::unique_ptr<QuickPlayMatch> {
    if (error) *error = std::move(m);
    return nullptr;
  };
  GameConfiguration* rules = db.Get<GameConfiguration>(setup.rules.empty() ? kQuickPlayGameConfigName : setup.rules);
  // The fallback applies only when the caller named no rules; a named asset that is absent is an
  // error, not a silent switch to the defaults.
  if (!rules && setup.rules.empty()) rules = db.Get<GameConfiguration>(kDefaultGameConfigName);
  if (!rules)
    return fail("no rules asset \"" + (setup.rules.empty() ? std::string(kQuickPlayGameConfigName) : setup.rules) + "\"");
  Team* mine = QuickPlayLocalTeam(db);
  Random draw(setup.seed);
  Team* other = QuickPlayOpponent(db, mine, draw);
  if (!mine || !other) return fail("quick play needs the player's team and an opponent");

  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<QuickPlayMatch> m(new QuickPlayMatch());
  m->local_ = *mine;
  m->opponent_ = *other;
  m->local_.controller = Controller::Player1;
  m->opponent_.controller = Controller::AI;
  m->config_ = *rules;
  // The host points into this same object. The match therefore has to stay at its heap address,
  // which moving the unique_ptr does not change.
  m->host_.rules = &m->config_;
  m->host_.playerTeam = &m->local_;
  m->host_.opponentTeam = &m->opponent_;

  EngineConfig ec;
  ec.fixedFrameTime = false;
  ec.seed = setup.seed;
  ec.clock = setup.clock;
  m->engine_ = std::make_unique<Engine>(ec);
  Engine& engine = *m->engine_;
  CreateAudioManagers(engine, db, setup.preferences);  // before the view connects them
  if (setup.onEngine) setup.onEngine(engine);
  MatchSceneConfig sc;
  sc.host = &m->host_;
  sc.assets = &db;
  sc.seed = setup.seed;
  sc.input = &Input::Main();
  std::string why;
  m->scene_ = MatchScene::Build(engine, sc, &why);
  if (m->scene_) m->view_ = MatchView::Build(engine, *m->scene_, db, &why, &Input::Main());
  // The view is attempted only once the scene exists, so a null view covers both failures and
  // `why` holds the reason from the step that failed.
  if (!m->view_) return fail(why);
  AttachWindow(engine, window, nullptr, &Input::Main());
  if (setup.sound) m->soundOpen_ = AudioSystem::Main().OpenDevice();
  AudioSystem::Main().AttachTo(engine);
  engine.RunFrame();
  m->scene_->referee->StartTeamIntro();
  m->view_->BindTeams();
  return m;
}

QuickPlayMatch::~QuickPlayMatch() {
  // The view and the scene go before the engine whose objects they name.
  view_.reset();
  scene_.reset();
  // Only a device that this match opened is closed, after the view and scene are gone. The engine
  // is destroyed after this body, while the host, rules and teams declared before it still exist.
  if (soundOpen_) AudioSystem::Main().CloseDevice();
}

bool QuickPlayMatch::Step() {
  // Checked before the frame so that a finished match runs no further one, and again afterwards so
  // that the frame which ends it already returns false.
  if (engine_->quitRequested() || scene_->referee->GetGameEnded()) return false;
  engine_->RunFrame();
  return !engine_->quitRequested() && !scene_->referee->GetGameEnded();
}

std::string QuickPlayMatch::ResultLine() const {
  const GameManager& ref = *scene_->referee;
  if (!ref.GetHomeTeam() || !ref.GetAwayTeam()) return {};
  return ref.GetHomeTeam()->CitySchool + " " + std::to_string(ref.GetHomeScore()) + " - " +
         ref.GetAwayTeam()->CitySchool + " " + std::to_string(ref.GetAwayScore());
}

int RunQuickPlay(AssetDatabase& db, Window* window, std::uint64_t seed, std::int64_t maxFrames, std::ostream& out) {
  if (!window) {
    HeadlessMatchOptions match;
    match.seed = seed;
    const MatchResult r = RunHeadlessMatch(db, match);
    out << FormatBoxScore(r) << "\n";
    return r.finished ? 0 : 1;
  }
  // The volumes the player stored (the store outlives the engine that reads it).
  std::string error;
  std::unique_ptr<AppStorage> storage = AppStorage::Open({}, &error);
  if (!storage) LogWarning("KX: stored volumes not read: " + error);
  // Declared before the match and so destroyed after it, since the match's engine is attached to
  // these services. Without storage they get an empty path.
  DeviceServices device(db, storage ? storage->DataFolder() : std::filesystem::path());
  QuickPlaySetup setup;
  setup.seed = seed;
  setup.preferences = storage ? &storage->Prefs() : nullptr;
  setup.sound = true;
  setup.onEngine = [&device](Engine& engine) {
    device.AttachTo(engine);
    CreatePushManager(engine, device);
  };
  std::unique_ptr<QuickPlayMatch> match = QuickPlayMatch::Start(db, *window, setup, &error);
  if (!match) {
    LogError("KX: quick play: " + error);
    return 1;
  }
  // The limit is tested before Step: 3 runs at most three frames, 0 runs none, and a negative
  // value leaves the end to Step.
  for (std::int64_t frames = 0; (maxFrames < 0 || frames < maxFrames) && match->Step(); ++frames) {
  }
  out << match->ResultLine() << "\n";
  return 0;
}

}  // namespace kx
