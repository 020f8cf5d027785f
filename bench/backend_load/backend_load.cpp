// 200 concurrent clients against a kxbackend on loopback for a fixed time, each doing logins
// (custom id, some by e-mail and password), save uploads (initiate, PUT, finalize, then the
// file read back through a fresh listing) and leaderboard reads. Reports requests per second,
// p50 and p99 latency; any error or upload that does not read back fails the run.
// KX_LOAD_SECONDS (default 10), KX_LOAD_CLIENTS (default 200) and KX_LOAD_CORES (CPUs the
// run and its server may use, default 4) change the run; the accounts are made before the clock.
// Runs on SQLite with one server, then on a throwaway PostgreSQL with one and with two servers.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "game/backend/backend_transport.h"
#include "game/backend/service/backend_api.h"
#include "tests/game/backend/postgres_server.h"
#include "tests/game/backend/server_process.h"

namespace {

using namespace kx::backend;
using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

struct Totals {
  std::mutex mutex;
  std::vector<double> latenciesMs;
  std::atomic<long> errors{0};
  std::atomic<long> uploads{0};
  std::atomic<long> lost{0};
  std::string firstError;
  void Error(const std::string& what) {
    if (errors++ == 0) {
      std::lock_guard lock(mutex);
      firstError = what;
    }
  }
};

/// One client's session: its transport, ticket, entity and its own latencies.
class LoadClient {
 public:
  LoadClient(const std::string& url, int index, Totals& totals)
      : transport_(MakeHttpTransport(url, 60)), index_(index), totals_(totals), rng_(index) {}

  /// Untimed: registers the account and gives it statistics for the boards.
  bool Prepare() {
    if (!Login(true)) return false;
    bool ok = Call(kOpUpdatePlayerStatistics,
                   UpdatePlayerStatisticsRequest{{{"Trophies", static_cast<int>(rng_() % 5000)},
                                                  {"Longest Field Goal", static_cast<int>(rng_() % 60)}}})
                  .has_value();
    latencies_.clear();
    return ok;
  }

  /// The timed mix: 8 % logins (one in sixteen by e-mail and password), 30 % save uploads
  /// read back, the rest leaderboard reads.
  void Run(Clock::time_point until) {
    while (Clock::now() < until) {
      const auto pick = static_cast<unsigned>(rng_() % 1000);
      if (pick < 80) {
        Login(pick < 5);
      } else if (pick < 380) {
        Upload();
      } else {
        Call(kOpGetLeaderboard, GetLeaderboardRequest{"Trophies", 0, 10});
      }
    }
    std::lock_guard lock(totals_.mutex);
    totals_.latenciesMs.insert(totals_.latenciesMs.end(), latencies_.begin(), latencies_.end());
  }

 private:
  template <class Req>
  std::optional<nlohmann::json> Call(const char* op, const Req& req, bool withTicket = true) {
    auto start = Clock::now();
    Reply r = transport_->Call(op, nlohmann::json(req), withTicket ? ticket_ : std::string());
    latencies_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!r.ok) {
      totals_.Error(std::string(op) + ": " + r.error.Report());
      return std::nullopt;
    }
    return r.data;
  }
  std::optional<std::string> Web(bool put, const std::string& url, const std::string& body = {}) {
    auto start = Clock::now();
    WebReply r = put ? transport_->WebPut(url, body) : transport_->WebGet(url);
    latencies_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!r.ok) {
      totals_.Error(std::string(put ? "PUT: " : "GET: ") + r.error.Report());
      return std::nullopt;
    }
    return r.body;
  }

  bool Login(bool byEmail) {
    std::optional<nlohmann::json> r;
    std::string email = "load" + std::to_string(index_) + "@example.com";
    if (byEmail && registered_) {
      r = Call(kOpLoginWithEmailAddress, LoginWithEmailAddressRequest{email, "load-password", ""}, false);
    } else if (byEmail) {
      r = Call(kOpRegisterUser,
               RegisterUserRequest{email, "load-password", "Load " + std::to_string(index_),
                                   "load" + std::to_string(index_), ""},
               false);
      registered_ = r.has_value();
    } else {
      r = Call(kOpLoginWithCustomId, LoginWithCustomIdRequest{"load-" + std::to_string(index_), "", true}, false);
    }
    if (!r) return false;
    ticket_ = r->value("sessionTicket", "");
    entity_ = (*r)["entity"].get<EntityKey>();
    return true;
  }

  void Upload() {
    std::string bytes = R"({"client":)" + std::to_string(index_) + R"(,"save":)" + std::to_string(saves_++) +
                        R"(,"pad":")" + std::string(2000 + rng_() % 6000, 'x') + "\"}";
    auto init = Call(kOpInitiateFileUploads, InitiateFileUploadsRequest{entity_, {"playerdata.json"}});
    if (!init) return;
    auto details = (*init)["uploadDetails"].get<std::vector<UploadDetails>>();
    if (details.empty() || !Web(true, details[0].uploadUrl, bytes)) return;
    if (!Call(kOpFinalizeFileUploads, FinalizeFileUploadsRequest{entity_, {"playerdata.json"}})) return;
    totals_.uploads++;
    // Read it back whole.
    auto list = Call(kOpGetFiles, GetFilesRequest{entity_});
    if (!list) return;
    auto files = (*list)["metadata"].get<std::map<std::string, FileMetadata>>();
    auto got = files.count("playerdata.json") ? Web(false, files["playerdata.json"].downloadUrl) : std::nullopt;
    if (!got || *got != bytes) totals_.lost++;
  }

  std::unique_ptr<BackendTransport> transport_;
  int index_;
  Totals& totals_;
  std::minstd_rand rng_;
  std::string ticket_;
  EntityKey entity_;
  bool registered_ = false;
  int saves_ = 0;
  std::vector<double> latencies_;
};

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

