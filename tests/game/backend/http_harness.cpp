// The loopback fixtures: real kxbackend processes on 127.0.0.1, the database opened by the
// test for the admin steps (as the admin commands do). With two servers on one PostgreSQL
// database, each client's calls alternate between them, and so do its file addresses: a
// ticket or an upload address one server made is used on the other.
#include <atomic>

#include "harness.h"
#include "server_process.h"

namespace kx::backend::test {

namespace {

/// Alternates calls between servers; a file address of one server goes to the next one.
class AlternatingTransport final : public BackendTransport {
 public:
  explicit AlternatingTransport(std::vector<std::string> urls) : urls_(std::move(urls)) {
    for (const auto& u : urls_) transports_.push_back(MakeHttpTransport(u, 20));
  }
  Reply Call(std::string_view operation, const nlohmann::json& request, const std::string& ticket) override {
    return transports_[next_++ % transports_.size()]->Call(operation, request, ticket);
  }
  WebReply WebGet(const std::string& url) override { return Web(url, nullptr); }
  WebReply WebPut(const std::string& url, const std::string& body) override { return Web(url, &body); }

 private:
  WebReply Web(const std::string& url, const std::string* body) {
    std::size_t pick = next_++ % transports_.size();
    std::string moved = url;
    for (const auto& u : urls_)
      if (url.rfind(u + "/", 0) == 0) moved = urls_[pick] + url.substr(u.size());
    auto& t = *transports_[pick];
    return body ? t.WebPut(moved, *body) : t.WebGet(moved);
  }

  std::vector<std::string> urls_;
  std::vector<std::unique_ptr<BackendTransport>> transports_;
  std::size_t next_ = 0;
};

class HttpHarness final : public Harness {
 public:
  /// `servers` kxbackend processes on `db` (empty: an SQLite file of its own), started at once.
  HttpHarness(const std::string& db, int servers) {
    std::string error;
    auto keyFile = folder_.path() / "platform.key";
    auto key = LoadOrCreatePlatformKey(keyFile, &error);
    if (!key) ADD_FAILURE() << error;
    if (key) key_ = *key;
    std::string location = db.empty() ? (folder_.path() / "backend.sqlite").string() : db;
    std::vector<std::string> args = {"--db",
                                     location,
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--platform-key",
                                     keyFile.string(),
                                     "--password-cost",
                                     "minimum",
                                     "--address-lifetime",
                                     std::to_string(kAddressLifetime),
                                     "--max-file-bytes",
                                     std::to_string(kMaxFileBytes),
                                     "--threads",
                                     "16"};
    // Started together: on a fresh database both migrate it at once.
    servers_.resize(static_cast<std::size_t>(servers));
    std::vector<std::thread> starting;
    for (auto& s : servers_) starting.emplace_back([&s, &args] { s = std::make_unique<ServerProcess>(args); });
    for (auto& t : starting) t.join();
    for (auto& s : servers_) {
      if (s->url().empty()) ADD_FAILURE() << "kxbackend did not start";
      urls_.push_back(s->url());
    }
    admin_ = BackendService::Open(TestSettings(location), &error);
    if (!admin_) ADD_FAILURE() << error;
  }
  std::unique_ptr<BackendClient> NewClient() override {
    if (urls_.size() == 1) return std::make_unique<BackendClient>(MakeHttpTransport(urls_[0], 20));
    return std::make_unique<BackendClient>(std::make_unique<AlternatingTransport>(urls_));
  }
  BackendService& Admin() override { return *admin_; }
  void Advance(double seconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
  }
  const PlatformKey& Key() const override { return key_; }
  std::int64_t NowMs() const override { return admin_->NowMs(); }

 private:
  TempFolder folder_;
  PlatformKey key_{};
  std::vector<std::unique_ptr<ServerProcess>> servers_;
  std::vector<std::string> urls_;
  std::unique_ptr<BackendService> admin_;
};

}  // namespace

std::unique_ptr<Harness> MakeHttpHarness(const std::string& db, int servers) {
  return std::make_unique<HttpHarness>(db, servers);
}

}  // namespace kx::backend::test
