#pragma once
// A quick-play match with its view, for the tests that look at a drawn match: the content,
// two teams, the scene, the view and an autopilot for the local team.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim_assets.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/frame.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/content_check.h"
#include "game/match/autopilot.h"
#include "game/match/match_host.h"
#include "game/match/match_scene.h"
#include "game/match/state_library.h"
#include "game/match/state_manager.h"
#include "game/palette/palette_swapper.h"
#include "game/present/match_view.h"
#include "game/present/overlay_scene.h"
#include "tests/shipped_content.h"

namespace kx::testing {

// Jersey cell of the base palette (the primary colour).
inline constexpr int kJerseyCell = 4;

struct DrawnMatch {
  test::CurrentShippedContent content;
  AssetDatabase& db = content.db;
  TwoTeamHost host;
  Team& local = host.local;
  Team& opponent = host.opponent;
  GameConfiguration& config = host.config;
  Engine engine;
  std::unique_ptr<MatchScene> scene;
  std::unique_ptr<MatchView> view;
  std::unique_ptr<Autopilot> pilot;

  /// Builds everything; false (with a failure) when the content or the art is not usable.
  bool Build() {
    if (!content.report.ok()) {
      ADD_FAILURE() << content.report.ToString();
      return false;
    }
    if (!host.SetFromContent(db)) {
      ADD_FAILURE() << "content without two teams or the default rules";
      return false;
    }
    MatchSceneConfig sc;
    sc.host = &host;
    sc.assets = &db;
    std::string error;
    scene = MatchScene::Build(engine, sc, &error);
    if (scene) view = MatchView::Build(engine, *scene, db, &error);
    if (!view) {
      ADD_FAILURE() << error;
      return false;
    }
    pilot = std::make_unique<Autopilot>(*scene->referee, 11);
    scene->input().AddSource(pilot.get());
    engine.RunFrame();
    scene->referee->StartTeamIntro();
    view->BindTeams();
    return true;
  }
  ~DrawnMatch() {
    if (pilot) scene->input().RemoveSource(pilot.get());
  }

  /// Runs (without drawing) until all 22 players stand on the field, then lets the camera
  /// settle; the players on the field.
  std::vector<StateManager*> RunToTheField() {
    Renderer2D::Of(engine).SetAutoRender(false);
    std::vector<StateManager*> onField;
    for (int i = 0; i < 3000 && onField.size() < 22; ++i) {
      engine.RunFrame();
      onField = engine.FindObjectsOfType<StateManager>();
    }
    for (int i = 0; i < 100; ++i) engine.RunFrame();
    Renderer2D::Of(engine).SetAutoRender(true);
    return onField;
  }

  /// Looks (within `tolerance` per channel) for each player's jersey colour anywhere inside his
  /// sprite as drawn (any pose, mirrored or not) in `at(x, y)` (pixels, origin bottom-left);
  /// counts per side (0 home, 1 away) of players on screen and of matches.
  template <class PixelAt>
  void CountJerseys(const std::vector<StateManager*>& players, PixelAt at, int checked[2], int matched[2],
                    int tolerance = 0) const {
    const Camera* camera = engine.FindObjectOfType<Camera>();
    for (StateManager* p : players) {
      const bool home = p->homeAway == HomeAway::Home;
      const PaletteManager* m = home ? view->homePalette : view->awayPalette;
      const Color32 jersey = m->targetPalette->Pixels32()[kJerseyCell];
      const SpriteRenderer* sprite = p->gameObject()->GetComponent<SpriteRenderer>();
      float wx0 = 0, wy0 = 0, wx1 = 0, wy1 = 0;
      if (!sprite || !sprite->WorldRect(wx0, wy0, wx1, wy1)) continue;
      const Vec3 a = camera->WorldToScreenPoint({std::min(wx0, wx1), std::min(wy0, wy1), 0});
      const Vec3 b = camera->WorldToScreenPoint({std::max(wx0, wx1), std::max(wy0, wy1), 0});
      const int x0 = static_cast<int>(std::min(a.x, b.x)), x1 = static_cast<int>(std::max(a.x, b.x));
      const int y0 = static_cast<int>(std::min(a.y, b.y)), y1 = static_cast<int>(std::max(a.y, b.y));
      // Only players wholly on screen count.
      if (x0 < 0 || y0 < 0 || x1 >= kMatchWidth || y1 >= kMatchHeight) continue;
      ++checked[home ? 0 : 1];
      bool found = false;
      for (int y = y0; y <= y1 && !found; ++y)
        for (int x = x0; x <= x1 && !found; ++x) {
          const Color32 c = at(x, y);
          found = std::abs(c.r - jersey.r) <= tolerance && std::abs(c.g - jersey.g) <= tolerance &&
                  std::abs(c.b - jersey.b) <= tolerance;
        }
      matched[home ? 0 : 1] += found ? 1 : 0;
    }
  }
};

/// A drawn match without the autopilot, so nothing but the test touches the interface.
struct QuietMatch : DrawnMatch {
  bool BuildQuiet() {
    if (!Build()) return false;
    scene->input().RemoveSource(pilot.get());
    pilot.reset();
    return true;
  }
};

}  // namespace kx::testing
