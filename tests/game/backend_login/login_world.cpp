/*
 * Assembles a simulated player device around the backend client and drives it frame by frame. The
 * client's calls go through a scripted transport, which can fail them before they reach the
 * service or replace the answers that come back; the service itself runs in process or behind
 * HTTP. The constructor joins client, storage, platform sign-in and save model through global
 * configuration, so those globals point at the device built last. Run sets the pace by letting the
 * worker answer, stepping the in-process clock and running a frame, and the waiting helpers are
 * built on it.
 */
#include "login_world.h"

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "game/backend/in_process_transport.h"
#include "game/backend/service/auth_code.h"

namespace kx::test {

// The scripted failure is checked first, so such a call never reaches the service and leaves a
// queued answer for a later call. No lock is held across the inner call, so the test can read the
// records while the worker is inside it.
backend::Reply ScriptedTransport::Call(std::string_view op, const nlohmann::json& request, const std::string& ticket) {
  const std::string name(op);
  if (std::optional<backend::Error> e = TakeFailure(name)) {
    backend::Reply r;
    r.error = *e;
    return r;
  }
  backend::Reply r = inner_->Call(op, request, ticket);
  // TakeAnswer runs even when the service refused the call, so a refused call uses up its scripted
  // answer too. The ticket is read after the swap, so a replaced login answer records the ticket
  // the client is given.
  if (std::optional<nlohmann::json> a = TakeAnswer(name); a && r.ok) r.data = std::move(*a);
  if (r.ok && r.data.contains("sessionTicket")) {
    std::lock_guard<std::mutex> lock(mutex_);
    tickets_.push_back(r.data["sessionTicket"].get<std::string>());
  }
  return r;
}

backend::WebReply ScriptedTransport::WebGet(const std::string& url) {
  if (std::optional<backend::Error> e = TakeFailure("WebGet")) {
    backend::WebReply r;
    r.error = *e;
    return r;
  }
  backend::WebReply r = inner_->WebGet(url);
  // The scripted answer must be a JSON string here, because get<std::string>() throws on other
  // types.
  if (std::optional<nlohmann::json> a = TakeAnswer("WebGet"); a && r.ok) r.body = a->get<std::string>();
  return r;
}

backend::WebReply ScriptedTransport::WebPut(const std::string& url, const std::string& body) {
  if (std::optional<backend::Error> e = TakeFailure("WebPut")) {
    backend::WebReply r;
    r.error = *e;
    return r;
  }
  backend::WebReply r = inner_->WebPut(url, body);
  // A PUT that failed, by script or at the service, is counted as a call but its body is not kept.
  if (r.ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    puts_.push_back(body);
  }
  return r;
}

// Logs the call and takes its scripted failure under one lock. The three entry points each call
// this once per request, which is what keeps Count and Calls exact.
std::optional<backend::Error> ScriptedTransport::TakeFailure(const std::string& op) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(op);
  auto it = failures_.find(op);
  if (it == failures_.end() || it->second.empty()) return std::nullopt;
  int code = it->second.front();
  // A -1 in front is a marker that is not popped, so the failure repeats until Clear. The code to
  // report sits behind it: {-1, 7} gives 7 on each call, and a lone -1 gives InternalError.
  // Without the marker, {7, 7} fails two calls and lets the third pass.
  if (code == -1) {
    code = it->second.size() > 1 ? it->second[1] : static_cast<int>(backend::ErrorCode::InternalError);
  } else {
    it->second.pop_front();
  }
  backend::Error e;
  e.code = code;
  e.name = backend::ErrorName(static_cast<backend::ErrorCode>(code));
  e.message = "scripted failure of " + op;
  return e;
}

void ScriptedTransport::Fail(const std::string& op, int code, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::deque<int>& q = failures_[op];
  if (times < 0) {
    // Replaces what was queued, because the marker works only at the front. A counted Fail made
    // after this lands behind the marker and has no effect.
    q.assign({-1, code});
    return;
  }
  for (int i = 0; i < times; ++i) q.push_back(code);
}

void ScriptedTransport::Answer(const std::string& op, nlohmann::json data) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[op].push_back(std::move(data));
}

std::optional<nlohmann::json> ScriptedTransport::TakeAnswer(const std::string& op) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = answers_.find(op);
  if (it == answers_.end() || it->second.empty()) return std::nullopt;
  nlohmann::json a = std::move(it->second.front());
  it->second.pop_front();
  return a;
}

void ScriptedTransport::Clear(const std::string& op) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Queued answers and the recorded calls stay.
  failures_.erase(op);
}

int ScriptedTransport::Count(const std::string& op) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const std::string& c : calls_) n += c == op;
  return n;
}

