/*
 * Builds the login canvas in code and hands its controls to one StartLoading component. Texts,
 * links and timings come from the shell settings asset, or from built-in defaults when it is
 * missing. The guest warning, the update panel and the loading bar overlap the sign-in panel, so
 * they start hidden. Inside that panel the form inputs also overlap the choice buttons, so the two
 * groups cannot usefully be shown together.
 */
#include "game/shell/login_screen.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/shell/account_service.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_ui.h"
#include "game/shell/start_loading.h"

namespace kx {

StartLoading* BuildLoginScreen(Engine& engine, const AssetDatabase& db, float minLoadTimeOverride) {
  // Built once, on the first call, and holds the defaults declared in ShellSettings. A missing
  // asset is therefore logged but does not stop the screen from being built.
  static const ShellSettings fallback;
  const ShellSettings* found = db.Get<ShellSettings>(kShellSettingsAsset);
  if (!found) LogError(std::string("KX: \"") + kShellSettingsAsset + "\" missing; the login screen uses its defaults");
  const ShellSettings& s = found ? *found : fallback;
  const ShellArt art(db);

  ui::Canvas* canvas = ui::CreateCanvas(engine, "Login Canvas", {kShellWidth, kShellHeight}, 10);
  GameObject* root = canvas->gameObject();
  auto* bg = ui::AddNode<ui::Image>(root, "Background");
  bg->rectTransform()->Stretch();
  bg->sprite = art(shell_art::kBackground);
  // Without the picture the background is a plain dark green.
  if (!bg->sprite) bg->color = {0.1f, 0.3f, 0.15f, 1};
  // ShellPanel pictures block touches by default; the title is mere decoration and must not catch
  // any.
  ShellPanel(art, root, "Title", {0, 330}, {900, 240}, shell_art::kTitle)->raycastTarget = false;

  auto* screen = engine.CreateObject("StartLoading")->AddComponent<StartLoading>();
  screen->storeURL = s.storeURL;
  screen->otherStoreURL = s.otherStoreURL;
  screen->gameSceneIndex = s.gameSceneIndex;
  screen->loadingMessage = s.loadingMessage;
  // Zero counts as an override and removes the shortest time, while a negative value such as -1
  // keeps the setting's, which is 5 seconds by default.
  screen->minLoadTime = minLoadTimeOverride >= 0 ? minLoadTimeOverride : s.minLoadTime;
  screen->realLoadPortion = s.realLoadPortion;
  screen->dotsSpeed = s.dotsSpeed;
  screen->accounts = AccountService::Current();

  // Centred at -150 with a height of 640, the panel reaches up to 170. The title's lower edge is
  // at 330 - 120 = 210, which leaves 40 units between them.
  GameObject* panel = ShellPanel(art, root, "Sign In Panel", {0, -150}, {1300, 640})->gameObject();
  screen->_authPanel = panel;
  screen->_textLog = ShellLabel(panel, "Instruction", "", {0, 270}, {1200, 70}, 40);
  // The choices.
  screen->_buttonCreate = ShellButton(art, panel, "Create Account", "Create Account", {-300, 150}, {560, 100});
  screen->_buttonRecover = ShellButton(art, panel, "Email Login", "Log In With E-mail", {300, 150}, {560, 100});
  screen->_buttonPlayAsGuest = ShellButton(art, panel, "Play As Guest", "Play As Guest", {-300, 20}, {560, 100},
                                           shell_art::kAccentButton);
  screen->_buttonSignInWithPlatform = ShellButton(art, panel, "Platform Sign In", "Games Service Sign-In", {300, 20},
                                                  {560, 100});
  // The forms.
  screen->_inputName = ShellInput(art, panel, "Name", "User name", {0, 190});
  screen->_inputEmail = ShellInput(art, panel, "Email", "E-mail", {0, 95}, {760, 84}, ui::ContentType::EmailAddress);
  screen->_inputPassword = ShellInput(art, panel, "Password", "Password", {0, 0}, {760, 84}, ui::ContentType::Password);
  screen->_inputPasswordConfirm = ShellInput(art, panel, "Confirm Password", "Repeat password", {0, -95}, {760, 84},
                                             ui::ContentType::Password);
  screen->_buttonConfirm = ShellButton(art, panel, "Confirm", "Confirm", {-220, -230}, {380, 96}, shell_art::kAccentButton);
  screen->_buttonCancel = ShellButton(art, panel, "Cancel", "Cancel", {220, -230}, {380, 96});
  // Spans -150 to -70 and so overlaps the repeat-password input, which spans -137 to -53; a form
  // can use one or the other.
  screen->_buttonForgotPassword = ShellButton(art, panel, "Forgot Password", "Forgot Password?", {0, -110}, {520, 80});

  // Shares the sign-in panel's centre and width and is added after it, so it lies in front when
  // shown.
  GameObject* guest = ShellPanel(art, root, "Guest Warning", {0, -150}, {1300, 560})->gameObject();
  ShellLabel(guest, "Text", s.guestWarningText, {0, 90}, {1200, 260}, 42);
  screen->_guestWarningPanel = guest;
  screen->_buttonConfirmPlayAsGuest = ShellButton(art, guest, "Confirm Guest", "Play As Guest", {-240, -170},
                                                  {440, 100}, shell_art::kAccentButton);
  screen->_buttonCancelPlayAsGuest = ShellButton(art, guest, "Back", "Back", {240, -170}, {440, 100});
  guest->SetActive(false);

  GameObject* update = ShellPanel(art, root, "Update Panel", {0, -150}, {1300, 480})->gameObject();
  ShellLabel(update, "Text", s.updateText, {0, 70}, {1200, 200}, 44);
  screen->_updatePanel = update;
  screen->_buttonUpdate = ShellButton(art, update, "Update", "Update", {0, -140}, {420, 100}, shell_art::kAccentButton);
  update->SetActive(false);

  GameObject* bar = ShellPanel(art, root, "Loading Bar", {0, -300}, {1200, 60}, shell_art::kBarFrame)->gameObject();
  auto* fill = ui::AddNode<ui::Image>(bar, "Fill");
  fill->rectTransform()->Stretch();
  fill->sprite = art(shell_art::kBarFill);
  if (!fill->sprite) fill->color = {0.95f, 0.75f, 0.15f, 1};
  // The filled type makes fillAmount the share of the picture that is drawn, from 0 for none to 1
  // for the whole bar.
  fill->type = ui::ImageType::Filled;
  fill->fillAmount = 0;
  screen->progressBarImage = fill;
  // A child of the bar, so it appears and disappears with it.
  screen->loadingText = ShellLabel(bar, "Loading Text", s.loadingMessage, {0, -80}, {800, 70}, 44);
  screen->_progressBar = bar;
  bar->SetActive(false);
  return screen;
}

}  // namespace kx
