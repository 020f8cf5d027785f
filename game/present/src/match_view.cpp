/*
 * Builds the picture of one match around an existing scene: cameras, field, player and ball
 * sprites, the display and its overlays, then connects display, cameras and audio to the scene.
 * Build reports a missing required part through its error text and returns null. BindTeams is a
 * second step for when the referee knows its teams, and fills in what depends on them, such as
 * jersey colours, skins, the midfield logo and the play buttons. The view keeps the addresses of
 * the engine, scene and asset database, so these must outlive its use.
 */
#include "game/present/match_view.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "game/core/content_names.h"
#include "game/match/field_geometry.h"
#include "game/match/state_manager.h"
#include "game/present/field_ball.h"
#include "game/present/player_markers.h"
#include "game/present/player_sprites.h"
#include "game/present/src/match_view_overlays.h"
#include "game/present/src/match_view_display.h"

namespace kx {
namespace {

// Screen pixels per field unit: 24 units over 1080 rows, the 17-unit-wide field (sideline to
// sideline) with room for the ribbon above it.
constexpr float kPixelsPerUnit = 45.f;
// Half the field art's length, end line to end line.
constexpr float kFieldHalfLength = field::kEndLine;

// Returns null on failure and fills error if one was given; a missing asset is reported here, a
// file that fails to load by LoadSharedTexture. Callers ask for the next picture only after the
// last one loaded, so the error names the first failure.
TexturePtr Art(const AssetDatabase& db, std::string_view name, std::string* error) {
  const ImageAsset* image = db.Get<ImageAsset>(name);
  if (!image) {
    if (error) *error = "no image asset \"" + std::string(name) + "\"";
    return nullptr;
  }
  return LoadSharedTexture(db.root() / image->file_path, error);
}

// The user and computer-carrier markers over every player, drawn in front of all players, and
// the pass hints on the display's canvas.
bool AddPlayerMarkers(Engine& engine, const AssetDatabase& db, UIManager& ui, const InputBindings& bindings, std::string* error) {
  // The second picture is requested only if the first loaded, so testing aiArt alone covers both.
  const TexturePtr userArt = Art(db, "Player User Marker", error);
  const TexturePtr aiArt = userArt ? Art(db, "Player AI Carrier Marker", error) : nullptr;
  if (!aiArt) return false;
  ui::RectTransform* node = ui::CreateNode(ui.gameObject(), "Pass Hints");
  node->Stretch();
  auto* hints = node->gameObject()->AddComponent<PassHints>();
  // This must match the size the display's canvas is created with in BuildMatchDisplay.
  hints->canvasSize = {kMatchWidth, kMatchHeight};
  for (StateManager* p : engine.FindObjectsOfType<StateManager>(true)) {
    auto* marks = p->gameObject()->AddComponent<PlayerMarkers>();
    marks->player = p;
    for (int k = 0; k < 2; ++k) {
      GameObject* o = engine.CreateObject(k == 0 ? "User Marker" : "AI Carrier Marker", p->gameObject());
      // As a child of the player the marker moves along with him, 1.15 units above his origin.
      o->transform().localPosition = {0, 1.15f, 0};
      auto* s = o->AddComponent<SpriteRenderer>();
      const TexturePtr& t = k == 0 ? userArt : aiArt;
      s->sprite = Sprite::Create({.texture = t, .rect = {0, 0, t->Width(), t->Height()}, .pixelsPerUnit = 20.f});
      // One above the balls' 100000, so a marker is drawn over a ball as well.
      s->sortingOrder = 100001;
      s->SetEnabled(false);
      (k == 0 ? marks->userMarker : marks->aiCarrierMarker) = s;
    }
    const std::string label = PassHintText(p->PlayerPosition, bindings);
    // This test comes after the markers on purpose: defenders and positions without a hint text
    // still need markers, just no hint.
    if (label.empty() || p->possession != SideOfBall::Offense) continue;
    auto* t = ui::AddNode<ui::Text>(node->gameObject(), "Hint " + PositionName(p->PlayerPosition));
    t->rectTransform()->sizeDelta = {200, 44};
    t->fontSize = 34;
    t->color = {1.f, 0.85f, 0.2f, 1.f};
    t->text = label;
    t->gameObject()->SetActive(false);
    hints->hints.push_back({p, t});
  }
  return true;
}

}  // namespace

// The three shared pictures load before any object is created, so a missing one leaves the engine
// as it was. After that the order follows the dependencies: palettes before the player sprites
// that use them, and the display before the player markers, whose hints hang on its canvas. When
// uiInput is null the view makes and owns an input for the display.
std::unique_ptr<MatchView> MatchView::Build(Engine& engine, MatchScene& scene, const AssetDatabase& db,
                                            std::string* error, Input* uiInput) {
  // The display's managers are single instances for the process: a second view would lose its
  // own to the first and be left half built.
  if (UIManager::instance()) {
    if (error) *error = "a match view is already showing; one match is drawn at a time";
    return nullptr;
  }
  // Each load depends on the one before, so the single test of base covers all three and error
  // keeps the first failure.
  const TexturePtr field = Art(db, "Field", error);
  const TexturePtr ball = field ? Art(db, "Ball", error) : nullptr;
  const TexturePtr base = ball ? Art(db, kBasePaletteName, error) : nullptr;
  if (!base) return nullptr;
  auto view = std::unique_ptr<MatchView>(new MatchView());
  view->engine_ = &engine;
  view->scene_ = &scene;
  view->db_ = &db;
  view->base_ = base;

  Renderer2D::Of(engine).SetResolution(kMatchWidth, kMatchHeight);
  GameObject* camObject = engine.CreateObject("Main Camera");
  auto* camera = camObject->AddComponent<Camera>();
  // The orthographic size is half the visible height: 1080 / (2 * 45) gives 12 units above and
  // below the centre.
  camera->orthographicSize = kMatchHeight / (2.f * kPixelsPerUnit);
  camera->backgroundColor = {0.1f, 0.3f, 0.12f, 1.f};
  auto* ballCam = engine.CreateObject("Ball Cam")->AddComponent<VirtualCamera>();
  ballCam->orthographicSize = camera->orthographicSize;
  ballCam->damping = 0.3f;
  // The line of scrimmage is only the starting target; SetBallCam on the presentation can change
  // it.
  ballCam->SetFollow(scene.referee->lineOfScrimmage);
  auto* kickCam = engine.CreateObject("Kick Cam")->AddComponent<VirtualCamera>();
  kickCam->orthographicSize = camera->orthographicSize;
  kickCam->damping = 0.3f;
  kickCam->gameObject()->AddComponent<KickCameraAim>()->referee = scene.referee;
  // The kick camera starts inactive, as do the two team cameras below, which leaves the ball
  // camera as the only active rig.
  kickCam->gameObject()->SetActive(false);
  // No view shows much of the ground beyond an end line or a sideline.
  for (VirtualCamera* rig : {ballCam, kickCam}) {
    rig->confine = true;
    rig->confineMin = {-kFieldHalfLength, -kFieldHalfLength};
    rig->confineMax = {kFieldHalfLength, kFieldHalfLength};
    // The y limits are replaced by the view's own half height, so the box is as tall as one view,
    // 12 units each way, and only its length comes from the field.
    rig->confineMin.y = -camera->orthographicSize;
    rig->confineMax.y = camera->orthographicSize;
  }
  view->cameras = engine.CreateObject("Camera Manager")->AddComponent<CameraManager>();
  view->cameras->ballCam = ballCam;
  view->cameras->kickCam = kickCam->gameObject();
  // The team cameras: each frames the line from the side of the team it is named for.
  for (int side = 0; side < 2; ++side) {
    auto* rig = engine.CreateObject(side == 0 ? "HO Cam" : "HD Cam")->AddComponent<VirtualCamera>();
    rig->orthographicSize = camera->orthographicSize;
    rig->damping = 0.3f;
    rig->SetFollow(scene.referee->lineOfScrimmage);
    rig->confine = true;
    // The limits are copied from the ball camera, so this loop must stay after the one that sets
    // them.
    rig->confineMin = ballCam->confineMin;
    rig->confineMax = ballCam->confineMax;
    rig->gameObject()->SetActive(false);
    (side == 0 ? view->cameras->HO_vcam : view->cameras->HD_vcam) = rig->gameObject();
  }

  // The field art: 120 x 17 units (in bounds between y = -8 and +8), end zones at both ends.
  GameObject* fieldObject = engine.CreateObject("Field Art");
  auto* fieldSprite = fieldObject->AddComponent<SpriteRenderer>();
  // At 4 pixels per unit, 120 x 17 units correspond to a picture of 480 x 68 pixels.
  fieldSprite->sprite = Sprite::Create(
      {.texture = field, .rect = {0, 0, field->Width(), field->Height()}, .pixelsPerUnit = 4.f});
  fieldSprite->sortingOrder = -100000;
  // The home team's logo at midfield, painted on the grass (set once the teams are known).
  GameObject* logo = engine.CreateObject("Midfield Logo");
  view->midfieldLogo = logo->AddComponent<SpriteRenderer>();
  // One step above the grass at -100000, so the logo covers the field but stays under players and
  // balls.
  view->midfieldLogo->sortingOrder = -99999;

  view->homePalette = engine.CreateObject("Home Palette")->AddComponent<PaletteManager>();
  view->awayPalette = engine.CreateObject("Away Palette")->AddComponent<PaletteManager>();
  if (!AddPlayerSprites(engine, *scene.referee, db, view->homePalette, view->awayPalette, error)) return nullptr;
  GameObject* carried = engine.CreateObject("Carried Ball");
  // The referee's balls start hidden, so they are reached through the referee, not by name.
  GameManager* ref = scene.referee;
  // Either visual is null when the referee lacks that handler or the handler has no ball; the loop
  // below skips null entries.
  GameObject* kickVisual = ref->kbHandler && ref->kbHandler->vBall ? &ref->kbHandler->vBall->gameObject() : nullptr;
  GameObject* passVisual = ref->pbHandler && ref->pbHandler->vBall ? &ref->pbHandler->vBall->gameObject() : nullptr;
  for (GameObject* o : {kickVisual, passVisual, ref->snapBallObject, carried})
    if (o) {
      auto* s = o->AddComponent<SpriteRenderer>();
      s->sprite = Sprite::Create({.texture = ball, .rect = {0, 0, ball->Width(), ball->Height()}, .pixelsPerUnit = 20.f});
      s->sortingOrder = 100000;
    }
  auto* carriedBall = carried->AddComponent<CarriedBall>();
  carriedBall->referee = scene.referee;
  // This renderer was added by the loop above, so the lookup has to come after it.
  carriedBall->sprite = carried->GetComponent<SpriteRenderer>();

  // The display.
  if (!uiInput) {
    // The view owns this fallback input so that it stays alive after Build returns, for the UI
    // system created with it.
    view->ownInput_ = std::make_unique<Input>();
    uiInput = view->ownInput_.get();
  }
  uiInput->SetScreenSize(kMatchWidth, kMatchHeight);
  view->uiSystem_ = std::make_unique<ui::UiSystem>(engine, *uiInput);
  view->uiSystem_->AttachToRenderer(Renderer2D::Of(engine), 0);
  // The display's keys and touch buttons get the match's input, while pointer events on the canvas
  // go through uiInput; the two may be different objects.
  UIManager* ui = view->ui = BuildMatchDisplay(engine, scene.referee, db, error, &scene.input());
  if (!ui) return nullptr;
  // The on-screen stick is linked only when the match is driven by MatchControls; with another
  // kind of input the cast gives null and the stick stays unconnected.
  if (auto* controls = dynamic_cast<MatchControls*>(scene.context().input)) controls->joystick = ui->joystick;
  scene.context().display = ui;  // the players' off-screen marker calls
  if (!AddPlayerMarkers(engine, db, *ui, scene.input().Bindings(), error)) return nullptr;
  // Taps and clicks pick defenders where the main camera shows them (pointer pixels from the
  // top-left of the frame).
  scene.referee->screenToWorld = [camera](Vec2 p) {
    // Pointer y runs down from the top while the camera's screen y runs up, hence the flip: in a
    // frame 1080 high, a pointer y of 100 becomes 980. The lambda holds the camera's address, so
    // it must not be called once the camera is gone.
    const Vec3 w = camera->ScreenToWorldPoint({p.x, static_cast<float>(ScreenHeight()) - p.y, 0});
    return Vec2{w.x, w.y};
  };

  // The steps that can fail are over by here, so the presentation receives only a completed
  // display.
  scene.presentation().display = ui;
  if (view->cameras) scene.presentation().cameras = view->cameras;
  ConnectMatchAudio(scene, AudioManager::instance(), FXManager::instance());
  BuildMatchOverlays(engine, scene, db, *view, *camera);
  return view;
}

// Call this after Build, once the referee has its teams. A missing team is tolerated: its side
// keeps the base colours, and the steps that need it are skipped.
void MatchView::BindTeams() {
  GameManager* ref = scene_->referee;
  struct Side {
    PaletteManager* manager;
    const Team* team;
    bool home;
  } sides[2] = {{homePalette, ref->GetHomeTeam(), true}, {awayPalette, ref->GetAwayTeam(), false}};
  for (const Side& s : sides) {
    s.manager->basePalette = base_;
    const JerseySet* set = s.team ? s.team->jerseySet.get() : nullptr;
    // The home side wears its team's home palette and the visitors their away palette; a missing
    // team, jersey set or palette gives null here.
    const PaletteTexture* palette = set ? (s.home ? set->homePalette.get() : set->awayPalette.get()) : nullptr;
    s.manager->targetPalette = palette ? LoadPaletteTexture(*palette, *db_) : nullptr;
    if (!palette) LogWarning("KX: a team without a jersey palette plays in the base colours");
    s.manager->ReloadPalettes();
  }
  // Skins come from each player's own data, and a tagged object without a StateManager keeps the
  // skin it has.
  for (PlayerSkinTag* tag : engine_->FindObjectsOfType<PlayerSkinTag>(true))
    if (auto* player = tag->gameObject()->GetComponent<StateManager>()) tag->skin = player->playerData.c;
  homePalette->LoadLUT(homePalette->storedLut);  // skins now known
  awayPalette->LoadLUT(awayPalette->storedLut);
  if (ref->GetHomeTeam() && midfieldLogo)
    if (const ImageAsset* image = ref->GetHomeTeam()->teamLogoSprite.get()) {
      // This error is dropped on purpose of the flow: a logo that fails to load leaves midfield
      // bare and does not stop the match.
      std::string error;
      // Dividing the width by 6 makes the size independent of resolution: a 300-pixel logo gets 50
      // pixels per unit and spans 6 units.
      if (TexturePtr t = LoadSharedTexture(db_->root() / image->file_path, &error))
        // About six yards across.
        midfieldLogo->sprite = Sprite::Create(
            {.texture = t, .rect = {0, 0, t->Width(), t->Height()}, .pixelsPerUnit = static_cast<float>(t->Width()) / 6.f});
    }
  if (ref->GetHomeTeam() && ref->GetAwayTeam()) {
    // The play buttons show one playbook: the home team's if Player1 controls it, otherwise the
    // away team's, whoever controls that.
    const Team& local = ref->GetHomeTeam()->controller == Controller::Player1 ? *ref->GetHomeTeam() : *ref->GetAwayTeam();
    if (local.playbook) ui->SetupPlaySelectButtons(*local.playbook);
    ui->UpdateTeams(*ref->GetHomeTeam(), *ref->GetAwayTeam(), LocalDisplayName(ref->host, db_),
                    OpponentDisplayName(ref->gameType, NetworkPlayerDisplayName()));
  }
}

}  // namespace kx