std::vector<std::string> ScriptedTransport::PutBodies() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return puts_;
}

std::vector<std::string> ScriptedTransport::Tickets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tickets_;
}

std::vector<std::string> ScriptedTransport::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

namespace {
// The local platform, its answer (still given on the platform's thread) awaited before the
// call returns, so it is waiting in the manager's hand-off by the next frame however busy
// the machine is.
class JoinedPlatform : public backend::PlatformSignIn {
 public:
  explicit JoinedPlatform(std::unique_ptr<backend::PlatformSignIn> inner) : inner_(std::move(inner)) {}
  void Authenticate(bool mayPrompt, std::function<void(backend::PlatformSignInStatus)> done) override {
    // The callback shares ownership of the promise because the wait gives up after ten seconds,
    // and a later answer must still find a live promise to set.
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> wait = answered->get_future();
    inner_->Authenticate(mayPrompt, [done, answered](backend::PlatformSignInStatus s) {
      // The status is handed over before the promise is set, so when the wait ends on an answer,
      // the hand-off is already complete.
      done(s);
      answered->set_value();
    });
    wait.wait_for(std::chrono::seconds(10));
  }
  bool IsAuthenticated() const override { return inner_->IsAuthenticated(); }
  std::string ServerAuthCode() override { return inner_->ServerAuthCode(); }
  std::string AccountEmail() const override { return inner_->AccountEmail(); }

 private:
  std::unique_ptr<backend::PlatformSignIn> inner_;
};
}  // namespace

LoginWorld::Shared::Shared(bool withVersion) {
  backend::ServiceSettings s;
  // The same value as settings.appVersion in LoginWorld, so app and title data agree by default.
  if (withVersion) s.defaultTitleData["version"] = "1.0";
  s.databaseFile = folder.path() / "backend.sqlite";
  s.clock = clock;
  s.passwordCost = backend::PasswordCost::Minimum;
  std::string error;
  // LoginWorld gives its local platform this same file in the shared folder, so an in-process
  // service and the devices on it use one key.
  s.platformKey = backend::LoadOrCreatePlatformKey(folder.path() / "platform.key", &error);
  EXPECT_TRUE(s.platformKey) << error;
  service = backend::BackendService::Open(s, &error);
  EXPECT_NE(service, nullptr) << error;
}

// Run does not step the clock for a separate server, so the save interval passes in real time; two
// seconds instead of fifteen keeps that wait short.
LoginWorld::Shared::Shared(std::string url) : serverUrl(std::move(url)), timeBetweenSaves(2) {}

LoginWorld::LoginWorld(std::shared_ptr<Shared> sharedIn, std::optional<std::filesystem::path> deviceFolder)
    : shared(sharedIn ? std::move(sharedIn) : std::make_shared<Shared>()) {
  world = std::make_unique<ProfileWorld>(deviceFolder);
  std::string error;
  StorageSettings ss;
  ss.data_folder = world->folder;
  storage = AppStorage::Open(ss, &error);
  EXPECT_NE(storage, nullptr) << error;

  auto scripted = std::make_unique<ScriptedTransport>(shared->serverUrl.empty()
                                                          ? backend::MakeInProcessTransport(shared->service)
                                                          : backend::MakeHttpTransport(shared->serverUrl));
  // Taken before the move below. The client owns the transport, so this pointer is valid only as
  // long as the client lives.
  transport = scripted.get();
  client = std::make_unique<backend::BackendClient>(std::move(scripted));
  client->AttachTo(*world->engine);

  backend::LocalPlatformSettings ps;
  ps.accountFile = world->folder / "platform_account.json";
  ps.keyFile = shared->folder.path() / "platform.key";
  platform = std::make_unique<JoinedPlatform>(backend::MakeLocalPlatformSignIn(ps));

  settings.appVersion = "1.0";
  settings.titleId = "KX01";
  settings.timeBetweenSavesInSeconds = shared->timeBetweenSaves;
  BackEndLoginServices services;
  services.client = client.get();
  services.storage = storage.get();
  services.settings = &settings;
  // Reads customDeviceId when called, so a test may change it after construction.
  services.deviceIds = [this] { return std::array<std::string, 3>{"", "", customDeviceId}; };
  // Set before the components are created further down, so they find their services from the
  // start.
  BackEndLogin::Configure(services);
  PlatformSignInManager::Configure(platform.get());

  // The save model writes into this device's store and uploads through the client.
  SaveLoadServices save;
  save.preferences = &storage->Prefs();
  save.data_folder = world->folder;
  save.uploader = &BackEndLogin::CloudUploader();
  save.player_id = [] { return BackEndLogin::instance() ? BackEndLogin::instance()->player4digitID : std::string(); };
  save.local_now = [this] { return world->localNow; };
  SaveLoad::Global().Configure(save);

  {
    Engine::AwakeBatch batch(*world->engine);
    GameObject* managers = world->engine->CreateObject("Backend");
    login = managers->AddComponent<BackEndLogin>();
    psim = managers->AddComponent<PlatformSignInManager>();
    managers->AddComponent<AuthenticationManager>();
  }
  BackendScreens& sc = login->screens;
  sc.authenticationStartPanel = [this] { ++screens.startPanels; };
  sc.updateAvailable = [this] { ++screens.updatePanels; };
  sc.connectionFailed = [this] { ++screens.connectionFailed; };
  sc.settingsLogOut = [this] { ++screens.settingsLogOut; };
  sc.bindingSucceeded = [this] { ++screens.bindingOk; };
  sc.bindingFailed = [this] { ++screens.bindingFailed; };
  sc.restartAtLogin = [this] { ++screens.restartsAtLogin; };
  sc.restartAtIntro = [this] { ++screens.restartsAtIntro; };
  sc.openStoreAndQuit = [] {};
  // The screen callbacks are in place before this first frame, so whatever it reports is counted.
  Run(1);
}

