#pragma once
// How the client library reaches the backend service: in the same process (the default, the
// service's database in the player's data folder) or over HTTP to `kxbackend`. Both carry the
// same JSON records (game/backend/service/backend_api.h). Calls run on the client's worker
// thread, never on the main thread.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/backend/service/backend_error.h"

namespace kx::backend {

class BackendTransport {
 public:
  virtual ~BackendTransport() = default;
  /// Runs `operation` with `request`, as the holder of `ticket` (empty: not logged in).
  virtual Reply Call(std::string_view operation, const nlohmann::json& request, const std::string& ticket) = 0;
  /// Plain GET of a download address the service returned.
  virtual WebReply WebGet(const std::string& url) = 0;
  /// Plain PUT of `body` to an upload address the service returned.
  virtual WebReply WebPut(const std::string& url, const std::string& body) = 0;
};

/// Where the client finds the service.
struct ConnectionSettings {
  /// Empty: the service runs in this process on `databaseFile`. Else the server's address,
  /// "http://HOST:PORT".
  std::string serverAddress;
  /// The in-process service's database (usually the data folder's "backend.sqlite").
  std::filesystem::path databaseFile;
  /// In-process only: the platform sign-in key file the service verifies auth codes with
  /// (empty: "platform_signin.key" next to the database).
  std::filesystem::path platformKeyFile;
  /// Seconds an HTTP request may take before it fails with ConnectionError.
  double timeoutSeconds = 10;
  /// In-process only: title data written when the key is absent (e.g. "version").
  std::map<std::string, std::string> defaultTitleData;
};

/// The transport `settings` names; null with `error` when the in-process database cannot be
/// opened.
std::unique_ptr<BackendTransport> MakeTransport(const ConnectionSettings& settings, std::string* error = nullptr);
/// HTTP/JSON to a `kxbackend` at `serverAddress` ("http://HOST:PORT").
std::unique_ptr<BackendTransport> MakeHttpTransport(const std::string& serverAddress, double timeoutSeconds = 10);

}  // namespace kx::backend
