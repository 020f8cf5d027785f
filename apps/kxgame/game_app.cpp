/*
 * Assembles the game and drives it. Create opens the storage first, then makes the device
 * services, the engine and the interface system, collects every manager and window in one
 * SceneFlowContent, and registers and starts the scene flow last. The destructor takes these down
 * in reverse. A listener on scene loads records the profile's totals at kickoff, and
 * ReportGameOver subtracts them to show what the match paid. RunGuestQuickPlay steps the engine
 * frame by frame in place of a player.
 */
#include "apps/kxgame/game_app.h"

#include <fmt/format.h>

#include <random>

#include "apps/kxgame/audio_wiring.h"
#include "apps/kxgame/backend_login_wiring.h"
#include "apps/kxgame/backend_wiring.h"
#include "apps/kxgame/career_wiring.h"
#include "apps/kxgame/menu_windows_wiring.h"
#include "apps/kxgame/core_wiring.h"
#include "apps/kxgame/device_wiring.h"
#include "apps/kxgame/realtime_wiring.h"
#include "apps/kxgame/roster_wiring.h"
#include "apps/kxgame/social_wiring.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/app_services.h"
#include "engine/render/renderer.h"
#include "game/core/player_profile.h"
#include "game/core/save_load.h"
#include "game/core/session_manager.h"
#include "game/realtime/threading.h"
#include "game/shell/game_scene.h"
#include "game/shell/main_menu.h"
#include "game/backend/backend_login.h"
#include "game/shell/scene_flow.h"
#include "game/shell/session_root.h"
#include "game/shell/start_loading.h"

