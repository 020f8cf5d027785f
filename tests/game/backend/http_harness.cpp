// The loopback fixture: a real kxbackend process on 127.0.0.1, its database opened by the test
// for the admin steps (as the admin commands do).
#include "harness.h"
#include "server_process.h"

namespace kx::backend::test {

namespace {

class HttpHarness final : public Harness {
 public:
  HttpHarness() {
    std::string error;
    auto keyFile = folder_.path() / "platform.key";
    auto key = LoadOrCreatePlatformKey(keyFile, &error);
    if (!key) ADD_FAILURE() << error;
    if (key) key_ = *key;
    auto db = folder_.path() / "backend.sqlite";
    server_ = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--db", db.string(), "--listen", "127.0.0.1:0", "--platform-key", keyFile.string(), "--password-cost", "minimum",
        "--address-lifetime", std::to_string(kAddressLifetime), "--max-file-bytes", std::to_string(kMaxFileBytes),
        "--threads", "16"});
    if (server_->url().empty()) ADD_FAILURE() << "kxbackend did not start";
    admin_ = BackendService::Open(TestSettings(db), &error);
    if (!admin_) ADD_FAILURE() << error;
  }
  std::unique_ptr<BackendClient> NewClient() override {
    return std::make_unique<BackendClient>(MakeHttpTransport(server_->url(), 20));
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
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<BackendService> admin_;
};

}  // namespace

std::unique_ptr<Harness> MakeHttpHarness() { return std::make_unique<HttpHarness>(); }

}  // namespace kx::backend::test
