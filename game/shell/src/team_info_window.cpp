/*
 * Builds the team window and the playbook editor opened from it, and keeps the team window in step
 * with the team manager. TeamInfoWindow creates the objects once, hidden, and returns a function
 * that refreshes the window and brings it to the front. Picker tiles come from templates: the
 * builder lays out a tile and its click listener, then ButtonSetup gives it the jersey set or logo
 * it stands for. A click on a tile changes the team first and the window's preview second.
 * Listeners reach their targets through handles, so they tolerate objects that have been
 * destroyed.
 */
#include "game/shell/team_info_window.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/layout.h"
#include "game/career/playbook_manager.h"
#include "game/career/team_manager.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/shell/dialogs.h"
#include "game/shell/shell_ui.h"

namespace kx {

namespace {

void SetText(const Handle<ui::Text>& t, const std::string& s) {
  if (ui::Text* x = t.Get()) x->text = s;
}

// Looks the picture up by its asset name through the shared art, so a failed load is logged there.
// If art, asset or texture is missing, the image turns fully transparent instead of showing an
// empty rectangle; a later call with a valid picture makes it white and visible again.
void ShowPicture(const Handle<ui::Image>& holder, const ShellArt* art, const ImageAsset* picture) {
  ui::Image* image = holder.Get();
  if (!image) return;
  image->sprite = art && picture ? (*art)(picture->name()) : nullptr;
  image->color = image->sprite ? Color::White() : Color{0, 0, 0, 0};
}

// Needs a non-null object; both openers in this file check theirs before calling.
void Front(GameObject* g) {
  g->SetActive(true);
  if (Transform* p = g->transform().parent()) g->transform().SetSiblingIndex(static_cast<int>(p->childCount()) - 1);
}

TeamManager* TheTeamManager() { return TeamManager::instance(); }

}  // namespace

void JerseySelectButtonHandler::ButtonSetup(JerseySet* set) {
  if (!set) {
    LogError("KX: Button Setup for Jersey Set Failed. JS null...");
    SessionManager* hub = SessionManager::instance();
    PlayerProfile* fallback = hub ? hub->defaultPlayerProfile : nullptr;
    // The default profile's team supplies the substitute set. Each link of that chain may be
    // missing, in which case set stays null and the tile is left with blank pictures.
    set = fallback && fallback->playerTeam ? fallback->playerTeam->jerseySet.get() : nullptr;
  }
  jerseySet = set;
  ShowPicture(homeSpriteHolder, art, set ? set->bigHomeSample.get() : nullptr);
  ShowPicture(awaySpriteHolder, art, set ? set->bigAwaySample.get() : nullptr);
}

void JerseySelectButtonHandler::OnClickSetJerseySet() {
  // The team manager holds the choice and the window only displays it, so both are told. Either
  // may be absent without stopping the other.
  if (TeamManager* t = TheTeamManager()) t->SetJerseySet(jerseySet);
  if (UI_TeamInfoManager* w = UI_TeamInfoManager::instance()) w->SetJerseySet(jerseySet);
}

void LogoSelectButtonHandler::ButtonSetup(SpriteAsset* logo) {
  ShowPicture(spriteHolder, art, logo);
  // Remembered for the click, because the tile's image holds a sprite made from the asset and not
  // the asset itself.
  logoToSet = logo;
}

void LogoSelectButtonHandler::OnClickSetLogo() {
  if (TeamManager* t = TheTeamManager()) t->SetLogoSprite(logoToSet);
  if (UI_TeamInfoManager* w = UI_TeamInfoManager::instance()) w->SetLogoSprite(logoToSet);
}

// Runs at each opening of the window, so it must be repeatable: texts and pictures are
// overwritten, and the pickers gain only tiles they do not have yet. Without a team manager the
// texts keep their earlier contents, but the pickers are still filled from the profile.
void UI_TeamInfoManager::Init() {
  if (!tm) tm = TheTeamManager();
  if (tm) {
    SetSchoolCityText(tm->GetName());
    SetMascotText(tm->GetMascot());
    SetLocationText(tm->GetLocation());
    SetHCText(tm->GetHCName());
    SetJerseySet(tm->GetJerseySet());
    SetLogoSprite(tm->GetLogoSprite());
  }
  InitializeSelectJerseySetPanel();
  InitializeSelectLogoPanel();
}

void UI_TeamInfoManager::SetSchoolCityText(const std::string& t) { SetText(schoolCity_txt, t); }
void UI_TeamInfoManager::SetMascotText(const std::string& t) { SetText(mascot_txt, t); }
void UI_TeamInfoManager::SetLocationText(const std::string& t) { SetText(location_txt, t); }
void UI_TeamInfoManager::SetHCText(const std::string& t) { SetText(HC_txt, t); }

void UI_TeamInfoManager::SetJerseySet(JerseySet* set) {
  ShowPicture(homeSample, art, set ? set->bigHomeSample.get() : nullptr);
  ShowPicture(awaySample, art, set ? set->bigAwaySample.get() : nullptr);
}

void UI_TeamInfoManager::SetLogoSprite(SpriteAsset* logo) { ShowPicture(currentLogo, art, logo); }

void UI_TeamInfoManager::InitializeSelectJerseySetPanel() {
  SessionManager* hub = SessionManager::instance();
  PlayerProfile* p = hub ? hub->currentPlayerProfile : nullptr;
  if (!p) return;
  // Despite its name, jerseySelectButtons lists the sets that already have a tile, not the tiles.
  // Searching it prevents a second tile when Init runs again or the profile returns a set twice,
  // while newly gained sets are added at the end. Tiles are not removed here.
  for (JerseySet* set : p->GetAllOwnedJerseySets())
    if (set && std::find(jerseySelectButtons.begin(), jerseySelectButtons.end(), set) == jerseySelectButtons.end())
      CreateJerseySetBtn(set);
}

void UI_TeamInfoManager::InitializeSelectLogoPanel() {
  SessionManager* hub = SessionManager::instance();
  PlayerProfile* p = hub ? hub->currentPlayerProfile : nullptr;
  if (!p) return;
  // Same rule as for jersey sets: logoSelectButtons records the logos already given a tile.
  for (SpriteAsset* logo : p->GetAllOwnedLogos())
    if (logo && std::find(logoSelectButtons.begin(), logoSelectButtons.end(), logo) == logoSelectButtons.end())
      CreateLogoSelectBtn(logo);
}

void UI_TeamInfoManager::CreateJerseySetBtn(JerseySet* set) {
  if (!set) return;
  GameObject* b = ui::Instantiate(jerseySelectButtonTemplate, jerseySelectPanelParent.Get());
  if (!b) return;
  b->SetName(set->name());
  b->SetActive(true);
  // The template's builder has put the handler on the root and set its art by now, which
  // ButtonSetup needs in order to show the samples.
  if (auto* h = b->GetComponent<JerseySelectButtonHandler>()) h->ButtonSetup(set);
  // Recorded only after the tile exists, so a set whose tile could not be created is tried again
  // at the next Init.
  jerseySelectButtons.push_back(set);
}

void UI_TeamInfoManager::CreateLogoSelectBtn(SpriteAsset* logo) {
  if (!logo) return;
  GameObject* b = ui::Instantiate(logoSelectBtnTemplate, logoSelectPanelParent.Get());
  if (!b) return;
  b->SetName(logo->name());
  b->SetActive(true);
  if (auto* h = b->GetComponent<LogoSelectButtonHandler>()) h->ButtonSetup(logo);
  // As with jersey sets, a logo is recorded only once its tile has been made.
  logoSelectButtons.push_back(logo);
}

namespace {

/// A row of picker tiles, left to right.
GameObject* PickerRow(GameObject* panel, const char* name, Vec2 at, float height) {
  ui::RectTransform* row = ui::CreateNode(panel, name);
  ShellPlace(row, at, {1600, height});
  auto* layout = row->gameObject()->AddComponent<ui::HorizontalLayoutGroup>();
  layout->spacing = 20;
  return row->gameObject();
}

/// An image inside a tile that leaves the touches to the tile.
ui::Image* TilePicture(GameObject* tile, const char* name, Vec2 at, Vec2 size) {
  auto* image = ui::AddNode<ui::Image>(tile, name);
  ShellPlace(image->rectTransform(), at, size);
  image->raycastTarget = false;
  return image;
}

/// A text of the team with its Edit button, which opens the shared dialog on a holder.
ui::Text* EditableRow(const ShellArt& art, GameObject* panel, MainMenuUIManager& menu, const char* name,
                      const char* label, const char* caption, TeamInfoType kind, float y) {
  // The row spans x from -820 to -60, and the Edit button, 130 wide and centred at 10, starts at
  // -55, which leaves a gap of 5.
  ui::Text* value = ShellValueRow(art, panel, name, label, {-440, y}, {760, 76});
  // ShellValueRow returns the value text, whose parent is the row itself. The holder goes on the
  // row so that it lives as long as the text it describes.
  GameObject* row = &value->transform().parent()->gameObject();
  auto* holder = row->AddComponent<TextValueHolder>();
  holder->inputWindowLabel = caption;
  holder->UI_textObject = value;
  holder->infoToChange = kind;
  ui::Button* edit = ShellButton(art, panel, std::string(name) + " Edit", "Edit", {10, y}, {130, 76});
  ui::FindChild<ui::Text>(edit->gameObject(), "Label")->fontSize = 32;
  edit->onClick.AddPersistentListener([m = Handle<MainMenuUIManager>(&menu), h = Handle<TextValueHolder>(holder)] {
    // The dialog is looked up at the moment of the click, so the menu may receive its
    // textInputWindow after this row is built.
    MainMenuUIManager* mm = m.Get();
    if (mm && mm->textInputWindow) mm->textInputWindow->SetTVH(h.Get());
  });
  return value;
}

/// A playbook slot or choice button: the play's diagram and name.
PlaySelectButton* PlayButton(const ShellArt& art, GameObject* tile, bool clickable) {
  // Created before the diagram and name so that it lies beneath them. Its zero size is only a
  // placeholder until Stretch fits it to the tile.
  ui::Image* face = ShellPanel(art, tile, "Face", {0, 0}, {0, 0}, shell_art::kTile);
  face->rectTransform()->Stretch();  // takes the touches for the button
  auto* b = tile->AddComponent<PlaySelectButton>();
  b->playImage = TilePicture(tile, "Diagram", {0, 18}, {170, 110});
  ui::Text* name = ShellLabel(tile, "Name", "", {0, -62}, {190, 40}, 24);
  name->color = {0.08f, 0.09f, 0.16f, 1};
  b->playName = name;
  // Callers that fetch the tile's ui::Button afterwards must pass true, since no such component is
  // added otherwise.
  if (clickable) {
    auto* control = tile->AddComponent<ui::Button>();
    control->targetGraphic = face;
  }
  return b;
}

/// The editor's window: the two sides' slots and the choice panel above them.
PlaybookManager* BuildPlaybookEditor(const ShellArt& art, GameObject& layer) {
  GameObject* panel = ShellWindow(art, &layer, "Playbook", "Playbook", {1800, 1000});
  // The editor component sits on the cover, the window's root, so its gameObject() is what has to
  // be shown to open the editor.
  GameObject* cover = &panel->transform().parent()->gameObject();
  auto* editor = cover->AddComponent<PlaybookManager>();
  const Handle<PlaybookManager> target(editor);
  for (const bool defense : {false, true}) {
    const float y = defense ? -210.f : 200.f;
    ShellLabel(panel, defense ? "Defense Label" : "Offense Label", defense ? "Defense" : "Offense", {0, y + 190},
               {600, 60}, 40);
    ui::RectTransform* grid = ui::CreateNode(panel, defense ? "Defense" : "Offense");
    ShellPlace(grid, {0, y}, {1660, 300});
    auto* layout = grid->gameObject()->AddComponent<ui::GridLayoutGroup>();
    // Eight slots need 8 * 190 + 7 * 18 = 1646, which fits the grid's width of 1660 in a single
    // row.
    layout->cellSize = {190, 140};
    layout->spacing = 18;
    layout->rowSpacing = 16;
    auto& slots = defense ? editor->defensePlaySelectButtons : editor->offensePlaySelectButtons;
    for (int i = 0; i < 8; ++i) {
      GameObject* tile = ui::CreateNode(grid->gameObject(), "Slot " + std::to_string(i))->gameObject();
      PlaySelectButton* b = PlayButton(art, tile, true);
      // The slot number and side identify the button that OpenPlaySelectPanel receives, so they
      // must agree with its place in the list filled below.
      b->slotNumber = i;
      b->isDefense = defense;
      tile->GetComponent<ui::Button>()->onClick.AddPersistentListener([target, h = Handle<PlaySelectButton>(b)] {
        if (PlaybookManager* m = target.Get()) m->OpenPlaySelectPanel(h.Get());
      });
      slots.emplace_back(b);
    }
  }
  // Leaving the editor destroys its choice buttons.
  ui::FindChild<ui::Button>(panel, "Close")->onClick.AddPersistentListener([target] {
    if (PlaybookManager* m = target.Get()) m->ClosePlaybookWindow();
  });

  // The choice panel: one window per side, each a grid of the registry's plays.
  auto* dim = ui::AddNode<ui::Image>(cover, "Play Select");
  dim->rectTransform()->Stretch();
  dim->color = {0, 0, 0, 0.6f};
  dim->gameObject()->SetActive(false);
  editor->playSelectPanel = dim->gameObject();
  GameObject* choices = ShellPanel(art, dim->gameObject(), "Panel", {0, 0}, {1760, 820})->gameObject();
  ShellLabel(choices, "Title", "Choose a play", {0, 350}, {1000, 80}, 48);
  ui::Button* back = ShellButton(art, choices, "Back", "Back", {0, -350}, {300, 90});
  back->onClick.AddPersistentListener([h = Handle<GameObject>(dim->gameObject())] {
    if (GameObject* g = h.Get()) g->SetActive(false);
  });
  for (const bool defense : {false, true}) {
    ui::RectTransform* window = ui::CreateNode(choices, defense ? "Defense Plays" : "Offense Plays");
    ShellPlace(window, {0, 10}, {1640, 600});
    auto* layout = window->gameObject()->AddComponent<ui::GridLayoutGroup>();
    // At this cell size a row holds seven choices: they take 7 * 190 + 6 * 18 = 1438 of the 1640
    // available, while an eighth would need 1646.
    layout->cellSize = {190, 140};
    layout->spacing = 18;
    layout->rowSpacing = 16;
    // Both sides' windows occupy the same rectangle, so they start hidden and are handed to the
    // editor to be shown as needed. Each one also serves as the parent for its side's choice
    // buttons.
    window->gameObject()->SetActive(false);
    (defense ? editor->defensePlaySelectWindow : editor->offensePlaySelectWindow) = window->gameObject();
    (defense ? editor->defensePlaySelectParent : editor->offensePlaySelectParent) = window->gameObject();
  }
  // The builder runs later, whenever a choice button is made, and holds a reference to the art,
  // not a copy. The ShellArt passed in must therefore outlive the editor.
  editor->playSelectButtonTemplate = {
      "Play Choice", [&art](GameObject& root) {
        PlaySelectButton* b = PlayButton(art, &root, true);
        // The choice button is told nothing about its play here; the click simply asks the button
        // to apply whatever it then holds.
        root.GetComponent<ui::Button>()->onClick.AddPersistentListener([h = Handle<PlaySelectButton>(b)] {
          if (PlaySelectButton* s = h.Get()) s->SetPlay();
        });
      }};
  return editor;
}

}  // namespace

MainMenuWindow TeamInfoWindow() {
  return {
      "Team", [](MainMenuWindowContext& c) {
        // This pointer is kept by the window component and the tile builders, so the art must
        // outlive them. The context itself is not captured by any of the listeners, which take
        // handles to what they need.
        const ShellArt* art = &c.art;
        GameObject* panel = ShellWindow(c.art, &c.windowLayer, "Team", "Team", {1760, 1000});
        GameObject* cover = &panel->transform().parent()->gameObject();
        // Placed on the cover, as that is the object the returned opener shows and raises.
        auto* w = cover->AddComponent<UI_TeamInfoManager>();
        w->art = art;
        w->schoolCity_txt = EditableRow(c.art, panel, c.menu, "School City", "City or school",
                                        "Enter City or School Name", TeamInfoType::SchoolCity, 320);
        w->mascot_txt = EditableRow(c.art, panel, c.menu, "Mascot", "Mascot", "Enter Mascot Name", TeamInfoType::Mascot, 230);
        w->location_txt = EditableRow(c.art, panel, c.menu, "Location", "Location", "Enter Team Location",
                                      TeamInfoType::Location, 140);
        w->HC_txt = EditableRow(c.art, panel, c.menu, "Head Coach", "Head coach", "Enter Head Coach Name",
                                TeamInfoType::HeadCoach, 50);
        // The three pictures span x 170 to 390, 410 to 630 and 660 to 860, inside the panel's
        // right edge at 880 and clear of the Edit buttons, which end at 75.
        w->homeSample = TilePicture(panel, "Home Sample", {280, 200}, {220, 260});
        w->awaySample = TilePicture(panel, "Away Sample", {520, 200}, {220, 260});
        w->currentLogo = TilePicture(panel, "Logo", {760, 220}, {200, 200});
        ShellLabel(panel, "Home Label", "Home", {280, 45}, {220, 44}, 30);
        ShellLabel(panel, "Away Label", "Away", {520, 45}, {220, 44}, 30);
        ShellLabel(panel, "Jerseys Label", "Jersey sets", {-620, -40}, {400, 50}, 34, ui::TextAnchor::MiddleLeft);
        w->jerseySelectPanelParent = PickerRow(panel, "Jersey Picker", {0, -130}, 130);
        ShellLabel(panel, "Logos Label", "Logos", {-620, -225}, {400, 50}, 34, ui::TextAnchor::MiddleLeft);
        w->logoSelectPanelParent = PickerRow(panel, "Logo Picker", {0, -310}, 110);
        w->jerseySelectButtonTemplate = {
            "Jersey Button", [art](GameObject& root) {
              // A tile needs its own size for the row to arrange; the height equals the picker
              // row's 130.
              root.GetComponent<ui::RectTransform>()->sizeDelta = {200, 130};
              ui::Image* face = ShellPanel(*art, &root, "Face", {0, 0}, {0, 0}, shell_art::kTile);
              face->rectTransform()->Stretch();
              auto* h = root.AddComponent<JerseySelectButtonHandler>();
              // Must be set before ButtonSetup runs, because without art the samples come out
              // transparent.
              h->art = art;
              h->homeSpriteHolder = TilePicture(&root, "Home", {-45, 0}, {84, 110});
              h->awaySpriteHolder = TilePicture(&root, "Away", {45, 0}, {84, 110});
              auto* b = root.AddComponent<ui::Button>();
              b->targetGraphic = face;
              b->onClick.AddPersistentListener([hh = Handle<JerseySelectButtonHandler>(h)] {
                if (JerseySelectButtonHandler* x = hh.Get()) x->OnClickSetJerseySet();
              });
            }};
        w->logoSelectBtnTemplate = {
            "Logo Button", [art](GameObject& root) {
              // Square, and as high as the logo row; the 90 by 90 picture leaves a border of 10
              // around it.
              root.GetComponent<ui::RectTransform>()->sizeDelta = {110, 110};
              ui::Image* face = ShellPanel(*art, &root, "Face", {0, 0}, {0, 0}, shell_art::kTile);
              face->rectTransform()->Stretch();
              auto* h = root.AddComponent<LogoSelectButtonHandler>();
              h->art = art;
              h->spriteHolder = TilePicture(&root, "Logo", {0, 0}, {90, 90});
              auto* b = root.AddComponent<ui::Button>();
              b->targetGraphic = face;
              b->onClick.AddPersistentListener([hh = Handle<LogoSelectButtonHandler>(h)] {
                if (LogoSelectButtonHandler* x = hh.Get()) x->OnClickSetLogo();
              });
            }};
        // The team's changes are live; closing the window saves them.
        ui::FindChild<ui::Button>(panel, "Close")->onClick.AddPersistentListener([m = Handle<MainMenuUIManager>(&c.menu)] {
          if (MainMenuUIManager* mm = m.Get()) mm->SavePlayerProfile();
        });
        // Built once along with the team window and reused; later openings only replace its
        // contents.
        PlaybookManager* editor = BuildPlaybookEditor(c.art, c.windowLayer);
        GameObject* editorCover = editor->gameObject();
        ui::Button* playbook = ShellButton(c.art, panel, "Playbook", "Playbook", {620, -430}, {340, 90},
                                           shell_art::kAccentButton);
        playbook->onClick.AddPersistentListener([h = Handle<PlaybookManager>(editor), g = Handle<GameObject>(editorCover)] {
          // Both handles are checked before any work, so a destroyed editor is neither initialised
          // nor raised.
          PlaybookManager* m = h.Get();
          GameObject* window = g.Get();
          if (!m || !window) return;
          m->ClosePlaybookWindow();  // a fresh set of choice buttons at every opening
          m->Init();
          Front(window);
        });
        // The menu gets this opener. Init comes before Front, so the window already shows the
        // current team and any newly owned items when it appears.
        return std::function<void()>([h = Handle<UI_TeamInfoManager>(w), g = Handle<GameObject>(cover)] {
          UI_TeamInfoManager* m = h.Get();
          GameObject* window = g.Get();
          if (!m || !window) return;
          m->Init();
          Front(window);
        });
      }};
}

}  // namespace kx
