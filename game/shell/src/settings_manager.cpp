/*
 * Runs the settings window: volumes, contact email, account binding, display name, logout and
 * account deletion. Start wires the controls and applies the stored volumes, Open puts the email
 * and binding parts into their resting state, and Close stores the volumes. Requests go out
 * through accounts, whose binding results return by callbacks that Start sets and OnDestroy
 * clears; email replies arrive as response codes. Controls are handles and services are pointers,
 * and either may be null, so they are tested before use.
 */
#include "game/shell/settings_manager.h"

#include <cmath>

#include "engine/audio/mixer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/app_storage.h"
#include "game/core/censor.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/core/ui_announcement.h"
#include "game/shell/account_service.h"
#include "game/shell/dialogs.h"
#include "game/shell/scene_flow.h"

namespace kx {

namespace {
void Toast(const std::string& m, float r, float g, float b) {
  if (ToastLink* t = SessionLinks::Get().toasts) t->DisplayAnnouncement(m, r, g, b, 1);
}
void Red(const std::string& m) { Toast(m, 1, 0, 0); }
void Green(const std::string& m) { Toast(m, 0, 1, 0); }

void SetActive(const Handle<GameObject>& o, bool on) {
  if (GameObject* g = o.Get()) g->SetActive(on);
}
// For handles to components. A Handle<GameObject> takes the overload above, since a plain function
// wins over an equally good template.
template <class C>
void SetActive(const Handle<C>& c, bool on) {
  if (C* x = c.Get()) x->gameObject()->SetActive(on);
}
template <class C>
void SetInteractable(const Handle<C>& c, bool on) {
  if (C* x = c.Get()) x->interactable = on;
}
void Bind(const Handle<ui::Button>& b, SettingsManager* self, void (SettingsManager::*fn)()) {
  if (ui::Button* button = b.Get()) button->onClick.AddListener(self, [self, fn] { (self->*fn)(); });
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return {};
  // A first non-blank character was found, so a last one exists too. With one space on each side
  // of the three characters a, space, b, first is 1 and last is 3, which keeps 3 - 1 + 1 = 3
  // characters.
  return s.substr(first, s.find_last_not_of(" \t\r\n\v\f") - first + 1);
}
}  // namespace

// Turns a linear slider position into decibels: 1 gives 0 dB, 0.5 about -6 dB and 0.1 gives -20
// dB.
float SliderToDecibels(float value) { return 20.f * std::log10(value); }

void SettingsManager::Awake() {
  SetActive(_elements, false);
  SessionLinks::Get().settings = this;  // the newest window gets the realtime replies
}

ui::Slider* SettingsManager::SliderOf(int which) const {
  // The order here must match kVolumeNames, because the same index picks both the slider and the
  // mixer parameter. Only 0 to 2 are valid; there is no range check.
  const Handle<ui::Slider>* s[3] = {&masterVolumeSlider, &musicVolumeSlider, &sfxVolumeSlider};
  return s[which]->Get();
}

void SettingsManager::Start() {
  Bind(_closeButton, this, &SettingsManager::Close);
  Bind(_deleteAccountButton, this, &SettingsManager::OnClickDeleteAccount);
  Bind(_updateButton, this, &SettingsManager::EditEmail);
  Bind(_cancelButton, this, &SettingsManager::CancelEmail);
  Bind(_saveButton, this, &SettingsManager::SendContactemailUpdate);
  Bind(_logoutButton, this, &SettingsManager::LogOut);
  Bind(_quitButton, this, &SettingsManager::QuitGame);
  Bind(_authCodeSubmitButton, this, &SettingsManager::TryConfirmEmail);
  Bind(_logoutConfirmBtn, this, &SettingsManager::CompleteLogout);
  Bind(_confirmBindBtn, this, &SettingsManager::BindAccountDetails);
  Bind(_editDisplayNameBtn, this, &SettingsManager::EditDisplayName);
  if (ui::Button* b = _logoutCancelBtn.Get())
    b->onClick.AddListener(this, [this] { SetActive(_logoutWarningPanel, false); });
  if (ui::Button* b = _BindBtn.Get()) b->onClick.AddListener(this, [this] { SetActive(_accountBindingWindow, true); });
  if (ui::Button* b = _closeBindBtn.Get())
    b->onClick.AddListener(this, [this] { SetActive(_accountBindingWindow, false); });
  if (ui::InputField* f = _emailInput.Get())
    f->onValueChanged.AddListener(this, [this](const std::string& t) { ContactEmail(t); });
  // The stored volumes (default 1), applied to the mixer through the sliders' setters.
  for (int i = 0; i < 3; ++i) {
    ui::Slider* s = SliderOf(i);
    if (!s) continue;
    const float stored = storage ? storage->Prefs().GetFloat(kVolumeNames[i], 1.f) : 1.f;
    s->onValueChanged.AddListener(this, [this, i](float v) { SetVolume(i, v); });
    // Set silently and then applied by hand, so SetVolume runs once even when the stored value
    // equals the one the slider already had. The value is read back from the slider, so the mixer
    // follows what the slider really holds.
    s->SetValueWithoutNotify(stored);
    SetVolume(i, s->value());
  }
  if (accounts && accounts->isAnonymous()) {
    SetActive(_accountBindingTextLabel, true);
    SetActive(_BindBtn, true);
  }
  if (accounts) {
    // The callback holds a handle and not this, so an answer that finds the window gone does
    // nothing.
    accounts->screens.bindingSucceeded = [h = Handle<SettingsManager>(this)] {
      if (SettingsManager* s = h.Get()) s->OnBindingSuccesss();
    };
    accounts->screens.bindingFailed = [h = Handle<SettingsManager>(this)] {
      if (SettingsManager* s = h.Get()) s->OnBindingFailed();
    };
    accounts->screens.settingsLogOut = [h = Handle<SettingsManager>(this)] {
      if (SettingsManager* s = h.Get()) s->LogOut();
    };
  }
}

// The link is cleared only if it still names this window; a newer window that took it over in
// Awake keeps it.
void SettingsManager::OnDestroy() {
  if (SessionLinks::Get().settings == this) SessionLinks::Get().settings = nullptr;
  // The backend's answers must not reach a window that is gone.
  if (accounts) {
    accounts->screens.bindingSucceeded = nullptr;
    accounts->screens.bindingFailed = nullptr;
    accounts->screens.settingsLogOut = nullptr;
  }
}

void SettingsManager::SetVolume(int which, float v) {
  if (audioMixer) audioMixer->SetFloat(kVolumeNames[which], SliderToDecibels(v));
}

// Resets the email and binding controls before looking at the account, so an unfinished edit or an
// open code window from last time does not reappear. EmailConfirmResponse calls it as well, to
// redraw the window after a verification.
void SettingsManager::Open() {
  SetActive(_isVerified, false);
  SetActive(_isNotVerified, false);
  SetInteractable(_saveButton, true);
  SetInteractable(_cancelButton, true);
  SetActive(_emailInputFieldBox, false);
  SetActive(_saveButton, false);
  SetActive(_updateButton, true);
  SetActive(_cancelButton, false);
  SetActive(_authCodeWindow, false);
  SetInteractable(_emailInput, false);
  SetActive(_updateContactEmailTxt, true);
  SetActive(_accountBindingTextLabel, false);
  SetActive(_BindBtn, false);
  if (accounts && accounts->userIsVerified()) {
    SetActive(_isVerified, true);
  } else {
    SetActive(_isNotVerified, true);
    SetActive(_BindBtn, true);
    SetActive(_accountBindingTextLabel, true);
  }
  const SessionManager* hub = SessionManager::instance();
  if (TextValueHolder* holder = _displayNameHolder.Get(); holder && hub && hub->currentPlayerProfile)
    if (ui::Text* shown = holder->UI_textObject.Get()) shown->text = hub->currentPlayerProfile->userDisplayName;
  SetActive(_elements, true);
}

void SettingsManager::EditDisplayName() {
  if (textInput) textInput->SetTVH(_displayNameHolder.Get());
}

void SettingsManager::Close() {
  // Stored on the close path: a logout erases the store first and never closes the window,
  // so the volumes it erased stay erased.
  if (storage) {
    for (int i = 0; i < 3; ++i)
      if (ui::Slider* s = SliderOf(i)) storage->Prefs().SetFloat(kVolumeNames[i], s->value());
    std::string error;
    // A failed save only leaves a warning in the log; the window closes either way.
    if (!storage->Prefs().Save(&error)) LogWarning("KX: volumes not stored: " + error);
  }
  SetActive(_elements, false);
}

void SettingsManager::EditEmail() {
  SetInteractable(_emailInput, true);
  SetActive(_saveButton, true);
  SetActive(_cancelButton, true);
  SetActive(_emailInputFieldBox, true);
}

void SettingsManager::CancelEmail() {
  SetActive(_saveButton, false);
  SetActive(_cancelButton, false);
  SetActive(_updateButton, true);
  if (ui::InputField* f = _emailInput.Get()) {
    const RealtimeLink* realtime = SessionLinks::Get().realtime;
    // Goes back to the address held by the realtime link, or to an empty field without one.
    // Setting it without notification keeps ContactEmail from treating the restored text as
    // typing.
    f->SetTextWithoutNotify(realtime ? realtime->email() : std::string());
    f->interactable = false;
  }
}

void SettingsManager::SendContactemailUpdate() {
  // The text is read from the field at the press; if the field is gone, the last value kept in the
  // member is used. It stays in the member because EmailConfirmResponse needs the address later.
  if (ui::InputField* f = _emailInput.Get()) contactEmailUpdate = Trim(f->text());
  else contactEmailUpdate = Trim(contactEmailUpdate);
  // A light check only: a text as short as a@ passes.
  if (contactEmailUpdate.empty() || contactEmailUpdate.find('@') == std::string::npos) {
    Red("Please enter a valid email address...");
    return;
  }
  if (accounts) accounts->TryUpdateContactEmail(contactEmailUpdate);
  Green("Check your email for a verification link!");
}

// Response 1 opens the code window, 3 means the address belongs to another account, and anything
// else is reported as invalid. After a refusal Save and Cancel are made pressable again for
// another try.
void SettingsManager::EmailSendResponse(int32_t response, int32_t) {
  if (response == 1) {
    Green("Success! Check your email for an authentication code!");
    SetActive(_authCodeWindow, true);
    return;
  }
  Red(response == 3 ? "Email synced with another account..." : "Email is invalid...");
  SetInteractable(_saveButton, true);
  SetInteractable(_cancelButton, true);
}

void SettingsManager::EmailConfirmResponse(int32_t response, const std::string&) {
  if (response == 1) {
    // The confirmed address goes to the realtime link, from which CancelEmail later restores the
    // field, and further down to the account service too.
    if (RealtimeLink* realtime = SessionLinks::Get().realtime) realtime->SetEmail(contactEmailUpdate);
    Open();
    Green("Success! Your email and account have been verified!");
    if (accounts) accounts->TryUpdateContactEmail(contactEmailUpdate);
    return;
  }
  Red(response == 3 ? "Email synced with another account..." : "The code you entered is invalid...");
  SetInteractable(_saveButton, true);
  SetInteractable(_cancelButton, true);
}

void SettingsManager::BindAccountDetails() {
  // Disabled first so that a second tap cannot send the request twice. The refusals below enable
  // it again through OnBindingFailed, and once the request is out the bindingFailed callback does
  // so.
  SetInteractable(_confirmBindBtn, false);
  auto text = [](const Handle<ui::InputField>& f) { return f.Get() ? f->text() : std::string(); };
  const std::string email = text(_emailBindingInput), username = text(_usernameBindingInput),
                    password = text(_passwordBindingInput), confirm = text(_passwordConfirmBindingInput);
  const char* refusal = nullptr;
  const SessionManager* hub = SessionManager::instance();
  // The first failing test decides the message. Length is counted in UTF-16 units, so a character
  // outside the basic plane counts as two and four of them already reach 8.
  if (password != confirm) refusal = "Passwords do not match! Try Again...";
  else if (ui::Utf16Length(password) < 8) refusal = "Password must be atleast 8 characters long!";
  else if (email.find('@') == std::string::npos) refusal = "Invalid Email! Try Again...";
  else if (hub && hub->censor && hub->censor->Test(username))
    refusal = "Inappropriate words used. Please choose a better display name.";
  if (refusal) {
    Red(refusal);
    OnBindingFailed();
    return;
  }
  if (!accounts) {
    OnBindingFailed();
    return;
  }
  accounts->AddRecoveryInfo(email, username, password);
}

void SettingsManager::OnBindingSuccesss() {
  Green("Check your email for a verification link!");
  SetActive(_accountBindingTextLabel, false);
  SetActive(_BindBtn, false);
  SetActive(_accountBindingWindow, false);
}

void SettingsManager::OnBindingFailed() { SetInteractable(_confirmBindBtn, true); }

void SettingsManager::OnClickDeleteAccount() {
  if (!confirmation) return;
  // The answer needs only the account service, so the callback captures that pointer and not the
  // window.
  confirmation->Ask("Are you sure you want to delete your account?", [a = accounts] {
    if (a) a->DeleteAccount();
  });
}

// Shows the warning only; CompleteLogout, bound to its confirm button, does the work. The account
// service reaches this through settingsLogOut too.
void SettingsManager::LogOut() { SetActive(_logoutWarningPanel, true); }

// A failed erase is logged and the logout still goes through. The login scene is loaded last, when
// the session is already marked as not authenticated.
void SettingsManager::CompleteLogout() {
  if (accounts) accounts->Logout();
  if (SessionManager* hub = SessionManager::instance()) hub->isPlayerAuthenticated = false;
  if (storage) {
    std::string error;
    if (!storage->EraseAll(&error)) LogError("KX: the preferences were not erased: " + error);
  }
  Toast("Logged Out Successfully", 1, 1, 1);
  RestartAtLogin(engine());
}

void SettingsManager::QuitGame() {
  if (SessionManager* hub = SessionManager::instance()) hub->QuitGame();
  else engine().Quit();
}

}  // namespace kx
