/*
 * Builds the whole main menu in code: one canvas holding the main panel, then a layer of windows,
 * then a layer of dialogs, in drawing order. BuildMainMenuScene creates the menu component first
 * and passes it to the helpers, which create widgets and store them in its fields, so the
 * component works on objects made here. Panels meet their openers through those fields or through
 * a map from button label to button. Dialogs are built last, so the links from the settings window
 * to them are filled in at the end.
 */
#include "game/shell/main_menu_screen.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_services.h"
#include "engine/storage/app_storage.h"
#include "game/core/content_names.h"
#include "game/core/registries.h"
#include "game/core/save_load.h"
#include "game/core/save_record.h"
#include "game/core/session_manager.h"
#include "game/present/audio_manager.h"
#include "game/shell/account_service.h"
#include "game/shell/dialogs.h"
#include "game/shell/profile_windows.h"
#include "game/shell/testing_panel.h"
#include "game/shell/quickplay_config.h"
#include "game/shell/settings_manager.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_ui.h"

namespace kx {

namespace {

// Anchors are fractions of the parent, with y = 1 at the top edge and y = 0 at the bottom. A
// position is then an offset from that point: the top bar's -70 is below the top edge, the button
// row's 145 above the bottom one.
constexpr Vec2 kTop{0.5f, 1}, kBottom{0.5f, 0};

// Puts both anchors on one point, so the text keeps its own size instead of stretching with the
// parent. It returns its argument so that it can wrap a ShellLabel call. With {1, 1} the version
// label's {-120, -160} counts from the top right corner.
ui::Text* Anchored(ui::Text* t, Vec2 anchor) {
  t->rectTransform()->anchorMin = t->rectTransform()->anchorMax = anchor;
  return t;
}

// A centred information panel with a text and an "OK" button that hides it.
GameObject* InfoPanel(const ShellArt& art, GameObject* layer, const char* name, const std::string& text) {
  // The full-size dimmer is the root of the panel, so switching this one object on or off takes
  // the box, text and button with it.
  auto* dim = ui::AddNode<ui::Image>(layer, name);
  dim->rectTransform()->Stretch();
  dim->color = {0, 0, 0, 0.55f};
  GameObject* p = ShellPanel(art, dim->gameObject(), "Panel", {0, 0}, {1100, 420})->gameObject();
  ShellLabel(p, "Text", text, {0, 60}, {1000, 220}, 44);
  ui::Button* ok = ShellButton(art, p, "OK", "OK", {0, -130}, {320, 96}, shell_art::kAccentButton);
  GameObject* self = dim->gameObject();
  // The listener keeps a handle and tests it on each click, so a handle that no longer resolves
  // makes the click do nothing.
  ok->onClick.AddPersistentListener([h = Handle<GameObject>(self)] {
    if (GameObject* g = h.Get()) g->SetActive(false);
  });
  // Starts hidden. The caller gets the dimmer, not the box; the box is its first child, which the
  // welcome screen relies on to add its toggle.
  self->SetActive(false);
  return self;
}

// The same dimmer as in InfoPanel but empty, returned hidden. Callers put their own panel inside
// and treat the cover as the window to show and hide.
GameObject* Cover(GameObject* layer, const char* name) {
  auto* dim = ui::AddNode<ui::Image>(layer, name);
  dim->rectTransform()->Stretch();
  dim->color = {0, 0, 0, 0.55f};
  dim->gameObject()->SetActive(false);
  return dim->gameObject();
}

// `close` is the object to hide and `panel` only the parent of the button. Pass the cover as
// `close`, since hiding just the panel would leave the dimmer on screen.
ui::Button* BackButton(const ShellArt& art, GameObject* panel, GameObject* close, Vec2 at) {
  ui::Button* back = ShellButton(art, panel, "Back", "Back", at, {320, 96});
  back->onClick.AddPersistentListener([h = Handle<GameObject>(close)] {
    if (GameObject* g = h.Get()) g->SetActive(false);
  });
  return back;
}

// Lays out one slider per match option from a table that holds its range, its starting value and
// the setter on the config component. A new option needs a row here, a range in ShellSettings and
// a value in QuickplayOptionValues.
void BuildQuickPlayPanel(const ShellArt& art, GameObject* layer, MainMenuUIManager* menu, const ShellSettings& s) {
  GameObject* cover = Cover(layer, "Quick Play Options");
  GameObject* p = ShellPanel(art, cover, "Panel", {0, 0}, {1300, 900})->gameObject();
  ShellLabel(p, "Title", "Quick Play", {0, 370}, {1000, 90}, 60);
  SessionManager* hub = SessionManager::instance();
  auto* qp = p->AddComponent<QuickplayConfigManager>();
  qp->qpConfig = hub ? hub->quickplayGameConfig : nullptr;
  const GameConfiguration defaults;
  // Without a session hub or a config in it, the sliders show values worked out from a default
  // GameConfiguration, so the panel can still be built.
  const QuickplayOptionValues shown = QuickplayOptionsShown(qp->qpConfig ? *qp->qpConfig : defaults, s);
  struct Row {
    const char* name;
    const char* label;
    const OptionRange& range;
    float value;
    std::function<void(float)> set;
  };
  // The setters share one float signature. Those that cast to int drop the fraction, so a step of
  // 0.5 in such a range would show 2.5 but pass on 2; keep these ranges on whole steps.
  const Row rows[] = {
      {"Quarter Length", "Quarter length (minutes)", s.quarterLength, shown.quarterLength,
       [qp](float v) { qp->SetQuarterLength(v); }},
      {"Play Clock", "Play clock (seconds)", s.playClockTime, shown.playClockTime,
       [qp](float v) { qp->SetPlayClockTime(v); }},
      {"End Of Quarter Delay", "End-of-quarter delay (seconds)", s.endOfQuarterDelay, shown.endOfQuarterDelay,
       [qp](float v) { qp->SetEndOfQuarterDelay(static_cast<int>(v)); }},
      {"Presnap Delay", "Pre-snap delay (seconds)", s.presnapDelay, shown.presnapDelay,
       [qp](float v) { qp->SetPresnapDelay(static_cast<int>(v)); }},
      {"Wind Speed", "Wind speed", s.windSpeed, shown.windSpeed, [qp](float v) { qp->SetWindSpeed(static_cast<int>(v)); }},
  };
  // Rows go down by 110 from 250, so the five of them end at -190, above the buttons at -360. Two
  // more rows would reach -410 and run into the buttons.
  float y = 250;
  for (const Row& r : rows) {
    ShellLabel(p, std::string(r.name) + " Label", r.label, {-300, y}, {600, 70}, 40, ui::TextAnchor::MiddleLeft);
    ui::Slider* slider = ShellSlider(art, p, r.name, {220, y}, {440, 50}, r.range.min, r.range.max);
    ui::Text* value = ShellLabel(p, std::string(r.name) + " Value", "", {530, y}, {160, 70}, 40);
    const OptionRange range = r.range;
    // `rows` is gone when this function returns while the listener stays with the slider, so the
    // listener takes its own copies of the range and the setter.
    auto set = r.set;
    // The control snaps to its steps; the rules get the snapped value.
    slider->onValueChanged.AddPersistentListener([slider, value, range, set](float v) {
      // If Snap turns 12.4 into 12, the knob moves to 12, the label reads 12 and the setter
      // receives 12. The knob is moved without notification because an ordinary set would call
      // this listener again from inside itself.
      const float snapped = range.Snap(v);
      if (snapped != v) slider->SetValueWithoutNotify(snapped);
      // The g format leaves out trailing zeros: 5.0 reads "5" and 2.5 reads "2.5".
      value->text = fmt::format("{:g}", snapped);
      set(snapped);
    });
    // Setting the starting value silently keeps the listener from writing to the config while the
    // panel is being built. The label therefore has to be filled by hand on the next line.
    slider->SetValueWithoutNotify(r.value);
    value->text = fmt::format("{:g}", r.value);
    y -= 110;
  }
  menu->quickPlayBtn = ShellButton(art, p, "Start Match", "Start Match", {-220, -360}, {400, 100}, shell_art::kAccentButton);
  BackButton(art, p, cover, {220, -360});
  menu->quickPlayPanel = cover;
}

// Builds the window with the ways to play and hands its buttons and texts to the menu. Only Quick
// Play, Recover and Back get their listeners here; the other buttons are just stored.
void BuildPlayChoices(const ShellArt& art, GameObject* layer, MainMenuUIManager* menu) {
  GameObject* cover = Cover(layer, "Play Choices");
  GameObject* p = ShellPanel(art, cover, "Panel", {0, 0}, {900, 860})->gameObject();
  ShellLabel(p, "Title", "Play", {0, 340}, {800, 90}, 60);
  ui::Button* quick = ShellButton(art, p, "Quick Play", "Quick Play", {0, 200}, {560, 100}, shell_art::kAccentButton);
  // The quick-play panel is looked up at click time through the menu, because it is built after
  // this window and its field is still empty now.
  quick->onClick.AddPersistentListener([menu] {
    if (GameObject* g = menu->quickPlayPanel.Get()) {
      g->SetActive(true);
      // Later siblings draw over earlier ones, so the panel moves to the last place: with 12
      // children that is index 11. Otherwise it could open behind another window of the layer.
      if (Transform* t = g->transform().parent()) g->transform().SetSiblingIndex(static_cast<int>(t->childCount()) - 1);
    }
  });
  menu->continueSeasonBtn = ShellButton(art, p, "Continue Season", "Continue Season", {0, 80}, {560, 100});
  menu->newSeasonBtn = ShellButton(art, p, "New Season", "New Season", {0, -40}, {560, 100});
  menu->multiplayerBtn = ShellButton(art, p, "Online Match", "Online Match", {-110, -160}, {340, 100});
  menu->seasonModeWeekTxt = ShellLabel(p, "Season Week", "", {-200, -260}, {380, 70}, 36);
  menu->seasonRecordTxt = ShellLabel(p, "Season Record", "", {200, -260}, {380, 70}, 36);
  menu->recoveryTimeRemainingTxt = ShellLabel(p, "Recovery Time", "", {0, -300}, {800, 60}, 32);
  // Shown with the countdown: ends the rest for diamonds or juice.
  ui::Button* recover = ShellButton(art, menu->recoveryTimeRemainingTxt->gameObject(), "Recover", "Recover", {180, 140},
                                    {220, 100});
  recover->onClick.AddPersistentListener([menu] { menu->EnableRecoveryWindow(); });
  // The Recover button is a child of this text, so hiding the text hides both. For the same reason
  // its place is relative: {180, 140} from the text at {0, -300} comes to {180, -160}, to the
  // right of Online Match.
  menu->recoveryTimeRemainingTxt->gameObject()->SetActive(false);
  BackButton(art, p, cover, {0, -360});
  menu->playChoicesPanel = cover;
}

// Creates the settings window with its two inner panels and fills the fields of SettingsManager,
// including storage, accounts and mixer. The confirmation and text input dialogs don't exist yet
// at this point; BuildMainMenuScene links them later.
SettingsManager* BuildSettings(const ShellArt& art, GameObject* layer, AppStorage* storage, const ShellSettings& s) {
  GameObject* cover = Cover(layer, "Settings");
  cover->SetActive(true);  // the window wakes with the scene and hides itself
  GameObject* p = ShellPanel(art, cover, "Panel", {0, 0}, {1500, 960})->gameObject();
  auto* m = p->AddComponent<SettingsManager>();
  // The component sits on the panel, while _elements is the cover above it. Switching _elements
  // off thus makes the component's own object inactive too.
  m->_elements = cover;
  ShellLabel(p, "Title", "Settings", {0, 410}, {1000, 90}, 60);
  ShellLabel(p, "Display Name Caption", "Display name", {-480, 320}, {400, 70}, 40, ui::TextAnchor::MiddleLeft);
  ui::Text* shownName = ShellLabel(p, "Display Name", "", {140, 320}, {700, 70}, 40, ui::TextAnchor::MiddleLeft);
  auto* holder = shownName->gameObject()->AddComponent<TextValueHolder>();
  holder->inputWindowLabel = "Enter Display Name";
  holder->UI_textObject = shownName;
  holder->infoToChange = TeamInfoType::UserDisplayName;
  m->_displayNameHolder = holder;
  m->_editDisplayNameBtn = ShellButton(art, p, "Edit Display Name", "Change", {610, 320}, {220, 84});
  const char* names[3] = {"Master Volume", "Music Volume", "SFX Volume"};
  // Pointers to the handle fields let the loop assign them. The order must match `names`, or a
  // caption would end up beside another volume's slider. The rows land at y = 220, 130 and 40.
  Handle<ui::Slider>* sliders[3] = {&m->masterVolumeSlider, &m->musicVolumeSlider, &m->sfxVolumeSlider};
  for (int i = 0; i < 3; ++i) {
    ShellLabel(p, std::string(names[i]) + " Label", names[i], {-420, 220.f - static_cast<float>(90 * i)}, {420, 70}, 40,
               ui::TextAnchor::MiddleLeft);
    *sliders[i] = ShellSlider(art, p, names[i], {180, 220.f - static_cast<float>(90 * i)}, {640, 50}, s.volumeSliderMin, 1);
  }
  m->_updateContactEmailTxt = ShellLabel(p, "Contact Email Caption", "Contact e-mail", {-480, -50}, {400, 70}, 40,
                                         ui::TextAnchor::MiddleLeft);
  // The two status labels share one place, and so do the Update and Save buttons below. Nothing
  // here hides either one of a pair, so the code that sets their state must show just one at a
  // time.
  m->_isVerified = ShellLabel(p, "Verified", "Verified", {-480, -110}, {400, 50}, 32)->gameObject();
  m->_isNotVerified = ShellLabel(p, "Not Verified", "Not verified", {-480, -110}, {400, 50}, 32)->gameObject();
  ui::InputField* email = ShellInput(art, p, "Contact Email", "name@example.com", {140, -50}, {700, 84},
                                     ui::ContentType::EmailAddress);
  m->_emailInput = email;
  m->_emailInputFieldBox = email->gameObject();
  m->_updateButton = ShellButton(art, p, "Update Email", "Update", {610, -50}, {220, 84});
  m->_saveButton = ShellButton(art, p, "Save Email", "Save", {610, -50}, {220, 84}, shell_art::kAccentButton);
  m->_cancelButton = ShellButton(art, p, "Cancel Email", "Cancel", {610, -140}, {220, 84});
  m->_accountBindingTextLabel = ShellLabel(p, "Binding Label", "Keep your guest team: bind an e-mail", {-200, -200},
                                           {900, 60}, 36);
  m->_BindBtn = ShellButton(art, p, "Bind Account", "Bind", {480, -200}, {260, 84});
  // The offer to bind an account starts hidden; its label and button are separate objects and have
  // to be switched together.
  m->_accountBindingTextLabel->gameObject()->SetActive(false);
  m->_BindBtn->gameObject()->SetActive(false);
  m->_logoutButton = ShellButton(art, p, "Logout", "Logout", {-480, -300}, {300, 96});
  m->_deleteAccountButton = ShellButton(art, p, "Delete Account", "Delete Account", {-120, -300}, {360, 96});
  m->_quitButton = ShellButton(art, p, "Quit", "Quit", {220, -300}, {260, 96});
  m->_closeButton = ShellButton(art, p, "Close", "Close", {520, -300}, {280, 96}, shell_art::kAccentButton);
  m->_authCodeWindow = ShellLabel(p, "Auth Code", "Enter the code from your e-mail", {0, -400}, {1000, 50}, 32)->gameObject();
  m->_authCodeWindow->SetActive(false);

  // This warning and the binding window are children of the settings cover rather than of the
  // layer. They draw over the settings panel, being added after it, and vanish when the settings
  // are hidden.
  GameObject* warn = Cover(cover, "Logout Warning");
  GameObject* wp = ShellPanel(art, warn, "Panel", {0, 0}, {1100, 420})->gameObject();
  ShellLabel(wp, "Text", "Log out? A guest team stays only on this device.", {0, 60}, {1000, 220}, 44);
  m->_logoutWarningPanel = warn;
  m->_logoutConfirmBtn = ShellButton(art, wp, "Confirm Logout", "Logout", {-220, -130}, {380, 96}, shell_art::kAccentButton);
  m->_logoutCancelBtn = ShellButton(art, wp, "Cancel Logout", "Cancel", {220, -130}, {380, 96});

  GameObject* bind = Cover(cover, "Account Binding");
  GameObject* bp = ShellPanel(art, bind, "Panel", {0, 0}, {1200, 800})->gameObject();
  ShellLabel(bp, "Title", "Bind your account", {0, 320}, {1000, 80}, 52);
  m->_emailBindingInput = ShellInput(art, bp, "Email", "E-mail", {0, 190}, {760, 84}, ui::ContentType::EmailAddress);
  m->_usernameBindingInput = ShellInput(art, bp, "Username", "User name", {0, 80});
  m->_passwordBindingInput = ShellInput(art, bp, "Password", "Password", {0, -30}, {760, 84}, ui::ContentType::Password);
  m->_passwordConfirmBindingInput = ShellInput(art, bp, "Confirm Password", "Repeat password", {0, -140}, {760, 84},
                                               ui::ContentType::Password);
  m->_confirmBindBtn = ShellButton(art, bp, "Confirm", "Bind", {-220, -290}, {380, 96}, shell_art::kAccentButton);
  m->_closeBindBtn = ShellButton(art, bp, "Cancel", "Cancel", {220, -290}, {380, 96});
  m->_accountBindingWindow = bind;

  m->storage = storage;
  m->accounts = AccountService::Current();
  // With no audio manager present, audioMixer simply keeps its initial value.
  if (AudioManager* audio = AudioManager::instance()) m->audioMixer = audio->audioMixer;
  return m;
}

}  // namespace

// Needs a database; without one it returns null before creating anything. The session hub, account
// service and audio manager are looked up during the build, so they should exist before the call:
// a missing one leaves its links unset, and nothing here fills them in later.
MainMenuUIManager* BuildMainMenuScene(Engine& engine, const MainMenuSceneConfig& config) {
  if (!config.db) return nullptr;
  const AssetDatabase& db = *config.db;
  // The static object gives the defaults a life beyond this call, so `s` can refer to either
  // source in the same way.
  static ShellSettings fallback;
  const ShellSettings* settingsAsset = db.Get<ShellSettings>(kShellSettingsAsset);
  if (!settingsAsset) LogError(std::string("KX: \"") + kShellSettingsAsset + "\" missing; the menu uses its defaults");
  const ShellSettings& s = settingsAsset ? *settingsAsset : fallback;
  // The art helper lives with the scene (the menu keeps a pointer to it).
  GameObject* sceneRoot = engine.CreateObject("Main Menu");
  struct ArtHolder : Component {
    std::unique_ptr<ShellArt> art;
  };
  auto* holder = sceneRoot->AddComponent<ArtHolder>();
  // The art is on the heap and owned by a component of the scene root, so `art` and menu->art keep
  // a valid address for as long as that component exists.
  holder->art = std::make_unique<ShellArt>(db);
  const ShellArt& art = *holder->art;

  ui::Canvas* canvas = ui::CreateCanvas(engine, "Main Menu Canvas", {kShellWidth, kShellHeight}, 10);
  GameObject* root = canvas->gameObject();
  auto* bg = ui::AddNode<ui::Image>(root, "Background");
  bg->rectTransform()->Stretch();
  bg->sprite = art(shell_art::kBackground);
  // Without a background sprite the image becomes a plain dark green area.
  if (!bg->sprite) bg->color = {0.1f, 0.3f, 0.15f, 1};

  auto* menu = sceneRoot->AddComponent<MainMenuUIManager>();
  menu->art = &art;
  menu->appVersion = s.appVersion;
  menu->accounts = AccountService::Current();
  menu->lidb = db.Get<LeagueImageDatabase>(kLeagueImagesName);

  GameObject* panel = ui::CreateNode(root, "Main Panel")->gameObject();
  panel->GetComponent<ui::RectTransform>()->Stretch();
  menu->mainMenuPanel = panel;
  // Top bar: level and experience, currencies, league.
  auto* bar = ShellPanel(art, panel, "Top Bar", {0, -70}, {1880, 120});
  bar->rectTransform()->anchorMin = bar->rectTransform()->anchorMax = kTop;
  GameObject* top = bar->gameObject();
  ShellLabel(top, "Level Caption", "Level", {-840, 0}, {140, 70}, 36);
  menu->playerLevelTxt = ShellLabel(top, "Level", "0", {-740, 0}, {90, 70}, 48);
  menu->playerExperienceSlider = ShellSlider(art, top, "Experience Bar", {-470, 10}, {420, 40}, 0, 1);
  // Used as a progress bar: the player must not be able to drag it.
  menu->playerExperienceSlider->interactable = false;
  menu->playerExperienceTxt = ShellLabel(top, "Experience", "", {-470, -32}, {420, 44}, 30);
  ShellLabel(top, "Credits Caption", "Credits", {-120, 22}, {220, 50}, 30);
  menu->creditsTxt = ShellLabel(top, "Credits", "0", {-120, -22}, {220, 56}, 44);
  ShellLabel(top, "Diamonds Caption", "Diamonds", {120, 22}, {220, 50}, 30);
  menu->diamondsTxt = ShellLabel(top, "Diamonds", "0", {120, -22}, {220, 56}, 44);
  ShellLabel(top, "Trophies Caption", "Trophies", {360, 22}, {220, 50}, 30);
  menu->trophiesTxt = ShellLabel(top, "Trophies", "0", {360, -22}, {220, 56}, 44);
  menu->leagueImage = ShellPanel(art, top, "League Image", {560, 0}, {96, 96}, shell_art::kStar);
  menu->leagueImage->raycastTarget = false;
  menu->currentLeagueTxt = ShellLabel(top, "League", "", {760, 0}, {280, 70}, 40);
  // Zero-sized and inactive, so it is never seen in this layout, yet the menu has a slider in this
  // field that it can write to.
  menu->playerSeasonExperienceSlider = ShellSlider(art, panel, "Season Pass Bar", {0, 0}, {0, 0}, 0, 1000);
  menu->playerSeasonExperienceSlider->gameObject()->SetActive(false);

  auto* title = ShellPanel(art, panel, "Title", {0, 200}, {900, 240}, shell_art::kTitle);
  // Decoration must not catch clicks, so raycasts are off for the title, and likewise for the
  // league image and the stars.
  title->raycastTarget = false;
  menu->playButton = ShellButton(art, panel, "Play", "PLAY", {0, -60}, {620, 150}, shell_art::kAccentButton);
  menu->playButton->gameObject()->GetComponentInChildren<ui::Text>()->fontSize = 72;
  // Daily-win stars under the play button.
  for (int i = 0; i < 3; ++i) {
    // The stars stand at x = -90, 0 and 90 and are added in that order, so index 0 in
    // dailyWinStars is the leftmost.
    ui::Image* star = ShellPanel(art, panel, fmt::format("Daily Win Star {}", i),
                                 {-90.f + static_cast<float>(90 * i), -190}, {72, 72}, shell_art::kStar);
    star->raycastTarget = false;
    menu->dailyWinStars.push_back(star);
  }
  menu->dailyWinsRewardValTxt = ShellLabel(panel, "Daily Win Bonus", "", {220, -190}, {200, 60}, 36);
  // The window buttons along the bottom.
  auto* row = ui::CreateNode(panel, "Window Buttons");
  row->anchorMin = row->anchorMax = kBottom;
  // Two rows of six, so the longest label fits its button at the menu's text size.
  row->anchoredPosition = {0, 145};
  row->sizeDelta = {1880, 220};
  const int count = static_cast<int>(std::size(kMainMenuWindowButtons));
  // Rounds up, so an odd count puts the extra button in the first row: 12 buttons give 6 and 6, 11
  // give 6 and 5.
  const int perRow = (count + 1) / 2;
  const float width = 1880.f / static_cast<float>(perRow);
  // Keyed by label, so labels must be unique. The map later serves as the list of buttons that
  // still lack a window.
  std::map<std::string, ui::Button*> buttons;
  for (int i = 0; i < count; ++i) {
    // Centre of the column, counted from the left edge at -940. With six per row the width is
    // about 313.3, so the first button is at about -783.3 and the sixth at 783.3. Taking 12 off
    // the width leaves the gap between neighbours.
    const float x = -940 + width * (static_cast<float>(i % perRow) + 0.5f);
    const float y = i < perRow ? 55.f : -55.f;
    ui::Button* b = ShellButton(art, row->gameObject(), kMainMenuWindowButtons[i], kMainMenuWindowButtons[i], {x, y},
                                {width - 12, 100});
    ui::Text* label = b->gameObject()->GetComponentInChildren<ui::Text>();
    label->fontSize = 32;
    label->wrap = false;
    buttons[kMainMenuWindowButtons[i]] = b;
  }
  menu->versionNumberTxt = Anchored(ShellLabel(panel, "Version", "", {-120, -160}, {220, 50}, 30), {1, 1});
  menu->testButton = ShellButton(art, panel, "Test Panel", "Test", {860, 200}, {160, 80})->gameObject();
  menu->testButton->SetActive(false);

  // Panels above the menu, then the windows of the buttons, then the dialogs on top.
  GameObject* layer = ui::CreateNode(root, "Windows")->gameObject();
  layer->GetComponent<ui::RectTransform>()->Stretch();
  BuildPlayChoices(art, layer, menu);
  BuildQuickPlayPanel(art, layer, menu, s);
  menu->notAvailablePanel = InfoPanel(art, layer, "Not Available", s.notAvailableText);
  menu->newUserPanel = InfoPanel(art, layer, "New User", s.newUserText);
  menu->newMonthWindow = InfoPanel(art, layer, "New Month", "A new month: the season pass starts again.");
  menu->connectionFailedPopup = InfoPanel(art, layer, "Connection Failed", "The connection to the game service failed.");
  menu->warningPopup = InfoPanel(art, layer, "Verify Warning", "Verify your account to buy with real money.");
  GameObject* welcome = InfoPanel(art, layer, "Welcome", s.welcomeText);
  // Child 0 of the welcome cover is its box. The toggle goes there, level with the OK button,
  // rather than on the dimmer.
  ui::Toggle* show = ShellToggle(art, &welcome->transform().GetChild(0)->gameObject(), "Show Again", {-420, -130});
  // Each change is written to the local record and saved at once, so the choice does not depend on
  // how the window is closed.
  show->onValueChanged.AddPersistentListener([](bool on) {
    if (LocalSaveData::current) LocalSaveData::current->showWelcomeKX = on;
    SaveLoad::Global().SaveOldLocalData();
  });
  menu->welcomeScreen = welcome;
  menu->shouldShowWSToggle = show;

  SettingsManager* settings = BuildSettings(art, layer, config.storage, s);
  menu->settingsManager = settings;
  // The index operator would insert a null pointer for an unknown key, so "Settings" has to stay
  // in kMainMenuWindowButtons.
  buttons["Settings"]->onClick.AddPersistentListener([h = Handle<SettingsManager>(settings)] {
    if (SettingsManager* m = h.Get()) m->Open();
  });

  // This window has no button; it hooks itself to the menu's onSeasonEnded and opens from there.
  BuildSeasonResultsWindow(art, *layer, *menu);
#if KX_DEVELOPER_TOOLS
  BuildTestingPanel(art, *layer, *menu);
#endif

  // The context is a local that the builders get by reference. An opener that runs later must copy
  // what it needs and not keep the context.
  MainMenuWindowContext context{engine, db, *menu, *layer, art};
  if (config.windows)
    for (const MainMenuWindow& w : *config.windows) {
      // A finished window removes its button from the map, so a second window for the same button
      // ends up in this error branch, as does one without a build function.
      auto it = buttons.find(w.button);
      if (it == buttons.end() || !w.build) {
        LogError("KX: main-menu window for an unknown button \"" + w.button + "\"");
        continue;
      }
      // A builder may return an empty function. Its button then stays in the map and gets the "not
      // available" message below.
      if (std::function<void()> open = w.build(context)) {
        it->second->onClick.AddPersistentListener(std::move(open));
        buttons.erase(it);
      }
    }
  // Buttons whose window is not built yet say so.
  for (auto& [name, b] : buttons)
    if (name != "Settings") b->onClick.AddPersistentListener([menu] { menu->ShowNotAvailable(); });

  GameObject* dialogs = ui::CreateNode(root, "Dialogs")->gameObject();
  dialogs->GetComponent<ui::RectTransform>()->Stretch();
  BuildDialogs(art, dialogs, menu->textInputWindow, menu->confirmationInputHandler);
  // These links must come after BuildDialogs, which is given the two menu fields to fill; copied
  // earlier, they would still be empty.
  settings->confirmation = menu->confirmationInputHandler;
  settings->textInput = menu->textInputWindow;
  if (SessionManager* hub = SessionManager::instance()) menu->textInputWindow->censor = hub->censor;
  if (AccountService* a = AccountService::Current())
    a->screens.connectionFailed = [h = Handle<MainMenuUIManager>(menu)] {
      if (MainMenuUIManager* m = h.Get()) m->OnConnectionFailed();
    };
  return menu;
}

}  // namespace kx
