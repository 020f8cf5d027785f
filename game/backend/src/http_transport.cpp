// HTTP/JSON to a `kxbackend`: POST /api/<operation> with the ticket in "X-Session-Ticket";
// answers {"data": ...} or {"error": {...}}. File addresses are plain GET and PUT.
#include <httplib.h>

#include <cmath>

#include "game/backend/backend_transport.h"

namespace kx::backend {

namespace {

/// "http://HOST:PORT/rest" split into the origin and the path ("/" when none).
bool SplitUrl(const std::string& url, std::string* origin, std::string* path) {
  const std::string scheme = "http://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  // The search starts behind the scheme, so its own slashes are not taken for the path. Without a
  // later slash the whole text is the origin.
  auto slash = url.find('/', scheme.size());
  *origin = url.substr(0, slash);
  *path = slash == std::string::npos ? "/" : url.substr(slash);
  // An origin no longer than the scheme has no host, so the split fails.
  return origin->size() > scheme.size();
}

Error ConnectionFailure(httplib::Error e) {
  return MakeError(ErrorCode::ConnectionError, "Could not reach the backend server.", {{"transport", httplib::to_string(e)}});
}

/// The error of a non-success answer: the body's error record, else one made from the status.
Error ErrorOf(const httplib::Result& res) {
  // Parsed without exceptions: an unreadable body gives a discarded value, fails is_object and
  // ends in the status message below.
  auto j = nlohmann::json::parse(res->body, nullptr, false);
  if (j.is_object() && j.contains("error") && j["error"].is_object()) {
    // A record with fields of the wrong type can throw here; the empty catch lets that case fall
    // through to the status message too.
    try {
      return j["error"].get<Error>();
    } catch (const nlohmann::json::exception&) {
    }
  }
  return MakeError(ErrorCode::ConnectionError, "The backend server answered HTTP " + std::to_string(res->status) + ".");
}

// Call talks to the one fixed address, while WebGet and WebPut take the origin from their URL. All
// three get their connection from ClientFor and report failures in the reply they return.
class HttpTransport final : public BackendTransport {
 public:
  HttpTransport(std::string address, double timeoutSeconds) : address_(std::move(address)) {
    // Rounded to whole milliseconds, so 2.5 seconds becomes 2500.
    auto ms = std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(timeoutSeconds * 1000)));
    timeout_ = ms;
  }

  Reply Call(std::string_view operation, const nlohmann::json& request, const std::string& ticket) override {
    httplib::Client& cli = ClientFor(address_);
    httplib::Headers headers;
    if (!ticket.empty()) headers.emplace("X-Session-Ticket", ticket);
    std::string path = "/api/" + std::string(operation);
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
    // default handler would throw.
    auto res = cli.Post(path.c_str(), headers, request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                        "application/json");
    // A false result means no HTTP answer came, so res must not be dereferenced before this test.
    if (!res) return Failure(ConnectionFailure(res.error()));
    // Only 200 is success; another 2xx status counts as a failure too.
    if (res->status != 200) return Failure(ErrorOf(res));
    auto j = nlohmann::json::parse(res->body, nullptr, false);
    // A data field holding null is still a success, as only its presence is tested.
    if (!j.is_object() || !j.contains("data"))
      return Failure(MakeError(ErrorCode::ConnectionError, "The backend server's answer is not readable."));
    return Success(std::move(j["data"]));
  }

  WebReply WebGet(const std::string& url) override {
    std::string origin, path;
    if (!SplitUrl(url, &origin, &path)) return BadAddress();
    auto res = ClientFor(origin).Get(path.c_str());
    if (!res) return WebReply{false, {}, ConnectionFailure(res.error())};
    if (res->status != 200) return WebReply{false, {}, ErrorOf(res)};
    return WebReply{true, std::move(res->body), {}};
  }

  WebReply WebPut(const std::string& url, const std::string& body) override {
    std::string origin, path;
    if (!SplitUrl(url, &origin, &path)) return BadAddress();
    auto res = ClientFor(origin).Put(path.c_str(), body, "application/octet-stream");
    if (!res) return WebReply{false, {}, ConnectionFailure(res.error())};
    if (res->status != 200) return WebReply{false, {}, ErrorOf(res)};
    return WebReply{true, {}, {}};
  }

 private:
  static WebReply BadAddress() {
    return WebReply{false, {}, MakeError(ErrorCode::InvalidRequest, "Only http:// addresses can be fetched.")};
  }

  // One kept-alive connection per origin; only the client's worker thread gets here.
  httplib::Client& ClientFor(const std::string& origin) {
    auto it = clients_.find(origin);
    if (it == clients_.end()) {
      auto cli = std::make_unique<httplib::Client>(origin);
      cli->set_connection_timeout(timeout_);
      cli->set_read_timeout(timeout_);
      cli->set_write_timeout(timeout_);
      cli->set_keep_alive(true);
      cli->set_tcp_nodelay(true);  // a request's header and body go out at once
      // The cache is emptied once it holds nine clients, so a tenth origin starts it afresh.
      // Clearing destroys the clients, so a reference from an earlier ClientFor call must not be
      // kept; doing it before the emplace keeps the new client alive.
      if (clients_.size() > 8) clients_.clear();
      it = clients_.emplace(origin, std::move(cli)).first;
    }
    return *it->second;
  }

  std::string address_;
  std::chrono::milliseconds timeout_{10000};
  std::map<std::string, std::unique_ptr<httplib::Client>> clients_;
};

}  // namespace

std::unique_ptr<BackendTransport> MakeHttpTransport(const std::string& serverAddress, double timeoutSeconds) {
  // Slashes at the end are cut because the path built in Call begins with one.
  std::string address = serverAddress;
  while (!address.empty() && address.back() == '/') address.pop_back();
  return std::make_unique<HttpTransport>(std::move(address), timeoutSeconds);
}

}  // namespace kx::backend