/// Keeps this program and the server it starts on `cores` of the CPUs it may use (a shared machine).
void KeepToCores(int cores) {
  cpu_set_t allowed, mine;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  CPU_ZERO(&mine);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &mine), ++taken;
  sched_setaffinity(0, sizeof mine, &mine);
}

/// The stores a run can use: 0 SQLite, 1 PostgreSQL (a throwaway server of the run's own).
enum Store { kSqlite = 0, kPostgres = 1 };

/// `state.range(0)` is the store, `state.range(1)` the number of kxbackend processes on it (the
/// clients spread evenly over them).
void BM_BackendLoad(benchmark::State& state) {
  const int seconds = EnvInt("KX_LOAD_SECONDS", 10);
  const int clients = EnvInt("KX_LOAD_CLIENTS", 200);
  const auto store = static_cast<Store>(state.range(0));
  const auto servers = static_cast<int>(state.range(1));
  KeepToCores(EnvInt("KX_LOAD_CORES", 4));
  auto folder = std::filesystem::temp_directory_path() / ("kx_backend_load_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::unique_ptr<kx::backend::test::PostgresServer> postgres;
  for (auto _ : state) {
    std::string db = (folder / "load.sqlite").string();
    if (store == kPostgres) {
      postgres = std::make_unique<kx::backend::test::PostgresServer>();
      db = postgres->NewDatabase();
      if (db.empty()) {
        state.SkipWithError(("no PostgreSQL server: " + postgres->error()).c_str());
        break;
      }
    }
    std::vector<std::unique_ptr<kx::backend::test::ServerProcess>> running;
    for (int i = 0; i < servers; ++i) {
      running.push_back(std::make_unique<kx::backend::test::ServerProcess>(
          std::vector<std::string>{"--db", db, "--listen", "127.0.0.1:0", "--threads",
                                   std::to_string(clients / servers + 8), "--title-data", "version=1"}));
      if (running.back()->url().empty()) break;
    }
    if (running.back()->url().empty()) {
      state.SkipWithError("kxbackend did not start");
      break;
    }
    Totals totals;
    std::vector<std::unique_ptr<LoadClient>> load;
    for (int i = 0; i < clients; ++i)
      load.push_back(std::make_unique<LoadClient>(running[static_cast<std::size_t>(i % servers)]->url(), i, totals));
    {
      std::vector<std::thread> setup;
      for (auto& c : load) setup.emplace_back([&c] { c->Prepare(); });
      for (auto& t : setup) t.join();
    }
    auto start = Clock::now();
    auto until = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (auto& c : load) threads.emplace_back([&c, until] { c->Run(until); });
    for (auto& t : threads) t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    auto& lat = totals.latenciesMs;
    state.counters["servers"] = servers;
    state.counters["clients"] = clients;
    state.counters["requests"] = static_cast<double>(lat.size());
    state.counters["req_per_s"] = static_cast<double>(lat.size()) / elapsed;
    state.counters["p50_ms"] = Percentile(lat, 0.50);
    state.counters["p99_ms"] = Percentile(lat, 0.99);
    state.counters["uploads"] = static_cast<double>(totals.uploads);
    state.counters["errors"] = static_cast<double>(totals.errors);
    state.counters["lost_uploads"] = static_cast<double>(totals.lost);
    if (totals.errors > 0 || totals.lost > 0)
      state.SkipWithError(("errors or lost uploads; first: " + totals.firstError).c_str());
  }
  std::filesystem::remove_all(folder);
}
// SQLite with one server; PostgreSQL with one and with two servers, side by side.
BENCHMARK(BM_BackendLoad)
    ->ArgNames({"postgres", "servers"})
    ->Args({kSqlite, 1})
    ->Args({kPostgres, 1})
    ->Args({kPostgres, 2})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
