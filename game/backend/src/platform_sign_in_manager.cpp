/*
 * Signs the player in with the configured platform and passes the resulting auth code to the
 * backend login. The platform's answer may arrive on another thread, so it is queued in an inbox
 * and handled when Update next runs; without Update calls no answer takes effect. Both the silent
 * and the clicked sign-in end in OnPlatformSignInLoginAttempt, which logs in with the code or, on
 * failure or an empty code, falls back to the backend's own silent sign-in.
 */
#include "game/backend/platform_sign_in_manager.h"

#include <mutex>
#include <vector>

#include "engine/core/log.h"
#include "game/backend/backend_login.h"
#include "game/backend/platform_sign_in.h"
#include "game/core/session_links.h"

namespace kx {

namespace {
// Holds a plain pointer without owning it, so the platform must outlive its use here or be
// replaced through Configure.
backend::PlatformSignIn*& ConfiguredPlatform() {
  static backend::PlatformSignIn* platform = nullptr;
  return platform;
}

void RedToast(const std::string& text) {
  if (ToastLink* toasts = SessionLinks::Get().toasts) toasts->DisplayAnnouncement(text, 1, 0, 0, 1);
}

void GreenToast(const std::string& text) {
  if (ToastLink* toasts = SessionLinks::Get().toasts) toasts->DisplayAnnouncement(text, 0, 1, 0, 1);
}

void BackendFallback() {
  if (BackEndLogin* b = BackEndLogin::instance()) b->TrySilentSignIn();
}

// A platform answers a handful of times per run; more than this waiting at once is a fault.
constexpr size_t kInboxLimit = 16;
}  // namespace

// Shared between the platform's thread, which posts, and Update, which drains it.
struct PlatformSignInManager::Inbox {
  std::mutex mutex;
  std::vector<std::function<void()>> work;  // guarded by mutex

  void Post(std::function<void()> w) {
    std::lock_guard<std::mutex> lock(mutex);
    // With 16 answers waiting, the 17th is discarded without any callback.
    if (work.size() >= kInboxLimit) return;  // dropped; the player can sign in again
    work.push_back(std::move(w));
  }
};

void PlatformSignInManager::Configure(backend::PlatformSignIn* platform) { ConfiguredPlatform() = platform; }

void PlatformSignInManager::Start() {
  inbox_ = std::make_shared<Inbox>();
  LogInfo("KX: games-services configuration initialised (saved games, e-mail, server auth code, id token)");
}

void PlatformSignInManager::Update() {
  if (!inbox_) return;
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    // Taking the whole list first lets the callbacks run unlocked: one that starts a new sign-in
    // cannot deadlock on the inbox, and answers posted meanwhile wait for the next Update.
    work.swap(inbox_->work);
  }
  for (auto& w : work) w();
}

void PlatformSignInManager::OnClickSignInWithPlatformBtn() {
  // A button may be bound to a copy that is not the live instance, so the click is passed on; the
  // `psm != this` test stops endless recursion.
  if (PlatformSignInManager* psm = instance(); psm && psm != this) {
    psm->OnClickSignInWithPlatformBtn();
    return;
  }
  TrySilentSignIn();
}

void PlatformSignInManager::TrySilentSignIn() {
  Authenticate([](PlatformSignInManager& me, backend::PlatformSignInStatus status) { me.OnSilentSignInStatus(status); });
}

void PlatformSignInManager::Authenticate(std::function<void(PlatformSignInManager&, backend::PlatformSignInStatus)> then) {
  backend::PlatformSignIn* platform = ConfiguredPlatform();
  if (!platform) {
    OnPlatformSignInLoginAttempt(false);
    return;
  }
  // Covers a sign-in requested before Start; without an inbox the weak pointer below would be
  // empty and the answer lost.
  if (!inbox_) inbox_ = std::make_shared<Inbox>();
  // The weak pointer and the handle let a late answer arrive after this object is gone: it is then
  // dropped instead of reaching a dead manager.
  std::weak_ptr<Inbox> inbox = inbox_;
  Handle<PlatformSignInManager> self(this);
  // The platform answers on its own thread; the answer waits in the inbox for Update.
  platform->Authenticate(true, [inbox, self, then](backend::PlatformSignInStatus status) {
    if (auto box = inbox.lock())
      box->Post([self, then, status] {
        if (PlatformSignInManager* me = self.Get()) then(*me, status);
      });
  });
}

void PlatformSignInManager::OnSilentSignInStatus(backend::PlatformSignInStatus status) {
  using S = backend::PlatformSignInStatus;
  switch (status) {
    case S::Success: OnPlatformSignInLoginAttempt(true); break;
    case S::SignInRequired:
    case S::DeveloperError:
    case S::Canceled:
    case S::NotAuthenticated: OnPlatformSignInLoginAttempt(false); break;
    case S::NetworkError:
      OnPlatformSignInLoginAttempt(false);
      RedToast("Network Error Encountered!");
      break;
    case S::InternalError:
      OnPlatformSignInLoginAttempt(false);
      RedToast("Internal Error Encountered!");
      break;
    case S::Failed:
      OnPlatformSignInLoginAttempt(false);
      RedToast("Games service sign-in failed!");
      break;
    // Nothing to do, as the attempt already running brings its own answer.
    case S::AlreadyInProgress:
    default: break;
  }
}

void PlatformSignInManager::OnPlatformSignInClick() {
  GreenToast("Signing in with the games service...");
  Authenticate([](PlatformSignInManager& me, backend::PlatformSignInStatus status) {
    me.OnPlatformSignInLoginAttempt(status == backend::PlatformSignInStatus::Success);
  });
}

void PlatformSignInManager::OnPlatformSignInLoginAttempt(bool success) {
  BackEndLogin* b = BackEndLogin::instance();
  if (!success) {
    LogError("KX: games-services sign-in failed");
    RedToast("Games service sign-in failed!");
    BackendFallback();
    return;
  }
  backend::PlatformSignIn* platform = ConfiguredPlatform();
  authCode = platform ? platform->ServerAuthCode() : std::string();
  // Platform success alone is not enough: the backend login needs a code, so an empty one takes
  // the fallback too.
  if (authCode.empty()) {
    LogError("KX: signed in to the games service, but no server auth code was obtained");
    RedToast("Signed in to the games service, but no server auth code was obtained!");
    BackendFallback();
    return;
  }
  GreenToast("Games service sign-in succeeded!");
  if (b) b->LoginWithPlatformCredentials(authCode);
}

void AuthenticationManager::OnClickLogout() {
  // Ends the backend session only; the platform's sign-in is not touched.
  if (BackEndLogin* b = BackEndLogin::instance()) b->Logout();
}

}  // namespace kx
