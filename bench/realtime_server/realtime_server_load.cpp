// 200 players logged in to a kxrealtime on loopback for a fixed time, in clans of 20: each
// syncs every 10 s, sends a clan message every second and polls its clan chat every 100 ms
// (the chat window's period is 2 s; polling faster measures the server, not the period).
// Reports messages per second, p50 and p99 delivery time (send to first sight by each other
// member), p99 request time and the messages lost or shown twice (either fails the run).
// KX_LOAD_SECONDS (default 10), KX_LOAD_CLIENTS (default 200), KX_LOAD_SEND_MS (each player's
// time between messages, default 1000) and KX_LOAD_CORES (CPUs the run and its server may use,
// default 4) change the run; logins and clans are made before the clock (login_s).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "tests/apps/kxrealtime/support/bare_client.h"
#include "tests/apps/kxrealtime/support/realtime_server_process.h"

namespace {

using namespace kx::rtserver::test;
using kx::realtime::RequestsID;
namespace Data = kx::realtime::Data;
namespace Requests = kx::realtime::Requests;
using Clock = std::chrono::steady_clock;

// Each Player owns one client connection and runs on its own thread, stamping every clan message
// with the microseconds since a common epoch, so whoever polls the message later can work out its
// delivery time. A run goes through fixed phases: clan leaders, then the other members, then the
// timed loop, then a drain that gives late messages time to arrive. Players keep their own counts
// and timings, which the main thread merges once their threads are joined; only the error and
// duplicate counts are shared while they run.
constexpr int kClanSize = 20;

// Unset, non-numeric, zero and negative values all give the fallback, so callers can divide by the
// result or take a remainder with it.
int Setting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

double Micros(Clock::time_point t, Clock::time_point since) {
  return std::chrono::duration<double, std::micro>(t - since).count();
}

struct Shared {
  // Zero point for the stamps inside messages; sender and reader must use the same one for their
  // difference to mean anything.
  Clock::time_point epoch = Clock::now();
  std::mutex mutex;
  std::vector<double> deliveryMs, requestMs;
  std::map<std::int64_t, long> sentPerClan;
  // Atomic because all player threads add to them during the run.
  std::atomic<long> errors{0}, duplicates{0};
};

class Player {
 public:
  Player(std::uint16_t port, int index, Shared& shared, int sendMs)
      : client_(port), index_(index), shared_(shared), sendEvery_(sendMs) {}

  // Turns an exception into false: joiners call this on their own threads, where an escaping
  // exception would end the process.
  bool Prepare(std::int64_t* clan) {
    try {
      return Join(clan);
    } catch (const std::exception&) {
      return false;
    }
  }

  // Every twentieth index, starting at 0, creates a clan and writes its id to `*clan`; the others
  // read that id, so the leader must have finished first. Player 40 creates "Load Clan 2" and
  // players 41 to 59 join it.
  bool Join(std::int64_t* clan) {
    if (!client_.connected()) return false;
    device_ = "load-" + std::to_string(index_);
    if (client_.Login(device_, "", "P" + std::to_string(index_), std::chrono::seconds(60)).accountID <= 0) return false;
    if (index_ % kClanSize == 0) {
      kx::realtime::ClanForm f;
      f.name = "Load Clan " + std::to_string(index_ / kClanSize);
      f.patternColor = "000000";
      f.backgroundColor = "FFFFFF";
      if (client_.Result(Requests::CreateClan(f), RequestsID::CREATECLAN) != 1) return false;
      *clan = client_.Sync(device_).clanID;
    } else if (client_.Result(Requests::JoinClan(*clan), RequestsID::JOINCLAN) != 1) {
      return false;
    }
    clan_ = *clan;
    // Moves past messages already in the chat without going through Take, so they count neither as
    // seen nor as duplicates.
    for (const auto& m : Poll()) newest_ = std::max(newest_, m.id);
    return true;
  }

