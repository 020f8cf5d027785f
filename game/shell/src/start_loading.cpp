/*
 * Runs the opening screen: it offers sign-in, account creation and guest play, and later loads the
 * main menu behind a progress bar. Forms share one set of controls, which are hidden together
 * before a form shows those it needs; a single Confirm button serves two forms, and creatingNew
 * decides between them. The account client receives callbacks that bring up the start panel or the
 * update notice. Loading waits for a call to StartGame.
 */
#include "game/shell/start_loading.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/app_services.h"
#include "game/core/session_manager.h"
#include "game/shell/account_service.h"
#include "game/core/email_address.h"
#include "game/shell/login_checks.h"

namespace kx {

namespace {
void Red(const std::string& m) {
  if (ToastLink* t = SessionLinks::Get().toasts) t->DisplayAnnouncement(m, 1, 0, 0, 1);
}
template <class C>
void Show(const Handle<C>& c, bool on) {
  // A GameObject is switched directly and a component through the object that carries it. Handles
  // that resolve to nothing are skipped, so a form still works when a control is absent.
  if constexpr (std::is_same_v<C, GameObject>) {
    if (GameObject* g = c.Get()) g->SetActive(on);
  } else {
    if (C* x = c.Get()) x->gameObject()->SetActive(on);
  }
}
template <class C>
void Interactable(const Handle<C>& c) {
  if (C* x = c.Get()) x->interactable = true;
}
std::string TextOf(const Handle<ui::InputField>& f) { return f.Get() ? f->text() : std::string(); }
void Empty(const Handle<ui::InputField>& f) {
  if (ui::InputField* x = f.Get()) x->SetTextWithoutNotify("");
}
}  // namespace

void StartLoading::Awake() {
  Show(_authPanel, false);
  SessionLinks::Get().loginScreen = this;
}

void StartLoading::OnDestroy() {
  // Clears the link only if it still points here, so a newer screen that has registered in the
  // meantime keeps its place.
  if (SessionLinks::Get().loginScreen == this) SessionLinks::Get().loginScreen = nullptr;
  if (accounts) {
    accounts->screens.authenticationStartPanel = nullptr;
    accounts->screens.updateAvailable = nullptr;
  }
}

void StartLoading::Start() {
  if (ui::Image* bar = progressBarImage.Get()) bar->fillAmount = 0;
  if (ui::Text* t = loadingText.Get()) t->text = loadingMessage;
  // Ties a button to a member function, with this screen as the listener's owner. Buttons that
  // were not supplied are passed over.
  auto bind = [this](const Handle<ui::Button>& b, void (StartLoading::*fn)()) {
    if (ui::Button* button = b.Get()) button->onClick.AddListener(this, [this, fn] { (this->*fn)(); });
  };
  bind(_buttonCreate, &StartLoading::CreateNew);
  bind(_buttonRecover, &StartLoading::RecoverAccount);
  bind(_buttonConfirm, &StartLoading::Confirm);
  bind(_buttonCancel, &StartLoading::RecoverCancel);
  bind(_buttonPlayAsGuest, &StartLoading::PlayAsGuest);
  bind(_buttonConfirmPlayAsGuest, &StartLoading::PlayAsGuestConfirm);
  bind(_buttonForgotPassword, &StartLoading::OnForgotPasswordClicked);
  if (ui::Button* b = _buttonCancelPlayAsGuest.Get())
    b->onClick.AddListener(this, [this] { Show(_guestWarningPanel, false); });
  if (ui::Button* b = _buttonSignInWithPlatform.Get())
    b->onClick.AddListener(this, [this] {
      if (accounts) accounts->StartPlatformSignIn();
      SignInWithPlatformClicked();
    });
  if (accounts) {
    // The account client may call back after this screen is gone, so the callbacks hold a handle
    // and check it instead of capturing this.
    Handle<StartLoading> self(this);
    accounts->screens.authenticationStartPanel = [self] {
      if (StartLoading* s = self.Get()) s->AuthenticationStartPanel();
    };
    accounts->screens.updateAvailable = [self] {
      if (StartLoading* s = self.Get()) s->UpdateAvailable();
    };
  }
  SessionManager* hub = SessionManager::instance();
  // An authenticated player is shown no sign-in choices here. Otherwise platform sign-in is tried
  // first, after the callbacks above are in place, so even an immediate answer reaches this
  // screen; without an account client the choices appear at once.
  if (!(hub && hub->isPlayerAuthenticated)) {
    if (accounts) accounts->StartPlatformSignIn();
    else AuthenticationStartPanel();
  }
}

void StartLoading::HideAll() {
  // Covers the controls shared by the forms but not the auth panel that holds them, so callers
  // switch that panel themselves.
  for (const auto* b : {&_buttonCreate, &_buttonRecover, &_buttonConfirm, &_buttonCancel, &_buttonPlayAsGuest,
                        &_buttonForgotPassword, &_buttonSignInWithPlatform})
    Show(*b, false);
  for (const auto* f : {&_inputName, &_inputEmail, &_inputPassword, &_inputPasswordConfirm}) Show(*f, false);
  Show(_progressBar, false);
  Show(_guestWarningPanel, false);
}

void StartLoading::AuthenticationStartPanel() {
  // This reset is what sends Confirm back to the login path after a visit to the create form.
  creatingNew = false;
  if (ui::Text* t = _textLog.Get()) t->text = "";
  HideAll();
  Show(_buttonCreate, true);
  Show(_buttonRecover, true);
  Show(_buttonPlayAsGuest, true);
  Show(_authPanel, true);
  Show(_buttonSignInWithPlatform, true);
}

void StartLoading::CreateNew() {
  creatingNew = true;
  if (ui::Text* t = _textLog.Get()) t->text = "Enter your new account info.";
  for (const auto* f : {&_inputName, &_inputEmail, &_inputPassword, &_inputPasswordConfirm}) Interactable(*f);
  Interactable(_buttonConfirm);
  Interactable(_buttonCancel);
  HideAll();
  for (const auto* f : {&_inputEmail, &_inputPassword, &_inputPasswordConfirm, &_inputName}) Show(*f, true);
  Show(_buttonConfirm, true);
  Show(_buttonCancel, true);
  Show(_authPanel, true);
}

// Shows the login form. It leaves creatingNew untouched and relies on AuthenticationStartPanel
// having cleared it; otherwise Confirm would take the registration path.
void StartLoading::RecoverAccount() {
  Interactable(_inputEmail);
  Interactable(_inputPassword);
  Interactable(_buttonConfirm);
  Interactable(_buttonCancel);
  Interactable(_buttonForgotPassword);
  if (ui::Text* t = _textLog.Get()) t->text = "Please enter your login credentials.";
  HideAll();
  Show(_buttonConfirm, true);
  Show(_buttonCancel, true);
  Empty(_inputEmail);
  Empty(_inputPassword);
  Show(_inputEmail, true);
  Show(_inputPassword, true);
  Show(_buttonForgotPassword, true);
}

void StartLoading::PlayAsGuest() { Show(_guestWarningPanel, true); }

void StartLoading::PlayAsGuestConfirm() {
  Show(_authPanel, false);
  Show(_guestWarningPanel, false);
  if (accounts) accounts->AnonymousLogin();
}

void StartLoading::SignInWithPlatformClicked() { Show(_authPanel, false); }

void StartLoading::UpdateAvailable() {
  HideAll();
  if (ui::Button* b = _buttonUpdate.Get()) b->onClick.AddListener(this, [this] { OnUpdateButtonClick(); });
  Show(_updatePanel, true);
}

void StartLoading::OnUpdateButtonClick() {
  if (ui::Button* b = _buttonUpdate.Get()) b->onClick.RemoveAllListeners();
  AppServices::Current().OpenLink(storeURL);
  AppServices::Current().Quit();
}

bool StartLoading::ConfirmEmailIsValid() {
  // Stores the trimmed address in email even when it is then refused. Callers may use email only
  // after a true result.
  email = TrimWhiteSpace(TextOf(_inputEmail));
  if (auto refusal = EmailRefusal(email)) {
    Red(*refusal);
    return false;
  }
  return true;
}

void StartLoading::Confirm() {
  if (creatingNew) {
    ConfirmCreate();
    return;
  }
  if (!ConfirmEmailIsValid()) return;
  // The client remembers the login once it succeeded (a refused password is never kept).
  Show(_authPanel, false);
  // The password goes out exactly as typed; only the email is trimmed.
  if (accounts) accounts->LogInWithEmail(email, TextOf(_inputPassword));
}

void StartLoading::ConfirmCreate() {
  const SessionManager* hub = SessionManager::instance();
  const std::string name = TrimWhiteSpace(TextOf(_inputName));
  const std::string password = TextOf(_inputPassword);
  // Checks run before anything changes, so a refusal leaves the form open and email as it was.
  if (auto refusal = CreateAccountRefusal(TextOf(_inputEmail), name, password, TextOf(_inputPasswordConfirm),
                                          hub ? hub->censor : nullptr)) {
    Red(*refusal);
    return;
  }
  email = TrimWhiteSpace(TextOf(_inputEmail));
  Show(_authPanel, false);
  // Set before registration starts, so the flag is already up when the account client answers.
  if (SessionManager* h = SessionManager::instance()) h->isNewUser = true;
  if (accounts) accounts->NewAccountRegistration(email, name, password);
}

void StartLoading::OnForgotPasswordClicked() {
  if (ConfirmEmailIsValid() && accounts) accounts->OnForgotPasswordClicked(email);
}

float StartLoading::fill() const {
  const ui::Image* bar = progressBarImage.Get();
  return bar ? bar->fillAmount : 0;
}

void StartLoading::StartGame() { routines().Start("LoadMainMenu", &StartLoading::LoadMainMenu, this); }

// Fills the bar in two stages: real loading covers the first realLoadPortion, and any wait left to
// reach minLoadTime covers the rest. The clock starts before the first wait, so that frame counts
// towards the minimum too.
Routine StartLoading::LoadMainMenu() {
  Show(_authPanel, false);
  Show(_progressBar, true);
  const double started = engine().RealtimeNow();
  co_await WaitEndOfFrame();
  std::shared_ptr<SceneLoadOperation> load = engine().scenes().LoadSceneAsync(gameSceneIndex);
  if (!load) {
    LogError("KX: the main menu (build index " + std::to_string(gameSceneIndex) + ") cannot be loaded");
    co_return;
  }
  // Keeps the loaded menu from taking over until the bar is full; the last line of the routine
  // releases it.
  load->SetAllowSceneActivation(false);
  ui::Image* bar = progressBarImage.Get();
  bool done = false;
  while (!load->isDone() && !done) {
    const float progress = load->progress();
    // Progress of 0.9 counts as fully loaded while activation is held back. With realLoadPortion
    // 0.6, a progress of 0.45 is half of that and fills the bar to 0.3.
    if (bar) bar->fillAmount = std::clamp(progress / 0.9f, 0.f, 1.f) * realLoadPortion;
    if (dotsTimer >= dotsSpeed) {
      // Cycles through one, two and three dots and then none, changing after dotsSpeed seconds.
      loadingDots = loadingDots.size() >= 3 ? "" : loadingDots + ".";
      dotsTimer = 0;
    } else {
      dotsTimer += engine().time().deltaTime;
    }
    if (ui::Text* t = loadingText.Get()) t->text = loadingMessage + " " + loadingDots;
    // Needed to leave the loop, since isDone alone may not turn true while activation is held.
    if (progress >= 0.9f) done = true;
    co_await NextFrame();
  }
  float remained = minLoadTime - static_cast<float>(engine().RealtimeNow() - started);
  while (remained > 0) {
    // With minLoadTime 4, 3 seconds spent and realLoadPortion 0.6, 1 second remains and the bar
    // goes on from 0.6 + 0.4 * 0.75 = 0.9. A minLoadTime of 0 never enters this loop, so it cannot
    // divide by zero.
    if (bar) bar->fillAmount = realLoadPortion + (1 - realLoadPortion) * (1 - remained / minLoadTime);
    remained -= engine().time().deltaTime;
    co_await NextFrame();
  }
  if (bar) bar->fillAmount = 1;
  load->SetAllowSceneActivation(true);
}

}  // namespace kx