LoginWorld::~LoginWorld() {
  // Detaching happens while the engine still exists. The static configuration is cleared at the
  // end because it points at members of this device, which are destroyed right after this body.
  if (client) client->Detach();
  world->engine.reset();  // the components go before the client they call
  client.reset();
  BackEndLogin::Configure({});
  PlatformSignInManager::Configure(nullptr);
}

// The wait before each frame is bounded: after 20000 sleeps of 100 microseconds, at least two
// seconds, the frame runs even if a call is still unanswered.
void LoginWorld::Run(int frames) {
  for (int i = 0; i < frames; ++i) {
    // Game time outruns the service's worker by far: every call made so far is answered
    // before the next frame, so each answer arrives on the frame after its call.
    for (int wait = 0; client->UnansweredCount() > 0 && wait < 20000; ++wait)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    // Only the in-process service uses the stepped clock. At 20 ms a frame, 50 frames make one
    // second and a 15-second save interval takes 750 frames.
    if (shared->serverUrl.empty()) shared->clock->Advance(0.02);
    world->engine->RunFrame();
  }
}

// The condition is tested before each frame and once after the last, so one that already holds
// costs no frame and one met on the final frame still counts.
bool LoginWorld::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    // The platform sign-in answers from a thread of its own: let it run between frames.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    Run(1);
  }
  return done();
}

// A deferred upload may wait out the save interval, about 750 frames in process, well inside the
// default limit. Over HTTP only real time helps: 20000 frames sleep for at least the two seconds
// used there.
bool LoginWorld::WaitUploadsIdle(int maxFrames) {
  return RunUntil([this] { return login->GlobalFileLock == 0 && !login->willSaveAgain && client->PendingCount() == 0; },
                  maxFrames);
}

// The e-mail goes to the preferences and the password to the credential store, each under both
// spellings of its key.
void LoginWorld::Remember(const std::string& email, const std::string& password) {
  storage->Prefs().SetString("EMAIL", email);
  storage->Prefs().SetString("email", email);
  storage->Prefs().Save();
  storage->Credentials().Put("PASSWORD", password);
  storage->Credentials().Put("password", password);
}

// False covers both a refused registration and one that is still unfinished when the frames run
// out.
bool LoginWorld::Register(const std::string& email, const std::string& name, const std::string& password) {
  login->NewAccountRegistration(email, name, password);
  return WaitSignedIn();
}

// Reads with the ticket of this device's latest login, past the scripted transport, so scripted
// failures and call counts are not touched. Empty text can mean no login, a refused listing, a
// missing file or a failed download.
std::string LoginWorld::CloudText() {
  const std::vector<std::string> tickets = transport->Tickets();
  if (tickets.empty() || login->entityId.empty()) return {};
  // A transport of its own: the client's is busy on its worker.
  std::unique_ptr<backend::BackendTransport> reader = shared->serverUrl.empty()
                                                          ? backend::MakeInProcessTransport(shared->service)
                                                          : backend::MakeHttpTransport(shared->serverUrl);
  nlohmann::json req = {{"entity", {{"id", login->entityId}, {"type", backend::kTitlePlayerAccount}}}};
  backend::Reply listing = reader->Call(backend::kOpGetFiles, req, tickets.back());
  if (!listing.ok || !listing.data["metadata"].contains(kCloudSaveFileName)) return {};
  const std::string url = listing.data["metadata"][kCloudSaveFileName]["downloadUrl"].get<std::string>();
  backend::WebReply file = reader->WebGet(url);
  return file.ok ? file.body : std::string();
}

}  // namespace kx::test
