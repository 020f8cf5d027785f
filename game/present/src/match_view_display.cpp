/*
 * Builds the match display in code: one canvas whose root carries the UIManager, with the ribbon,
 * play cards, kick meters, touch controls and panels beneath it. BuildMatchDisplay runs one
 * builder per part, and the builders store what they make in UIManager and DisplayKeys fields for
 * later use. Siblings made later are drawn over earlier ones, so the order of calls sets the
 * layering. Pictures come through a single DisplayArt that remembers its first failure; the
 * builders carry on with null sprites, and the result is checked once at the end.
 */
#include "game/present/src/match_view_display.h"

#include "engine/render/texture_cache.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "game/match/field_geometry.h"
#include "game/present/display_keys.h"
#include "game/present/display_parts.h"
#include "game/present/match_view.h"
#include "game/present/mobile_controls.h"
#include "game/present/world_text.h"

namespace kx {
namespace {

constexpr int kButtonsPerSide = 8;
// Anchors are fractions of the parent with y pointing up, so an offset from kTop needs a negative
// y to move down into view.
constexpr Vec2 kTop{0.5f, 1.f}, kCentre{0.5f, 0.5f};
constexpr Color kNamePlate{0.93f, 0.93f, 0.9f, 1.f};
// The middle of each end zone of the field art, field units (home at -x).
constexpr float kEndZoneCentre = field::kEndZoneCentre;

// The display's pictures by asset name (data/match/display); the first one missing fails the
// build with its name.
class DisplayArt {
 public:
  // Only references are kept, so the database and the error string must outlive this object;
  // BuildMatchDisplay uses it as a local.
  DisplayArt(const AssetDatabase& db, std::string* error) : db_(db), error_(error) {}
  // After the first failure further requests return null without a lookup, so the error keeps
  // naming the first missing picture. Callers need not test each sprite, because ok() gives the
  // verdict for the whole build.
  SpritePtr operator()(std::string_view name) {
    if (!ok_) return nullptr;
    const ImageAsset* image = db_.Get<ImageAsset>(name);
    // The load error goes into a local string first, so the message can put the picture's name in
    // front of it.
    std::string why;
    TexturePtr t = image ? LoadSharedTexture(db_.root() / image->file_path, &why) : nullptr;
    if (!t) {
      ok_ = false;
      if (error_) *error_ = "display art \"" + std::string(name) + "\": " + (image ? why : "no such image asset");
      return nullptr;
    }
    return Sprite::Create({.texture = t, .rect = {0, 0, t->Width(), t->Height()}, .pixelsPerUnit = 100.f});
  }
  bool ok() const { return ok_; }

