/*
 * Builds the services that the contract tests run against, and the players that act in them.
 * MakeHarness turns a fixture name into an in-process service on SQLite or PostgreSQL, or passes
 * the work to MakeHttpHarness. In-process clients share one BackendService and one manual clock,
 * so Advance moves time for all of them. PostgresSkipMessage must be consulted before a PostgreSQL
 * fixture is made, because MakeHarness uses the shared server without checking for it.
 */
#include "harness.h"

#include <atomic>
#include <random>

#include "engine/core/time.h"
#include "game/backend/in_process_transport.h"
#include "postgres_server.h"

namespace kx::backend::test {

ServiceSettings TestSettings(const std::filesystem::path& db) {
  ServiceSettings s;
  if (IsPostgresUrl(db.string())) s.databaseUrl = db.string();
  else s.databaseFile = db;
  s.passwordCost = PasswordCost::Minimum;
  s.addressLifetimeSeconds = kAddressLifetime;
  s.maxFileBytes = kMaxFileBytes;
  return s;
}

TempFolder::TempFolder() {
  // The counter keeps folders of one process apart, the random number those of processes running
  // at the same time.
  static std::atomic<int> n{0};
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() / ("kx_backend_" + std::to_string(rd()) + "_" + std::to_string(n++));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports failure instead of throwing; an exception leaving a
  // destructor would end the whole test run.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

class InProcessHarness final : public Harness {
 public:
  /// On `db` (a PostgreSQL URL), else on an SQLite file of its own.
  explicit InProcessHarness(const std::string& db = {}) : clock_(std::make_shared<ManualClock>()) {
    key_.fill(7);
    ServiceSettings s = TestSettings(db.empty() ? folder_.path() / "backend.sqlite" : std::filesystem::path(db));
    s.clock = clock_;
    s.platformKey = key_;
    std::string error;
    service_ = BackendService::Open(std::move(s), &error);
    if (!service_) ADD_FAILURE() << error;
  }
  std::unique_ptr<BackendClient> NewClient() override {
    return std::make_unique<BackendClient>(MakeInProcessTransport(service_));
  }
  BackendService& Admin() override { return *service_; }
  void Advance(double seconds) override { clock_->Advance(seconds); }
  const PlatformKey& Key() const override { return key_; }
  std::int64_t NowMs() const override { return service_->NowMs(); }

 private:
  // Declared first and so destroyed last: service_ lets go of the database before its folder is
  // deleted.
  TempFolder folder_;
  std::shared_ptr<ManualClock> clock_;
  PlatformKey key_{};
  std::shared_ptr<BackendService> service_;
};

}  // namespace

std::unique_ptr<Harness> MakeHttpHarness(const std::string& db, int servers);

bool NeedsPostgres(const std::string& kind) { return kind == "postgres" || kind == "two_servers"; }

std::string PostgresSkipMessage() {
  if (SharedPostgres()) return {};
  return "skipped: no PostgreSQL server to test on (" + SharedPostgresProblem() + "; scripts/setup installs Debian's postgresql)";
}

std::unique_ptr<Harness> MakeHarness(const std::string& kind) {
  if (kind == "http") return MakeHttpHarness({}, 1);
  if (NeedsPostgres(kind)) {
    // Each harness asks the shared server for a database of its own; with "two_servers" both
    // processes get the same URL.
    std::string url = SharedPostgres()->NewDatabase();
    EXPECT_FALSE(url.empty()) << SharedPostgres()->error();
    if (kind == "two_servers") return MakeHttpHarness(url, 2);
    return std::make_unique<InProcessHarness>(url);
  }
  return std::make_unique<InProcessHarness>();
}

Player NewPlayer(Harness& h, const std::string& customId) {
  Player p;
  p.client = h.NewClient();
  auto r = KX_AWAIT(LoginResult, *p.client, LoginWithCustomId({customId, "", true}, ok, err));
  EXPECT_TRUE(r.ok()) << (r.error ? r.error->Report() : "");
  // After a failed login the id and entity stay empty, and the test goes on with the failure
  // recorded.
  if (r.ok()) {
    p.playerId = r.value->playerId;
    p.entity = r.value->entity;
  }
  return p;
}

Player RegisteredPlayer(Harness& h, const std::string& username) {
  Player p;
  p.client = h.NewClient();
  RegisterUserRequest req{username + "@example.com", "secret-pw", username + " DN", username, ""};
  auto r = KX_AWAIT(RegisterUserResult, *p.client, RegisterUser(req, ok, err));
  EXPECT_TRUE(r.ok()) << (r.error ? r.error->Report() : "");
  if (r.ok()) {
    p.playerId = r.value->playerId;
    p.entity = r.value->entity;
  }
  return p;
}

}  // namespace kx::backend::test
