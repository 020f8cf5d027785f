#pragma once
// The backend contract's fixtures: the same tests run against the in-process service and
// against `kxbackend` on loopback. A harness makes clients, reaches the database for the
// admin steps, and lets time pass (by hand in-process, for real over HTTP).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "game/backend/backend_client.h"
#include "game/backend/service/backend_service.h"

namespace kx::backend::test {

/// Lifetime of upload and download addresses in every fixture (seconds).
inline constexpr double kAddressLifetime = 2;
/// Largest file the fixtures accept (bytes).
inline constexpr std::int64_t kMaxFileBytes = 64 * 1024;

class Harness {
 public:
  virtual ~Harness() = default;
  /// A new client (own ticket) on the service.
  virtual std::unique_ptr<BackendClient> NewClient() = 0;
  /// The service's database for admin steps (same file the service uses).
  virtual BackendService& Admin() = 0;
  /// Lets `seconds` pass on the service's clock.
  virtual void Advance(double seconds) = 0;
  /// The platform key the service verifies auth codes with.
  virtual const PlatformKey& Key() const = 0;
  /// The service's clock now (ms since 1970).
  virtual std::int64_t NowMs() const = 0;
};

/// "in_process" and "http" (one kxbackend) on SQLite; "postgres" (in-process) and
/// "two_servers" (two kxbackend processes, each client's calls alternating between them) on a
/// throwaway PostgreSQL.
std::unique_ptr<Harness> MakeHarness(const std::string& kind);
/// True for the fixtures that need a PostgreSQL server.
bool NeedsPostgres(const std::string& kind);
/// The message a test skips with when the PostgreSQL programs are absent.
std::string PostgresSkipMessage();

/// Test settings: fast password hashing, short address lifetime, small file cap. `db` is an
/// SQLite file or a PostgreSQL URL.
ServiceSettings TestSettings(const std::filesystem::path& db);

/// A fresh folder under the system temp folder, removed by the destructor.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// The answer of one call: a value or an error.
template <class R>
struct Outcome {
  std::optional<R> value;
  std::optional<Error> error;
  bool ok() const { return value.has_value(); }
  /// The error code, or 0 on success.
  int code() const { return error ? error->code : 0; }
};

/// Makes the call through `start(ok, err)` and pumps `client` until it is answered (bounded).
template <class R, class F>
Outcome<R> Await(BackendClient& client, F start) {
  Outcome<R> out;
  int calls = 0;
  start([&](const R& r) { out.value = r, ++calls; }, [&](const Error& e) { out.error = e, ++calls; });
  for (int i = 0; i < 20000 && calls == 0; ++i) {
    client.Update();
    if (calls == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EXPECT_EQ(calls, 1) << "exactly one callback per call";
  return out;
}

#define KX_AWAIT(R, client, call) ::kx::backend::test::Await<R>(client, [&](auto ok, auto err) { (client).call; })

/// Code of an ErrorCode as the records carry it.
inline int Code(ErrorCode c) { return static_cast<int>(c); }

/// A client logged in with a fresh custom id; its master id and entity.
struct Player {
  std::unique_ptr<BackendClient> client;
  std::string playerId;
  EntityKey entity;
};
Player NewPlayer(Harness& h, const std::string& customId);
/// A registered player (e-mail, username, display name, password "secret-pw").
Player RegisteredPlayer(Harness& h, const std::string& username);

/// Contract suites take the fixture's name as their parameter.
class ContractTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (NeedsPostgres(GetParam()) && !PostgresSkipMessage().empty()) GTEST_SKIP() << PostgresSkipMessage();
    h = MakeHarness(GetParam());
  }
  std::unique_ptr<Harness> h;
};

}  // namespace kx::backend::test
