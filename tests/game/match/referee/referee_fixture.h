#pragma once
// A match scene on the real content with a recording host and presentation; the referee has
// started (teams drawn) but no routine runs until a test starts one.
#include <gtest/gtest.h>

#include "game/core/player_profile.h"
#include "game/match/match_scene.h"
#include "game/match/state_manager.h"
#include "tests/game/match/recording_presentation.h"
#include "tests/shipped_content.h"
#include "tests/game/match/referee/referee_test_access.h"

namespace kx::test {

class RefereeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db = &SharedShippedContent().db;
    report = &SharedShippedContent().report;
  }
  void SetUp() override {
    ASSERT_TRUE(report->ok()) << report->ToString();
    ASSERT_TRUE(host.SetFromContent(*db));
    host.profile = &profile;
    MatchSceneConfig c;
    c.host = &host;
    c.presentation = ui.Modules();
    c.assets = db;
    c.seed = 3;
    std::string error;
    scene = MatchScene::Build(engine, c, &error);
    ASSERT_TRUE(scene) << error;
    ref = scene->referee;
    engine.RunFrame();  // the referee starts
    ref->ResetGameClock();
  }
  void TearDown() override { scene.reset(); }

  /// `t` has the ball, attacking +x when `right`; its offence and the other defence shown.
  void Possess(Team* t, bool right, float los) {
    RefereeTestAccess(*ref).whoHasPossession() = t;
    RefereeTestAccess(*ref).homeFacingRight() = (t == ref->GetHomeTeam()) == right;
    ref->SetFacingDirections();
    ref->SetupPossessionPlayerParentGroups();
    ref->currentLOS = los;
    ref->SetLOS();
    ref->MoveChains();
  }
  StateManager* Player(Position p) { return ref->GetPlayerByPosition(p); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame();
  }
  void Seconds(double s) { Frames(static_cast<int>(s / 0.02 + 0.5)); }
  const kx::Play* PlayNamed(const char* name) { return db->Get<kx::Play>(name); }

  static AssetDatabase* db;
  static LoadReport* report;
  TwoTeamHost host;
  Team& local = host.local;
  Team& opponent = host.opponent;
  GameConfiguration& rules = host.config;
  PlayerProfile profile;
  RecordingPresentation ui;
  Engine engine;
  std::unique_ptr<MatchScene> scene;
  GameManager* ref = nullptr;
};

}  // namespace kx::test