 private:
  const AssetDatabase& db_;
  std::string* error_;
  bool ok_ = true;
};

// Both anchors sit on the same point, so the element does not stretch with its parent and
// sizeDelta is its actual size. The position is the offset from that anchor to the pivot.
void Place(ui::RectTransform* rt, Vec2 at, Vec2 size, Vec2 anchor, Vec2 pivot = kCentre) {
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = pivot;
  rt->anchoredPosition = at;
  rt->sizeDelta = size;
}

ui::Text* AddText(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, int fontSize, Vec2 anchor = kCentre) {
  auto* t = ui::AddNode<ui::Text>(parent, name);
  Place(t->rectTransform(), at, size, anchor);
  t->fontSize = fontSize;
  return t;
}

// A picture (or, without one, a plain rectangle of `c`); only panels and buttons take touches.
ui::Image* AddImage(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, SpritePtr sprite,
                    Vec2 anchor = kCentre, Color c = Color::White(), bool touchable = false) {
  auto* i = ui::AddNode<ui::Image>(parent, name);
  Place(i->rectTransform(), at, size, anchor);
  i->sprite = std::move(sprite);
  i->color = c;
  // Pictures that are only decoration stay out of touch handling, so they do not block a button
  // beneath them.
  i->raycastTarget = touchable;
  return i;
}

// The end-zone names ride on the field, under every other part of the display.
void BuildFieldNames(UIManager* ui, GameObject* root) {
  ui::RectTransform* node = ui::CreateNode(root, "Field Names");
  node->Stretch();
  auto* pinned = node->gameObject()->AddComponent<WorldPinnedTexts>();
  pinned->canvasSize = {kMatchWidth, kMatchHeight};
  for (int side = 0; side < 2; ++side) {
    // Anchored to the bottom-left corner, so a position on this text is measured in canvas pixels
    // from that corner. The starting {0, 0} is a placeholder for the pinning component to replace.
    ui::Text* t = AddText(node->gameObject(), side == 0 ? "Home End Zone" : "Away End Zone", {0, 0}, {440, 140}, 56, {0, 0});
    // The pin ties each name to the middle of its end zone in field units, home on the negative
    // side.
    pinned->pins.push_back({t, {side == 0 ? -kEndZoneCentre : kEndZoneCentre, 0}});
    (side == 0 ? ui->homeEZTxt : ui->awayEZTxt) = t;
  }
}

void BuildRibbon(UIManager* ui, GameObject* root, DisplayArt& art, GameManager* referee) {
  // With its centre 55 below the top edge and a height of 90, the ribbon covers 10 to 100 pixels
  // from the top. The other ribbon parts are its children and use offsets from its centre.
  GameObject* r = AddImage(root, "Ribbon", {0, -55}, {1200, 90}, art("UI Ribbon"), kTop)->gameObject();
  ui->ribbonGO = r;
  // Light plates behind the team abbreviations, shown for text colours too dark for the ribbon.
  ui->homeTeamNamePlate = AddImage(r, "Home Name Plate", {-500, 0}, {150, 62}, nullptr, kCentre, kNamePlate);
  ui->awayTeamNamePlate = AddImage(r, "Away Name Plate", {-220, 0}, {150, 62}, nullptr, kCentre, kNamePlate);
  // The name texts share the plates' x positions, -500 and -220, and are made after them so that
  // they are drawn on top.
  ui->homeTeamNameText = AddText(r, "Home Name", {-500, 0}, {160, 70}, 48);
  ui->homeTeamScoreText = AddText(r, "Home Score", {-360, 0}, {110, 70}, 52);
  ui->awayTeamNameText = AddText(r, "Away Name", {-220, 0}, {160, 70}, 48);
  ui->awayTeamScoreText = AddText(r, "Away Score", {-80, 0}, {110, 70}, 52);
  ui->gameClockText = AddText(r, "Game Clock", {90, 0}, {170, 70}, 48);
  ui->playClockText = AddText(r, "Play Clock", {230, -6}, {110, 50}, 36);
  // Captions have fixed words, so no field keeps them.
  AddText(r, "Play Clock Caption", {230, 28}, {110, 24}, 20)->text = "PLAY";
  ui->quarterValText = AddText(r, "Quarter", {335, -6}, {110, 50}, 36);
  AddText(r, "Quarter Caption", {335, 28}, {110, 24}, 20)->text = "QTR";
  ui->currentDownText = AddText(r, "Down", {430, -6}, {70, 50}, 36);
  // The caption serves two values: its x of 475 is midway between the down at 430 and the distance
  // at 520.
  AddText(r, "Down Caption", {475, 28}, {160, 24}, 20)->text = "DOWN & TO GO";
  auto* distance = r->AddComponent<DistanceView>();
  distance->referee = referee;
  distance->text = AddText(r, "Distance", {520, -6}, {120, 50}, 36);
  const SpritePtr ball = art("UI Possession Mark");
  // The ribbon reaches 45 below its centre and this mark spans 28 to 52, so it hangs 7 pixels over
  // the lower edge, under the team's name.
  ui->homePosI = AddImage(r, "Home Ball", {-500, -40}, {36, 24}, ball)->gameObject();
  ui->awayPosI = AddImage(r, "Away Ball", {-220, -40}, {36, 24}, ball)->gameObject();
  // Wind text and arrow belong to the root, not the ribbon, so their offsets count from the canvas
  // centre and hiding the ribbon leaves them visible.
  ui->windSpeedTxt = AddText(root, "Wind", {-860, 500}, {180, 50}, 32);
  ui->windDirectionIndicator = AddImage(root, "Wind Arrow", {-860, 456}, {96, 40}, art("UI Wind Arrow"))->gameObject();
}

// Versus screen: both logos, cities, mascots and players' names; the scoreboard overlay: logos,
// scores and the clock.
void BuildOverlays(UIManager* ui, GameObject* root, DisplayArt& art) {
  // This panel takes touches, so a tap on it does not fall through to controls underneath. The
  // scoreboard below is left out of touch handling.
  GameObject* vs =
      AddImage(root, "Versus Screen", {0, 40}, {1500, 760}, art("UI Versus Screen"), kCentre, Color::White(), true)->gameObject();
  ui->vsScreenOverlay = vs;
  for (int side = 0; side < 2; ++side) {
    // The two halves mirror each other around the centre, 420 pixels to either side.
    const float x = side == 0 ? -420.f : 420.f;
    const std::string who = side == 0 ? "Home" : "Away";
    (side == 0 ? ui->homeHelmetSprite : ui->awayHelmetSprite) = AddImage(vs, who + " Logo", {x, 40}, {300, 300}, nullptr);
    (side == 0 ? ui->homeUsernameTxt : ui->awayUsernameTxt) = AddText(vs, who + " Player", {x, 280}, {600, 60}, 44);
    (side == 0 ? ui->homeTeamSchoolCityTxt : ui->awayTeamSchoolCityTxt) = AddText(vs, who + " City", {x, -180}, {620, 70}, 56);
    (side == 0 ? ui->homeTeamMascotTxt : ui->awayTeamMascotTxt) = AddText(vs, who + " Mascot", {x, -250}, {620, 60}, 40);
  }
  AddText(vs, "VS", {0, 40}, {300, 160}, 140)->text = "VS";
  ui->goTeamTxt = AddText(vs, "Go Team", {0, -200}, {360, 130}, 48);
  vs->SetActive(false);

  GameObject* sb = AddImage(root, "Scoreboard", {0, 200}, {820, 300}, art("UI Scoreboard"))->gameObject();
  ui->scoreboardOverlay = sb;
  ui->homeHelmet = AddImage(sb, "Home Logo", {-300, 20}, {180, 180}, nullptr);
  ui->awayHelmet = AddImage(sb, "Away Logo", {300, 20}, {180, 180}, nullptr);
  ui->homeScoreSB = AddText(sb, "Home Score", {-110, 30}, {160, 120}, 96);
  ui->awayScoreSB = AddText(sb, "Away Score", {110, 30}, {160, 120}, 96);
  ui->timeMinsSB = AddText(sb, "Minutes", {-45, -100}, {80, 60}, 44);
  // Minutes align right and seconds align left, so both hug the colon whether they have one digit
  // or two. Their boxes end 5 pixels from the middle on either side.
  ui->timeMinsSB->alignment = ui::TextAnchor::MiddleRight;
  AddText(sb, "Colon", {0, -100}, {20, 60}, 44)->text = ":";
  ui->timeSecsSB = AddText(sb, "Seconds", {45, -100}, {80, 60}, 44);
  ui->timeSecsSB->alignment = ui::TextAnchor::MiddleLeft;
  sb->SetActive(false);
}

// Both panels occupy the same place and start hidden. The side index, 0 for offense and 1 for
// defense, also selects the mark lists in keys, and the card index is the same in the marks, the
// button lists and slotNumber, so these must stay in step. keys must not be null.
void BuildPlaySelect(UIManager* ui, GameObject* root, DisplayArt& art, GameManager* referee, DisplayKeys* keys) {
  // Loaded once and shared by both panels and their cards.
  const SpritePtr panelArt = art("UI Play Select Panel"), buttonArt = art("UI Play Button");
  for (int side = 0; side < 2; ++side) {
    const bool defense = side == 1;
    GameObject* panel = AddImage(root, defense ? "Defense Play Select" : "Offense Play Select", {0, -300}, {1700, 300},
                                 panelArt, kCentre, Color::White(), true)
                            ->gameObject();
    (defense ? ui->defensePlaySelectOverlay : ui->offensePlaySelectOverlay) = panel;
    for (int i = 0; i < kButtonsPerSide; ++i) {
      // Eight cards run from -735 to -735 + 7 * 210 = 735, which centres the row. A step of 210
      // leaves 20 pixels between cards 190 wide; changing the number of cards means new values
      // here.
      const Vec2 at{-735.f + static_cast<float>(i) * 210.f, 0};
      // Frames behind the card: gold while it is the play that runs, white while focused.
      for (int mark = 0; mark < 2; ++mark) {
        // At 208 x 268 behind a card of 190 x 250, a frame shows as a rim of 9 pixels. It has to
        // be created before the card to lie behind it, and it stays narrower than the step of 210,
        // so neighbouring frames do not touch.
        GameObject* frame = AddImage(panel, (mark == 0 ? "Picked " : "Focus ") + std::to_string(i), at, {208, 268},
                                     nullptr, kCentre, mark == 0 ? Color{1.f, 0.8f, 0.1f, 1.f} : Color::White())
                                ->gameObject();
        frame->SetActive(false);
        (mark == 0 ? keys->pickedMarks : keys->focusMarks)[side].push_back(frame);
      }
      // The button and the card logic sit on the same object as the touchable face, so the whole
      // card reacts to a press.
      GameObject* face =
          AddImage(panel, "Play " + std::to_string(i), at, {190, 250}, buttonArt, kCentre, Color::White(), true)->gameObject();
      auto* button = face->AddComponent<ui::Button>();
      auto* play = face->AddComponent<PlaySelectButton>();
      play->isDefense = defense;
      play->slotNumber = i;
      play->playName = AddText(face, "Name", {0, -92}, {180, 50}, 24);
      play->playName->color = Color::Black();
      ui::Image* picture = AddImage(face, "Picture", {0, 22}, {170, 170}, nullptr);
      picture->preserveAspect = true;
      play->playImage = picture;
      // The referee is given the address of the play passed in, not a copy.
      play->onSelect = [referee](const Play& p, bool def) { referee->SetPlaySelection(&p, def); };
      button->onClick.AddListener(play, [play] { play->SetPlay(); });
      (defense ? ui->defensePlaySelectButtons : ui->offensePlaySelectButtons).push_back(play);
    }
    panel->SetActive(false);
  }
  // The timer and the note hang on the root because both panels share them. The panels span -450
  // to -150, so the timer at -110 sits just above and the note at -480 just below.
  ui->playSelectionTimerText = AddText(root, "Selection Timer", {0, -110}, {300, 60}, 44);
  keys->note = AddText(root, "Selection Note", {0, -480}, {1600, 50}, 36);
  keys->note->gameObject()->SetActive(false);
}

// The meters follow the referee's kick meters: the power bar fills from the bottom, the
// needle swings on a dial opening toward the goal attacked.
void BuildKickMeters(UIManager* ui, GameObject* root, DisplayArt& art, GameManager* referee) {
  // The frame is 12 pixels larger than the fill in both directions, which leaves a border of 6
  // pixels all round.
  ui::Image* frame = AddImage(root, "Kick Power Bar", {-160, -300}, {48, 192}, art("UI Kick Power Frame"));
  ui::Image* fill = AddImage(frame->gameObject(), "Fill", {0, 0}, {36, 180}, art("UI Kick Power Fill"));
  // Power is shown by how much of the picture is filled, so the fill's size stays fixed inside the
  // frame.
  fill->type = ui::ImageType::Filled;
  fill->fillMethod = ui::FillMethod::Vertical;
  auto* bar = frame->gameObject()->AddComponent<KickPowerBarView>();
  // Without a referee the bar is still built, just with no source to follow.
  bar->source = referee ? referee->kickPowerBar : nullptr;
  bar->referee = referee;
  bar->fill = fill;
  ui->kickPowerBar = frame->gameObject();
  frame->gameObject()->SetActive(false);

  GameObject* meter = ui::CreateNode(root, "Kick Direction Meter")->gameObject();
  Place(meter->GetComponent<ui::RectTransform>(), {20, -300}, {200, 200}, kCentre);
  ui::Image* dial = AddImage(meter, "Dial", {0, 0}, {96, 192}, art("UI Kick Direction Dial"));
  // Moving the pivot to the middle of the left edge puts that edge on the meter's centre. Dial,
  // window edges and needle all use this point, so a rotation swings them around the same hub.
  dial->rectTransform()->pivot = {0, 0.5f};
  auto* view = meter->AddComponent<KickDirectionMeterView>();
  const SpritePtr edge = art("UI Kick Direction Window Edge");
  // The loop runs over the addresses of the view's two handles, so one body builds both edges and
  // stores each in its own slot.
  for (Handle<GameObject>* slot : {&view->upperEdge, &view->lowerEdge}) {
    ui::Image* line = AddImage(meter, slot == &view->upperEdge ? "Window Upper" : "Window Lower", {0, 0}, {92, 4}, edge);
    line->rectTransform()->pivot = {0, 0.5f};
    *slot = line->gameObject();
  }
  // Made last so that it is drawn over the dial and the window edges; at 88 long it stays within
  // the dial's width of 96.
  ui::Image* needle = AddImage(meter, "Needle", {0, 0}, {88, 16}, art("UI Kick Direction Needle"));
  needle->rectTransform()->pivot = {0, 0.5f};
  view->source = referee ? referee->kickDirectionMeter : nullptr;
  view->dial = dial;
  view->needle = needle->gameObject();
  ui->kickDirectionMeter = meter;
  meter->SetActive(false);
}

// The match's marker works in screen pixels on an object of its own; the arrow on the canvas
// follows it.
void BuildOffScreenMarker(UIManager* ui, Engine& engine, GameObject* root, DisplayArt& art) {
  // This object is not under the canvas root, so destroying the root does not remove it; the
  // failure path in BuildMatchDisplay destroys it separately.
  auto* marker = engine.CreateObject("Off Screen Indicator")->AddComponent<OffScreenIndicator>();  // hides itself
  ui::RectTransform* node = ui::CreateNode(root, "Off Screen Marker");
  node->Stretch();
  ui::Image* arrow = AddImage(node->gameObject(), "Arrow", {0, 0}, {64, 48}, art("UI Off Screen Arrow"), {0, 0});
  arrow->gameObject()->SetActive(false);
  // The view sits on the stretched node, which stays active, and not on the arrow, which starts
  // switched off.
  auto* view = node->gameObject()->AddComponent<OffScreenMarkerView>();
  view->source = marker;
  view->arrow = arrow->gameObject();
  view->canvasSize = {kMatchWidth, kMatchHeight};
  ui->osi = marker;
}

void BuildBoxScore(UIManager* ui, GameObject* root, DisplayArt& art, GameManager* referee, DisplayKeys* keys) {
  GameObject* box =
      AddImage(root, "Box Score", {0, 0}, {1100, 900}, art("UI Box Score Panel"), kCentre, Color::White(), true)->gameObject();
  ui->gameOverObj = box;
  // The plates come first so they are drawn under their texts; each is sized to its text.
  auto plate = [&](const char* name, Vec2 at) {
    // Size zero and hidden to begin with. Each plate's position repeats that of the text it backs,
    // so the two must be moved together.
    ui::Image* p = AddImage(box, name, at, {0, 0}, nullptr, kCentre, kNamePlate);
    p->gameObject()->SetActive(false);
    return p;
  };
  ui->winnerPlateBS = plate("Winner Plate", {0, 390});
  ui->homeNamePlateBS = plate("Home Plate", {-250, 320});
  ui->awayNamePlateBS = plate("Away Plate", {250, 320});
  ui->winnerText = AddText(box, "Winner", {0, 390}, {1000, 70}, 52);
  ui->homeLogoBS = AddImage(box, "Home Logo", {-450, 300}, {100, 100}, nullptr);
  ui->awayLogoBS = AddImage(box, "Away Logo", {450, 300}, {100, 100}, nullptr);
  ui->homeNameBS = AddText(box, "Home", {-250, 320}, {400, 50}, 36);
  ui->homeScoreBS = AddText(box, "Home Score", {-250, 270}, {200, 50}, 40);
  ui->awayNameBS = AddText(box, "Away", {250, 320}, {400, 50}, 36);
  ui->awayScoreBS = AddText(box, "Away Score", {250, 270}, {200, 50}, 40);
  for (std::size_t i = 0; i < std::size(kBoxScoreRows); ++i) {
    // Rows step down by 36 from 210, so the second is at 174, and texts 34 high leave a gap of 2.
    // Names and labels are read with the same index, so both arrays need the same order and at
    // least as many labels as rows.
    const float y = 210.f - static_cast<float>(i) * 36.f;
    AddText(box, std::string(kBoxScoreRows[i]), {0, y}, {300, 34}, 26)->text = std::string(kBoxScoreLabels[i]);
    // Appending in row order keeps boxScoreRows[side][i] matched to kBoxScoreRows[i].
    for (int side = 0; side < 2; ++side)
      ui->boxScoreRows[side].push_back(AddText(box, (side == 0 ? "h_" : "a_") + std::string(kBoxScoreRows[i]),
                                               {side == 0 ? -300.f : 300.f, y}, {260, 34}, 26));
  }
  // The button that leaves the match (a click, or "Action" through DisplayKeys).
  ui::Image* face = AddImage(box, "Continue", {0, -395}, {320, 70}, nullptr, kCentre, Color{1.f, 0.8f, 0.1f, 1.f}, true);
  auto* button = face->gameObject()->AddComponent<ui::Button>();
  ui::Text* label = AddText(face->gameObject(), "Label", {0, 0}, {300, 60}, 40);
  label->color = Color::Black();
  label->text = "Continue";
  // The lambda keeps the plain referee pointer, so a null referee makes the button do nothing.
  button->onClick.AddListener(face->gameObject(), [referee] {
    if (referee) referee->EndGame();
  });
  keys->boxScoreButton = button;
  box->SetActive(false);
}

// The stick at the bottom-left, the five buttons at the bottom-right (the four throws in a
// diamond, "Fire1" beside them); hidden until the referee's pre-snap shows them.
void BuildMobileControls(UIManager* ui, GameObject* root, DisplayArt& art, Input* matchInput) {
  ui::RectTransform* node = ui::CreateNode(root, "Mobile Controls");
  node->Stretch();
  GameObject* controls = node->gameObject();
  ui->mobileControls = controls;
  // Anchored bottom-left, the base covers 100 to 360 pixels in both directions. It takes the
  // touches, while the handle does not, so a press on the handle still lands on the base.
  ui::Image* base = AddImage(controls, "Stick", {230, 230}, {260, 260}, art("UI Stick Base"), {0, 0}, Color::White(), true);
  auto* stick = base->gameObject()->AddComponent<OnScreenStick>();
  stick->radius = 100;
  stick->handle = AddImage(base->gameObject(), "Handle", {0, 0}, {110, 110}, art("UI Stick Handle"))->gameObject();
  // This points into the stick component, so it is valid only as long as the stick object exists;
  // MatchView::Build passes it on to the match controls.
  ui->joystick = &stick->joystick;
  // Positions count from the bottom-right corner, hence the negative x. The four throws lie 110
  // pixels from a middle at {-250, 240}: "Action" below, "PassY" above, "PassX" left and "PassB"
  // right. The button name serves as object name, input name and key lookup, so it must match the
  // bindings.
  struct Spot {
    const char* button;
    const char* label;
    Vec2 at;
  } const buttons[] = {{"Action", "A", {-250, 130}},
                       {"PassB", "B", {-140, 240}},
                       {"PassX", "X", {-360, 240}},
                       {"PassY", "Y", {-250, 350}},
                       {"Fire1", "Fire", {-520, 130}}};
  const SpritePtr face = art("UI Touch Button");
  for (const Spot& p : buttons) {
    ui::Image* image = AddImage(controls, p.button, p.at, {130, 130}, face, {1, 0}, Color::White(), true);
    auto* b = image->gameObject()->AddComponent<OnScreenButton>();
    b->button = p.button;
    b->input = matchInput;
    AddText(image->gameObject(), "Label", {0, 12}, {120, 60}, 44)->text = p.label;
    // The key that does the same, for a player who moves to the keyboard.
    const std::string key = KeyFor(matchInput ? matchInput->Bindings() : InputBindings::Defaults(), p.button);
    // The key is looked up once during the build, from the match's bindings if there is an input
    // and from the defaults otherwise.
    AddText(image->gameObject(), "Key", {0, -34}, {124, 30}, 22)->text = key;
  }
  controls->SetActive(false);
  // This goes on the root because the controls object has just been switched off, and the view has
  // to stay on an active object.
  auto* view = root->AddComponent<OnScreenControlsView>();
  view->input = matchInput;
  view->controls = controls;
  ui->mobileControlsView = view;
}

}  // namespace

// Returns the UIManager, which belongs to the canvas root, or null with error filled in when a
// picture was missing. matchInput may be null, in which case the key labels use the default
// bindings.
UIManager* BuildMatchDisplay(Engine& engine, GameManager* referee, const AssetDatabase& db, std::string* error,
                             Input* matchInput) {
  ui::Canvas* canvas = ui::CreateCanvas(engine, "Match UI", {kMatchWidth, kMatchHeight});
  GameObject* root = canvas->gameObject();
  UIManager* ui = root->AddComponent<UIManager>();
  ui->referee = referee;
  // Created before the builders run, because the play cards and the box score register their
  // marks, note and button in it.
  auto* keys = root->AddComponent<DisplayKeys>();
  keys->input = matchInput;
  keys->display = ui;
  keys->referee = referee;
  DisplayArt art(db, error);
  BuildFieldNames(ui, root);
  {
    // The down marker rides on the field too, under the rest of the display.
    ui::Text* down = AddText(root, "Down Marker", {0, 0}, {70, 56}, 40, {0, 0});
    down->color = {1.f, 0.85f, 0.2f, 1.f};
    down->gameObject()->SetActive(false);
    auto* marker = root->AddComponent<DownMarkerView>();
    marker->referee = referee;
    marker->text = down;
    marker->canvasSize = {kMatchWidth, kMatchHeight};
  }
  BuildRibbon(ui, root, art, referee);
  ui->coinTossTxt = AddText(root, "Coin Toss", {0, 160}, {1400, 80}, 44);
  BuildPlaySelect(ui, root, art, referee, keys);
  BuildKickMeters(ui, root, art, referee);
  BuildOffScreenMarker(ui, engine, root, art);
  BuildMobileControls(ui, root, art, matchInput);
  BuildOverlays(ui, root, art);
  // Announcements under the ribbon, clear of the scoreboard overlay and drawn over it.
  ui->announcement = AddText(root, "Announcement", {0, 392}, {1500, 80}, 52);
  ui->announcement->gameObject()->SetActive(false);
  // Placed on the root, since the announcement's own object starts inactive.
  auto* announcements = root->AddComponent<AnnouncementView>();
  announcements->referee = referee;
  announcements->text = ui->announcement;
  // Built last so that the final panel covers everything else on the canvas.
  BuildBoxScore(ui, root, art, referee, keys);
  // Tested only after the last picture was requested, so a failure in any builder is caught here
  // and the half-built display is removed as a whole.
  if (!art.ok()) {
    if (OffScreenIndicator* marker = ui->osi.Get()) Destroy(marker->gameObject());
    Destroy(root);
    return nullptr;
  }
  return ui;
}

}  // namespace kx
