#include "game/present/src/match_view_overlays.h"

#include <map>

#include "engine/core/log.h"
#include "game/core/content_names.h"
#include "game/palette/palette_swapper.h"
#include "game/present/overlay_scene.h"

namespace kx {
namespace {

// In front of the field, the players and the balls.
constexpr int kOverlaySorting = 200000;

// Scenes are authored for a view 40 units tall.
constexpr float kSceneHalfHeight = 20.f;

// The overlays' own random stream (the easter-egg draws).
class OverlayRandom : public Component {
 public:
  Random random;
};

// Keeps the stage the size of the view, whatever the camera's zoom.
class OverlayStageFit : public Component {
 public:
  Handle<Camera> camera;
  void LateUpdate() override { Fit(); }
  void Fit() {
    if (const Camera* c = camera.Get()) {
      const float k = c->orthographicSize / kSceneHalfHeight;
      transform().localScale = {k, k, 1};
    }
  }
};

}  // namespace

OverlayAnimationHandler* BuildMatchOverlays(Engine& engine, MatchScene& scene, const AssetDatabase& db, MatchView& view,
                                            Camera& camera) {
  const ImageAsset* baseAsset = db.Get<ImageAsset>(kBasePaletteName);
  const TexturePtr base = baseAsset ? LoadPaletteTexture(*baseAsset, db) : nullptr;
  if (!base) return nullptr;
  // The stage follows the main camera, so a scene shows around the centre of whatever is in view.
  GameObject* stage = engine.CreateObject("Overlay Stage");
  stage->transform().SetParent(&camera.transform(), false);
  auto* fit = stage->AddComponent<OverlayStageFit>();
  fit->camera = &camera;
  fit->Fit();
  auto* handler = stage->AddComponent<OverlayAnimationHandler>();
  auto* rng = stage->AddComponent<OverlayRandom>();
  // Seeded from a copy of the match's stream, so the match's own draws stay as they were.
  Random copy = scene.random();
  rng->random = copy.Stream();
  handler->random = &rng->random;
  handler->palettes = &db;
  handler->display = view.ui;
  if (view.ui) handler->scoreboard = view.ui->scoreboardOverlay;
  handler->impulseSource.camera = &camera;
  GameManager* referee = scene.referee;
  handler->incrementBonusMultiplier = [referee] { referee->IncrementBonusMultiplier(); };
  GameObject* animCam = engine.CreateObject("Overlay Camera");
  animCam->transform().SetParent(&stage->transform(), false);
  animCam->SetActive(false);
  handler->animCam = animCam;
  if (view.cameras) view.cameras->animCam = animCam;
  for (bool home : {true, false}) {
    auto* pm = engine.CreateObject(home ? "Overlay Home Palette" : "Overlay Away Palette")->AddComponent<PaletteManager>();
    pm->basePalette = base;
    (home ? handler->homePaletteManager : handler->awayPaletteManager) = pm;
  }

  const std::map<std::string_view, Handle<GameObject>*> slots = {
      {"teamIntroParent", &handler->teamIntroParent},
      {"coinFlipAnimParent", &handler->coinFlipAnimParent},
      {"coinTails", &handler->coinTails},
      {"coinHeads", &handler->coinHeads},
      {"clearCalm", &handler->clearCalm},
      {"clearMed", &handler->clearMed},
      {"clearFast", &handler->clearFast},
      {"overcastCalm", &handler->overcastCalm},
      {"overcastMed", &handler->overcastMed},
      {"overcastFast", &handler->overcastFast},
      {"preKickoffParent", &handler->preKickoffParent},
      {"touchDownSeqParent", &handler->touchDownSeqParent},
      {"qbSackSeqParent", &handler->qbSackSeqParent},
      {"interceptionParent", &handler->interceptionParent},
      {"fieldGoalGoodParent", &handler->fieldGoalGoodParent},
      {"fieldGoalNotGoodParent", &handler->fieldGoalNotGoodParent},
      {"safetyParent", &handler->safetyParent},
      {"penaltyParent", &handler->penaltyParent},
      {"emberCupChampAnimParent", &handler->emberCupChampAnimParent},
  };
  const std::vector<OverlayScene*> scenes = db.All<OverlayScene>();
  if (scenes.empty()) LogWarning("KX: no overlay scenes loaded; the match plays without cut-scenes");
  std::vector<OverlayFieldFigure> fieldFigures;
  for (const OverlayScene* s : scenes) {
    auto slot = slots.find(s->slot);
    if (slot == slots.end()) continue;  // refused at load
    std::string error;
    GameObject* o = InstantiateOverlayScene(engine, *s, db, &stage->transform(), kOverlaySorting, fieldFigures, &error);
    if (!o) {
      LogError("KX: overlay scene left out: " + error);
      continue;
    }
    *slot->second = o;
  }
  // The two small figures in the field players' colours join the field palette managers,
  // which bind them with the players once the teams are known.
  for (const OverlayFieldFigure& f : fieldFigures) {
    PaletteManager* pm = f.side == OverlayTeam::Home ? view.homePalette : view.awayPalette;
    if (pm) pm->spriteRenders.push_back(f.renderer);
  }
  scene.presentation().overlays = handler;
  return handler;
}

}  // namespace kx
