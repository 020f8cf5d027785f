#pragma once
// The shell's screens on the shipped content, headless: the persistent managers (event bus,
// session hub, levels, leagues, name filter), a data folder of its own, a toast recorder, a
// recording account service, and the interface driven through the UiDriver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/roster_wiring.h"
#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/storage/app_storage.h"
#include "engine/ui/driver.h"
#include "engine/ui/ui_system.h"
#include "game/core/event_manager.h"
#include "game/core/save_load.h"
#include "game/core/save_record.h"
#include "game/core/session_manager.h"
#include "game/shell/account_service.h"
#include "game/shell/main_menu_screen.h"
#include "game/shell/scene_flow.h"
#include "game/shell/session_root.h"
#include "tests/shipped_content.h"

namespace kx::testing {

/// Remembers every call the screens make.
class RecordingAccounts : public AccountService {
 public:
  std::vector<std::string> calls;
  bool anonymous = false, verified = false, tester = false;
  void StartPlatformSignIn() override { calls.push_back("platform"); }
  void LogInWithEmail(const std::string& e, const std::string& p) override { calls.push_back("login " + e + " " + p); }
  void AnonymousLogin() override { calls.push_back("guest"); }
  void NewAccountRegistration(const std::string& e, const std::string& n, const std::string& p) override {
    calls.push_back("register " + e + "|" + n + "|" + p);
  }
  void OnForgotPasswordClicked(const std::string& e) override { calls.push_back("recover " + e); }
  bool isAnonymous() const override { return anonymous; }
  bool userIsVerified() const override { return verified; }
  bool isTester() const override { return tester; }
  void TryUpdateContactEmail(const std::string& e) override { calls.push_back("contact " + e); }
  void AddRecoveryInfo(const std::string& e, const std::string& u, const std::string& p) override {
    calls.push_back("bind " + e + "|" + u + "|" + p);
  }
  void DeleteAccount() override { calls.push_back("delete"); }
  void Logout() override { calls.push_back("logout"); }
};

/// Remembers every toast.
class RecordingToasts : public ToastLink {
 public:
  struct Toast {
    std::string text;
    float r, g, b;
  };
  std::vector<Toast> shown;
  void DisplayAnnouncement(const std::string& m, float r, float g, float b, float) override {
    shown.push_back({m, r, g, b});
  }
  std::string Last() const { return shown.empty() ? "" : shown.back().text; }
};

struct ShellWorld {
  std::filesystem::path folder;
  test::ShippedContent shipped;
  AssetDatabase& db = shipped.db;
  std::unique_ptr<AppStorage> storage;
  RecordingAccounts accounts;
  RecordingToasts toasts;
  std::unique_ptr<Engine> engine;
  Input input;
  std::unique_ptr<ui::UiSystem> ui;
  std::unique_ptr<ui::UiDriver> driver;
  SessionManager* hub = nullptr;

  ShellWorld() {
    folder = std::filesystem::temp_directory_path() / ("kx_shell_screens_" + std::to_string(getpid()) + "_" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(shipped.report.ok()) << shipped.report.ToString();
    AssetDatabase::SetCurrent(&db);
    storage = AppStorage::Open({.data_folder = folder});
    SaveLoad::Global().Configure({.preferences = &storage->Prefs(), .data_folder = folder});
    AccountService::SetCurrent(&accounts);
    SessionLinks::Get().toasts = &toasts;
    EngineConfig c;
    engine = std::make_unique<Engine>(c);
    input.SetScreenSize(1920, 1080);
    ui = std::make_unique<ui::UiSystem>(*engine, input);
    driver = std::make_unique<ui::UiDriver>(*ui);
    SceneFlowContent content;
    AddSessionRoot(content, db);
    AddRosterManagers(content, db);  // the play button asks the team manager for the recovery gate
    Engine::AwakeBatch batch(*engine);
    GameObject* root = engine->CreateObject("Persistent Root");
    engine->DontDestroyOnLoad(root);  // as the game's persistent root: scene loads keep the hub
    root->AddComponent<EventManagerComponent>();
    for (auto& add : content.persistentManagers) add(*engine, *root);
    hub = root->GetComponent<SessionManager>();
  }
  ~ShellWorld() {
    driver.reset();
    ui.reset();
    engine.reset();
    GameSave::current.reset();
    GameSave::currentLocal.reset();
    LocalSaveData::current.reset();
    SessionLinks::Get() = SessionLinks();
    AccountService::SetCurrent(nullptr);
    SaveLoad::Global().Configure({});
    AssetDatabase::SetCurrent(nullptr);
    storage.reset();
    std::filesystem::remove_all(folder);
  }
  /// Signs the player in as a fresh account from the default profile.
  void SignIn() {
    hub->CreateInitialGameSave();
    ASSERT_TRUE(hub->isPlayerAuthenticated);
  }
  void Step(int frames = 1) { driver->Step(frames); }
};

/// The main menu of a signed-in player (a "Team" window registered), the welcome screen closed.
struct Menu : ShellWorld {
  MainMenuUIManager* menu = nullptr;
  std::vector<MainMenuWindow> windows;
  int teamOpened = 0;

  /// `extra`: further windows registered with the menu.
  explicit Menu(bool signIn = true, std::vector<MainMenuWindow> extra = {}) : windows(std::move(extra)) {
    if (signIn) SignIn();
    windows.push_back({"Team", [this](MainMenuWindowContext&) { return std::function<void()>([this] { ++teamOpened; }); }});
    Build();
  }
  void Build() {
    {
      Engine::AwakeBatch batch(*engine);
      menu = BuildMainMenuScene(*engine, {.db = &db, .storage = storage.get(), .windows = &windows});
    }
    Step(2);
    // A new player meets the welcome screen first.
    if (driver->Visible("Main Menu Canvas/Windows/Welcome")) Click("Windows/Welcome/Panel/OK");
  }
  bool Click(const std::string& path) {
    const bool ok = driver->Click("Main Menu Canvas/" + path);
    EXPECT_TRUE(ok) << driver->error();
    return ok;
  }
  std::string Text(const std::string& path) { return driver->ReadText("Main Menu Canvas/" + path).value_or("<none>"); }
};

}  // namespace kx::testing