  void Run(Clock::time_point until) {
    std::minstd_rand rng(static_cast<unsigned>(index_));
    // A random first offset spreads the players out instead of having them all send at once; the
    // index as seed keeps the offsets the same from run to run.
    auto nextSend = Clock::now() + std::chrono::milliseconds(rng() % static_cast<unsigned>(sendEvery_.count()));
    auto nextSync = Clock::now() + std::chrono::milliseconds(rng() % 10000);
    while (Clock::now() < until) {
      const auto now = Clock::now();
      if (now >= nextSend) {
        // Steps from the due time, not from now, so a late pass does not lower the average rate.
        // At most one message goes out per pass, so periods shorter than a pass (100 ms of sleep
        // plus the requests) are not reached.
        nextSend += sendEvery_;
        Timed([&] {
          const std::string text = "m " + std::to_string(index_) + " " + std::to_string(sent_) + " " +
                                   std::to_string(static_cast<long long>(Micros(Clock::now(), shared_.epoch)));
          return client_.Result(Requests::SendChat(text, Data::ChatType::clan, clan_), RequestsID::SENDCHAT) == 1;
        });
        // Counts attempts: a send that failed is still expected by the other members.
        ++sent_;
      }
      if (now >= nextSync) {
        nextSync += std::chrono::seconds(10);
        Timed([&] { return client_.Sync(device_).clanID == clan_; });
      }
      // True regardless, because Poll has already counted a missing answer itself.
      Timed([&] {
        Take(Poll());
        return true;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  /// After the clock: polls until every message sent to the clan has been seen (at most 5 s).
  void Drain(long expected) {
    const auto until = Clock::now() + std::chrono::seconds(5);
    // Take leaves out the player's own messages, so `sent_` stands in for them. If 20 members sent
    // 10 each, 200 are expected and the wait ends at 190 seen.
    while (seen_ + sent_ < expected && Clock::now() < until) {
      Take(Poll());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  long seen() const { return seen_; }
  long sent() const { return sent_; }
  std::int64_t clan() const { return clan_; }
  std::vector<double> deliveries, requests;

 private:
  std::vector<Data::CharMessage> Poll() {
    client_.Send(Requests::GetChats(Data::ChatType::clan, newest_));
    auto answer = client_.Await(RequestsID::GETCHATS);
    if (!answer) {
      // With nothing returned, `newest_` stays put and the next poll asks from the same id again.
      ++shared_.errors;
      return {};
    }
    return Requests::ReadChatsAnswer(*answer);
  }
  void Take(const std::vector<Data::CharMessage>& messages) {
    const double now = Micros(Clock::now(), shared_.epoch);
    for (const auto& m : messages) {
      // Relies on ids rising within an answer and from one answer to the next; an id at or below
      // the highest so far counts as a repeat.
      if (m.id <= newest_) ++shared_.duplicates;
      newest_ = std::max(newest_, m.id);
      int from = -1;
      long long stamp = 0;
      // The sender's running number is skipped by `%*d` and not counted, hence 2 fields. "m 3 17
      // 5250000" read at 5262000 gives 12 ms from player 3.
      if (std::sscanf(m.message.c_str(), "m %d %*d %lld", &from, &stamp) != 2 || from == index_) continue;
      ++seen_;
      deliveries.push_back((now - static_cast<double>(stamp)) / 1000.0);
    }
  }
  template <class F>
  void Timed(F&& f) {
    // Failed requests leave a time too, so slow failures show in the p99.
    const auto start = Clock::now();
    try {
      if (!f()) ++shared_.errors;
    } catch (const std::exception&) {
      ++shared_.errors;
    }
    requests.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }

  BareClient client_;
  int index_;
  Shared& shared_;
  std::string device_;
  std::int64_t clan_ = 0, newest_ = 0;
  long sent_ = 0, seen_ = 0;
  std::chrono::milliseconds sendEvery_;
};

// Takes a copy because nth_element reorders it. The rank is rounded down, without interpolation:
// 200 values at 0.99 give index 197.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// The run and the server it starts share `cores` CPUs of those this process may use.
void UseCores(int cores) {
  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) != 0) return;
  cpu_set_t some;
  CPU_ZERO(&some);
  int left = cores;
  // Takes the lowest-numbered allowed CPUs: with 2 to 9 allowed and 4 wanted, 2 to 5. If fewer are
  // allowed, all of them are used.
  for (int cpu = 0; cpu < CPU_SETSIZE && left > 0; ++cpu) {
    if (!CPU_ISSET(cpu, &all)) continue;
    CPU_SET(cpu, &some);
    --left;
  }
  sched_setaffinity(0, sizeof some, &some);
}

void BM_RealtimeServerLoad(benchmark::State& state) {
  const int seconds = Setting("KX_LOAD_SECONDS", 10);
  const int count = Setting("KX_LOAD_CLIENTS", 200);
  const int sendMs = Setting("KX_LOAD_SEND_MS", 1000);
  // Must come before the server and the threads start, since they inherit the CPU mask.
  UseCores(Setting("KX_LOAD_CORES", 4));
  const auto folder = std::filesystem::temp_directory_path() / ("kx_realtime_load_" + std::to_string(::getpid()));
  for (auto _ : state) {
    // Repetitions share the process id and so the folder; without this, the same device names
    // would meet the previous run's database.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    RealtimeServerProcess server(folder / "load.db");
    if (server.port() == 0) {
      state.SkipWithError("kxrealtime did not start");
      break;
    }
    Shared shared;
    // Declared after the server and `shared`, so the players go first and their reference to
    // `shared` stays valid.
    std::vector<std::unique_ptr<Player>> players;
    const auto loginStart = Clock::now();
    bool ready = true;
    {
      // Leaders first (one clan each), then everyone else at once.
      std::vector<std::int64_t> clans((count + kClanSize - 1) / kClanSize);
      for (int i = 0; i < count; ++i) players.push_back(std::make_unique<Player>(server.port(), i, shared, sendMs));
      // Prepare stands left of `&&` so that each leader is tried even after one has failed.
      for (int i = 0; i < count; i += kClanSize) ready = players[i]->Prepare(&clans[i / kClanSize]) && ready;
      std::vector<std::thread> joins;
      std::atomic<bool> ok{ready};
      for (int i = 0; i < count; ++i)
        if (i % kClanSize)
          joins.emplace_back([&, i] {
            if (!players[i]->Prepare(&clans[i / kClanSize])) ok = false;
          });
      for (auto& t : joins) t.join();
      ready = ok;
    }
    const double loginSeconds = std::chrono::duration<double>(Clock::now() - loginStart).count();
    if (!ready) {
      state.SkipWithError("a player could not log in or join its clan");
      break;
    }
    const auto start = Clock::now();
    const auto until = start + std::chrono::seconds(seconds);
    {
      std::vector<std::thread> threads;
      for (auto& p : players) threads.emplace_back([&p, until] { p->Run(until); });
      for (auto& t : threads) t.join();
    }
    // Taken after the joins, so it includes the last pass that ran over the deadline.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::map<std::int64_t, long> sentToClan;
    long sent = 0;
    // Totals are complete only now that all senders have stopped; Drain needs the final figure.
    for (auto& p : players) sentToClan[p->clan()] += p->sent(), sent += p->sent();
    {
      std::vector<std::thread> threads;
      for (auto& p : players) threads.emplace_back([&p, &sentToClan] { p->Drain(sentToClan[p->clan()]); });
      for (auto& t : threads) t.join();
    }
    long expected = 0, seen = 0;
    std::vector<double> deliveries, requests;
    for (auto& p : players) {
      // Each member should see the clan's total minus its own: 20 members sending 10 each make 190
      // per player.
      expected += sentToClan[p->clan()] - p->sent();
      seen += p->seen();
      deliveries.insert(deliveries.end(), p->deliveries.begin(), p->deliveries.end());
      requests.insert(requests.end(), p->requests.begin(), p->requests.end());
    }
    state.counters["clients"] = count;
    state.counters["login_s"] = loginSeconds;
    state.counters["msgs_per_s"] = static_cast<double>(sent) / elapsed;
    // `seen` includes messages picked up while draining, though `elapsed` ends before that.
    state.counters["deliveries_per_s"] = static_cast<double>(seen) / elapsed;
    state.counters["delivery_p50_ms"] = Percentile(deliveries, 0.50);
    state.counters["delivery_p99_ms"] = Percentile(deliveries, 0.99);
    state.counters["request_p99_ms"] = Percentile(requests, 0.99);
    state.counters["lost"] = static_cast<double>(expected - seen);
    state.counters["duplicates"] = static_cast<double>(shared.duplicates);
    state.counters["errors"] = static_cast<double>(shared.errors);
    if (expected != seen || shared.duplicates > 0 || shared.errors > 0)
      state.SkipWithError("messages lost or shown twice, or requests failed");
  }
  std::filesystem::remove_all(folder);
}
// One iteration is a whole run, server start, logins and drain included, so the rates are in the
// counters rather than the reported time. Real time is used because the work happens in other
// threads and another process.
BENCHMARK(BM_RealtimeServerLoad)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