namespace kx {

namespace {
NullAppServices g_nullServices;
DesktopAppServices g_desktopServices;

// Null until a session hub exists, and null while the hub has no profile, so callers must check.
PlayerProfile* Profile() {
  SessionManager* hub = SessionManager::instance();
  return hub ? hub->currentPlayerProfile : nullptr;
}
}  // namespace

std::unique_ptr<GameApp> GameApp::Create(AssetDatabase& db, const GameAppConfig& config, std::string* error) {
  std::unique_ptr<GameApp> app(new GameApp());
  app->config_ = config;
  app->storage_ = AppStorage::Open(config.storage, error);
  // The half-built app is destroyed here with no engine, which is why the destructor tests
  // engine_.
  if (!app->storage_) return nullptr;
  // The backend client signs in; the save model uploads through it.
  app->accounts_ = std::make_unique<BackendAccounts>();
  SaveLoadServices saves;
  saves.preferences = &app->storage_->Prefs();
  saves.data_folder = app->storage_->DataFolder();
  saves.uploader = &BackEndLogin::CloudUploader();
  // Asks for the login instance on each call, because none need exist yet when the save model is
  // configured; until then the id is empty.
  saves.player_id = [] { return BackEndLogin::instance() ? BackEndLogin::instance()->player4digitID : std::string(); };
  SaveLoad::Global().Configure(saves);

  // Push messages arrive in the data folder's inbox in a window; headless runs have none.
  app->device_ = std::make_unique<DeviceServices>(db, config.window ? app->storage_->DataFolder() : std::filesystem::path());

  EngineConfig ec;
  // Headless runs use the fixed frame time whatever the config says; a window uses it only on
  // request.
  ec.fixedFrameTime = config.window == nullptr || config.fixedFrameTime;
  // Only a headless run honours config.seed, which makes its random sequence repeatable.
  ec.seed = config.window ? std::random_device{}() : config.seed;
  app->engine_ = std::make_unique<Engine>(ec);
  Engine& engine = *app->engine_;
  // The cast gives both branches one pointer type; without it the conditional would not compile.
  AppServices::SetCurrent(config.window ? static_cast<AppServices*>(&g_desktopServices) : &g_nullServices);
  app->ui_ = std::make_unique<ui::UiSystem>(engine, Input::Main());
  if (config.window) {
    AttachWindow(engine, *config.window);
    app->ui_->AttachToRenderer(Renderer2D::Of(engine));
    AudioSystem::Main().OpenDevice();
  }
  AudioSystem::Main().AttachTo(engine);
  // Polled once at the end of every frame, so a quit request lets the current frame finish.
  engine.AddHook(FramePhase::EndFrame, [&engine] {
    if (AppServices::Current().QuitRequested()) engine.Quit();
  });

  ConfigureBackend(engine, config.backendServer, app->storage_.get());

  SceneFlowContent content;
  AddCoreManagers(content, db);
  AddAudioManagers(content, db, &app->storage_->Prefs());
  AddSessionRoot(content, db);
  AddCareerManagers(content, db);
  AddCareerMenuWindows(content, &app->storage_->Prefs());
  AddSocialWindows(content);
  AddBackendLoginManagers(content, db, app->storage_.get(), config.gamesAccount);
  AddRosterManagers(content, db);
  AddRosterMenuWindows(content);
  AddTeamAndProfileWindows(content);
  AddDeveloperTools(content, app->storage_->DataFolder());
  app->device_->AttachTo(engine);
  AddDeviceManagers(content, *app->device_);
  AddRealtimeSession(content, db, app->storage_.get(), config.realtimeServer);
  content.storage = app->storage_.get();
  content.skipAuthoredWaits = config.skipAuthoredWaits;
  // The callbacks below keep this raw pointer. They live in the engine, which the destructor
  // destroys before the app's own members are gone.
  GameApp* self = app.get();
  auto onGameOver = [self](const MatchResult& r) { self->ReportGameOver(r); };
  if (config.window) {
    const bool autopilot = config.autopilot;
    // In a window the match scene is built here, with input and drawing; headless, the scene flow
    // gets the autopilot flag and the game-over callback instead.
    content.buildMatch = [&db, autopilot, onGameOver](Engine& e) {
      return BuildDrawnGameScene(e, db, Input::Main(), autopilot, onGameOver);
    };
  } else {
    content.autopilot = config.autopilot;
    content.onGameOver = onGameOver;
  }
  // What the profile held at kickoff, to report what the match paid.
  Window* window = config.window;
  engine.scenes().AddLoadedListener([self, &engine, window](const std::string& scene) {
    // A match view's interface system gives the touch count back to nobody when it goes, and
    // it draws at its own resolution, which a window refuses to show: the window's frame size
    // holds for every scene.
    engine.SetTouchCountSource([] { return Input::Main().TouchCount(); });
    if (window) Renderer2D::Of(engine).SetResolution(window->FrameWidth(), window->FrameHeight());
    // The steps above apply to every scene, while the totals are taken only when the match scene
    // has loaded.
    if (scene != kGameScene) return;
    if (PlayerProfile* p = Profile()) {
      self->before_[0] = p->GetCurrentExp();
      self->before_[1] = p->GetCurrentCredits();
      self->before_[2] = p->GetCurrentTrophies();
    }
  });
  ConnectDisconnectNotice();
  // Content is moved away here, so every Add call has to come before this line.
  RegisterSceneFlow(engine, db, std::move(content));
  // Installed before the flow starts, so that work enqueued from realtime threads has a dispatcher
  // from the first scene on.
  realtime::InstallThreadDispatcherAtStartup(engine);
  StartSceneFlow(engine);
  return app;
}

// The interface system refers to the engine and goes first; the engine's managers use the device
// services and the storage, so it goes before them. The global save model is cleared last, while
// storage_ still exists, since it holds a pointer to the preferences.
GameApp::~GameApp() {
  if (engine_) AudioSystem::Main().CloseDevice();
  ui_.reset();
  engine_.reset();
  device_.reset();
  accounts_.reset();
  AppServices::SetCurrent(nullptr);
  SaveLoad::Global().Configure({});
}

void GameApp::ReportGameOver(const MatchResult& r) {
  // Counted before the report check, because RunGuestQuickPlay waits on this number even when
  // nothing is printed.
  ++matchesOver_;
  if (!config_.report) return;
  *config_.report << FormatBoxScore(r);
  // Gains are the current totals minus those at kickoff: 500 credits before and 650 now print as
  // "+150 (now 650)". Trophies can fall, so they carry their own sign: 40 before and 35 now print
  // as "-5".
  if (PlayerProfile* p = Profile())
    *config_.report << fmt::format("rewards: experience +{} (now {}, level {}), credits +{} (now {}), trophies {:+}\n",
                                   p->GetCurrentExp() - before_[0], p->GetCurrentExp(), p->GetCurrentLevel(),
                                   p->GetCurrentCredits() - before_[1], p->GetCurrentCredits(),
                                   p->GetCurrentTrophies() - before_[2]);
}

// Works as a small state machine checked after every frame. The two flags make the guest sign-in
// and the quick-play click happen once each, and matchesOver_ tells the menu after the match from
// the one before it.
int GameApp::RunGuestQuickPlay(std::int64_t maxFrames) {
  bool guestAsked = false, matchAsked = false;
  for (std::int64_t frame = 0; frame < maxFrames && !engine_->quitRequested(); ++frame) {
    engine_->RunFrame();
    StartLoading* login = StartLoading::instance();
    // The panel must be active, not merely present, before the guest choice is confirmed.
    if (!guestAsked && login && login->_authPanel && login->_authPanel->activeInHierarchy()) {
      guestAsked = true;
      login->PlayAsGuestConfirm();
    }
    MainMenuUIManager* menu = MainMenuUIManager::instance();
    // Frames without an initialised menu, such as those during loading, are passed over.
    if (!menu || !menu->isInit) continue;
    if (!matchAsked) {
      matchAsked = true;
      menu->OnClickQuickplayButton();
    } else if (matchesOver_ > 0) {
      if (config_.report)
        *config_.report << "main menu: level " << menu->playerLevelTxt->text << ", " << menu->playerExperienceTxt->text
                        << ", credits " << menu->creditsTxt->text << "\n";
      return 0;
    }
  }
  // Reached when maxFrames are used up or when the engine was asked to quit earlier.
  LogError("KX: the guest quick-play run did not get back to the main menu");
  return 1;
}

}  // namespace kx
