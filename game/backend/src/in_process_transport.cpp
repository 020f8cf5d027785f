/*
 * Gives the game one transport interface to the backend, served either over HTTP or by a service
 * object in the same process. MakeTransport picks HTTP when a server address is set; otherwise it
 * loads the platform key, opens the service on the database file and wraps it. In process, web
 * requests first turn their URL into a token, which the service then uses for the transfer.
 */
#include "game/backend/in_process_transport.h"

namespace kx::backend {

namespace {

class InProcessTransport final : public BackendTransport {
 public:
  explicit InProcessTransport(std::shared_ptr<BackendService> service) : service_(std::move(service)) {}

  Reply Call(std::string_view operation, const nlohmann::json& request, const std::string& ticket) override {
    return service_->Handle(operation, request, ticket);
  }
  WebReply WebGet(const std::string& url) override {
    std::string token = service_->TokenOfAddress(url);
    if (token.empty()) return NotOurs();
    return service_->Download(token);
  }
  WebReply WebPut(const std::string& url, const std::string& body) override {
    std::string token = service_->TokenOfAddress(url);
    if (token.empty()) return NotOurs();
    return service_->Upload(token, body);
  }

 private:
  static WebReply NotOurs() {
    return WebReply{false, {}, MakeError(ErrorCode::AddressExpired, "That is not an address of the backend.")};
  }
  std::shared_ptr<BackendService> service_;
};

}  // namespace

std::unique_ptr<BackendTransport> MakeInProcessTransport(std::shared_ptr<BackendService> service) {
  return std::make_unique<InProcessTransport>(std::move(service));
}

std::unique_ptr<BackendTransport> MakeTransport(const ConnectionSettings& settings, std::string* error) {
  // A server address wins over the local settings: no key or service is opened here, and `error`
  // stays untouched.
  if (!settings.serverAddress.empty()) return MakeHttpTransport(settings.serverAddress, settings.timeoutSeconds);
  ServiceSettings s;
  s.databaseFile = settings.databaseFile;
  s.defaultTitleData = settings.defaultTitleData;
  // With no key file set, the key sits beside the database: "data/game.db" gives
  // "data/platform_signin.key".
  auto keyFile = settings.platformKeyFile.empty() ? settings.databaseFile.parent_path() / "platform_signin.key"
                                                  : settings.platformKeyFile;
  std::string why;
  s.platformKey = LoadOrCreatePlatformKey(keyFile, &why);
  if (!s.platformKey) {
    if (error) *error = why;
    return nullptr;
  }
  std::shared_ptr<BackendService> service = BackendService::Open(std::move(s), &why);
  if (!service) {
    if (error) *error = why;
    return nullptr;
  }
  return MakeInProcessTransport(std::move(service));
}

}  // namespace kx::backend
