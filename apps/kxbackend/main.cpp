// kxbackend: the game backend service as an HTTP/JSON server, and the dashboard's small admin
// commands on its database.
//   kxbackend --db FILE|URL --listen ADDR:PORT [options]  serve (port 0: the system picks one)
//   kxbackend admin --db FILE COMMAND ...                 see --help
#include <httplib.h>

#include <sys/socket.h>
#include <netinet/in.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "apps/kxbackend/routes.h"
#include "engine/core/log.h"
#include "game/backend/service/backend_service.h"

namespace {

using kx::backend::BackendService;
using kx::backend::ServiceSettings;

const char* kHelp = R"(kxbackend: the game backend service over HTTP/JSON.

  kxbackend --db FILE|URL --listen ADDR:PORT [options]
      --db FILE               the SQLite database (made when missing)
      --db postgresql://...   a PostgreSQL database (libpq URL) that several servers may share
      --platform-key FILE     platform sign-in key shared with the local platform
                              (default: platform_signin.key next to FILE; none with a URL)
      --public-url URL        prefix of file addresses (default: http://ADDR:PORT)
      --threads N             request threads, one per open connection (default 16)
      --address-lifetime S    seconds an upload or download address lives (default 900)
      --max-file-bytes N      largest file the store takes (default 1048576)
      --password-cost C       interactive (default), moderate or minimum (tests only)
      --title-data KEY=VALUE  title data written when the key is absent (repeatable)
  Prints "listening on http://HOST:PORT" once it serves; stops on SIGINT or SIGTERM.

  Admin commands take the same FILE or URL.
  kxbackend admin --db FILE confirm-email ADDRESS       confirm a pending contact e-mail
  kxbackend admin --db FILE set-title-data KEY VALUE    set a title-data key
  kxbackend admin --db FILE set-user-data PLAYER KEY VALUE
  kxbackend admin --db FILE list-accounts               one account per line
  kxbackend admin --db FILE outbox                      the messages the service sent
)";

// Points at main's local server while it listens and is null otherwise, so a signal outside that
// time does nothing.
httplib::Server* gServer = nullptr;

// A signal handler gets no context argument, so it reaches the server through gServer. Stopping
// makes listen_after_bind return, and main then ends the normal way with its destructors run.
void Stop(int) {
  if (gServer) gServer->stop();
}

// The HTTP library listens with a backlog of 5, which drops connections when many clients
// connect at once; listening again on the same socket widens it.
void WidenBacklog(int port) {
  // The socket is found by its properties, not by a handle. The scan starts at 3 because 0 to 2
  // are the standard streams.
  for (int fd = 3; fd < 1024; ++fd) {
    int accepting = 0;
    socklen_t len = sizeof accepting;
    // getsockopt fails for closed descriptors and for files that are not sockets, and
    // SO_ACCEPTCONN is zero for a socket that does not listen, so all of these are skipped. The
    // server must therefore be bound and listening before this runs.
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &len) != 0 || !accepting) continue;
    sockaddr_storage addr{};
    socklen_t alen = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) continue;
    // Ports are kept in network byte order, and in a different structure for each address family.
    // ntohs makes the value comparable with `port`.
    int bound = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                           : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    // On a socket that already listens this changes just the queue length. The result is ignored:
    // if the call fails, the old backlog stays and the server still works.
    if (bound == port) ::listen(fd, SOMAXCONN);
  }
}

// Exit code 2 marks a wrong command line, while failures at run time give 1. The code is returned
// so that callers can write `return Usage(...)`.
int Usage(const std::string& why) {
  std::cerr << "kxbackend: " << why << "\n(kxbackend --help lists the options)\n";
  return 2;
}

// The whole text must be one number of zero or more: "12x" stops at the x and is refused, as are
// "" and "-1". Whatever strtod reads is accepted, so "1e3" is 1000 and fractions pass. `*out` is
// written even when the result is false; ranges are the caller's task.
bool ParseNumber(const std::string& text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && *out >= 0;
}

/// `--db` is an SQLite file or a PostgreSQL URL.
void SetDatabase(ServiceSettings& s, const std::string& db) {
  // Just one of the two fields is set. main later tests databaseUrl to decide how the platform key
  // is found.
  if (kx::backend::IsPostgresUrl(db)) s.databaseUrl = db;
  else s.databaseFile = db;
}

// Returns null on failure with the reason already printed, so callers only have to return 1. The
// settings are moved into the service; anything still needed from them must be read before the
// call.
std::unique_ptr<BackendService> OpenService(ServiceSettings s) {
  std::string error;
  auto service = BackendService::Open(std::move(s), &error);
  if (!service) std::cerr << "kxbackend: cannot open the database: " << error << "\n";
  return service;
}

// Runs one command straight on the database through the same service class as the server, without
// a socket. Returns 0 when done, 1 when the database or the command fails and 2 for a wrong
// command line.
int Admin(const std::string& db, const std::vector<std::string>& args) {
  if (db.empty() || args.empty()) return Usage("admin needs --db FILE and a command");
  ServiceSettings s;
  SetDatabase(s, db);
  auto service = OpenService(std::move(s));
  if (!service) return 1;
  const std::string& cmd = args[0];
  std::string error;
  // args[0] is the command itself, so n operands mean n + 1 entries: set-user-data with its three
  // needs a size of 4. A known command with a wrong count matches no branch and ends in the last
  // else, which is why that message names both causes.
  auto need = [&](std::size_t n) { return args.size() == n + 1; };
  if (cmd == "confirm-email" && need(1)) {
    // The comma operator prints the message first and then makes 1 the returned value. The
    // commands below report failure the same way.
    if (!service->ConfirmContactEmail(args[1], &error)) return std::cerr << "kxbackend: " << error << "\n", 1;
    std::cout << "confirmed " << args[1] << "\n";
  } else if (cmd == "set-title-data" && need(2)) {
    if (!service->SetTitleData(args[1], args[2], &error)) return std::cerr << "kxbackend: " << error << "\n", 1;
  } else if (cmd == "set-user-data" && need(3)) {
    if (!service->SetUserData(args[1], args[2], args[3], &error)) return std::cerr << "kxbackend: " << error << "\n", 1;
  } else if (cmd == "list-accounts" && need(0)) {
    // The fields are separated by tabs, one record per line, so that other tools can split the
    // output.
    for (const auto& a : service->ListAccounts())
      std::cout << a.playerId << "\t" << a.entityId << "\t" << a.username << "\t" << a.email << "\t" << a.displayName
                << "\t" << a.contactEmail << "\t" << a.contactStatus << "\n";
  } else if (cmd == "outbox" && need(0)) {
    for (const auto& m : service->Outbox())
      std::cout << m.id << "\t" << m.kind << "\t" << m.address << "\t" << m.playerId << "\t"
                << (m.done ? "done" : "open") << "\n";
  } else {
    return Usage("unknown admin command or wrong number of arguments: " + cmd);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string db, listen, keyFile, publicUrl;
  int threads = 16;
  ServiceSettings settings;
  bool admin = false;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the word after the option and moves `i` onto it, so the loop does not read it again as
    // an option. It fails only when no word is left; a following word that starts with dashes is
    // taken as the value.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    double n = 0;
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (a == "admin" && i == 0) {
      // The mode is chosen by the first word alone. Anywhere later "admin" is an ordinary operand,
      // or an unknown option when serving.
      admin = true;
    } else if (a == "--db") {
      if (!value(&db)) return Usage("--db needs a FILE");
    } else if (a == "--listen") {
      if (!value(&listen)) return Usage("--listen needs ADDR:PORT");
    } else if (a == "--platform-key") {
      if (!value(&keyFile)) return Usage("--platform-key needs a FILE");
    } else if (a == "--public-url") {
      if (!value(&publicUrl)) return Usage("--public-url needs a URL");
    } else if (a == "--threads") {
      // The range is checked on the double, before the cast to int, and the cast cuts fractions:
      // "2.5" gives 2 threads.
      if (!value(&v) || !ParseNumber(v, &n) || n < 1 || n > 1024) return Usage("--threads needs 1 to 1024");
      threads = static_cast<int>(n);
    } else if (a == "--address-lifetime") {
      if (!value(&v) || !ParseNumber(v, &n) || n <= 0) return Usage("--address-lifetime needs seconds > 0");
      settings.addressLifetimeSeconds = n;
    } else if (a == "--max-file-bytes") {
      // The upper limit is 67108864 bytes, which also keeps the request limit computed from it
      // further down far from overflow.
      if (!value(&v) || !ParseNumber(v, &n) || n < 1 || n > 64.0 * 1024 * 1024)
        return Usage("--max-file-bytes needs 1 to 64 MiB");
      settings.maxFileBytes = static_cast<std::int64_t>(n);
    } else if (a == "--password-cost") {
      if (!value(&v)) return Usage("--password-cost needs a value");
      if (v == "interactive") settings.passwordCost = kx::backend::PasswordCost::Interactive;
      else if (v == "moderate") settings.passwordCost = kx::backend::PasswordCost::Moderate;
      else if (v == "minimum") settings.passwordCost = kx::backend::PasswordCost::Minimum;
      else return Usage("--password-cost is interactive, moderate or minimum");
    } else if (a == "--title-data") {
      if (!value(&v) || v.find('=') == std::string::npos) return Usage("--title-data needs KEY=VALUE");
      // The first '=' splits the text, so "motd=a=b" gives the key "motd" and the value "a=b". A
      // repeated key keeps its last value.
      settings.defaultTitleData[v.substr(0, v.find('='))] = v.substr(v.find('=') + 1);
    } else if (admin) {
      // Words that match no option are collected in order: first the command, then its operands.
      // Options are still recognised between them, so --db may stand before or after the command.
      rest.push_back(a);
    } else {
      return Usage("unknown option " + a);
    }
  }
  // Admin commands leave before the --listen check, because they open no port.
  if (admin) return Admin(db, rest);
  if (db.empty() || listen.empty()) return Usage("--db FILE and --listen ADDR:PORT are needed");
  // The last colon separates the port, so a host may contain colons itself: "::1:8080" gives the
  // host "::1" and port 8080.
  auto colon = listen.rfind(':');
  double portNumber = 0;
  // An empty port text is refused by ParseNumber. Port 0 passes on purpose and is replaced by the
  // real port after binding.
  if (colon == std::string::npos || !ParseNumber(listen.substr(colon + 1), &portNumber) || portNumber > 65535)
    return Usage("--listen needs ADDR:PORT");
  std::string host = listen.substr(0, colon);
  int port = static_cast<int>(portNumber);

  SetDatabase(settings, db);
  std::string error;
  // Servers sharing a PostgreSQL database must share one key too: there it is given, never made.
  if (!settings.databaseUrl.empty() && keyFile.empty()) {
    // This is a notice, not an error: the server goes on with no platform key set.
    std::cerr << "kxbackend: platform logins are off: give --platform-key FILE with a PostgreSQL database\n";
  } else {
    // The default lies in the database's folder: "data/game.sqlite" gives
    // "data/platform_signin.key", and a bare file name gives the working folder. A URL gets here
    // only together with a key file, so parent_path is never applied to one.
    std::filesystem::path key = keyFile.empty() ? std::filesystem::path(db).parent_path() / "platform_signin.key"
                                                : std::filesystem::path(keyFile);
    // A key that can be neither read nor made is logged and the server still starts, without
    // platform logins.
    settings.platformKey = kx::backend::LoadOrCreatePlatformKey(key, &error);
    if (!settings.platformKey) std::cerr << "kxbackend: platform logins are off: " << error << "\n";
  }

  httplib::Server server;
  server.set_tcp_nodelay(true);  // before the socket is made: answers go out without waiting for acks
  // The library calls this factory when it starts to listen and owns the pool it gets. The thread
  // count is captured by value.
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  if (port == 0) {
    // Binding comes before the service is opened, because the file addresses in its settings need
    // the final port.
    port = server.bind_to_any_port(host);
  } else if (!server.bind_to_port(host, port)) {
    // Both ways of binding now report failure as a port that is not positive, so one test covers
    // them.
    port = -1;
  }
  if (port <= 0) return std::cerr << "kxbackend: cannot listen on " << listen << "\n", 1;
  WidenBacklog(port);
  // "/files/" is the prefix that Route serves. It is joined on directly, so a --public-url is
  // given without a slash at its end.
  settings.fileAddressBase = (publicUrl.empty() ? "http://" + host + ":" + std::to_string(port) : publicUrl) + "/files/";
  // Read before the settings are moved away. The 64 KiB on top leave room beyond the largest file:
  // a limit of 1048576 gives 1114112.
  std::int64_t maxBody = settings.maxFileBytes + 64 * 1024;
  // Shared because the request handlers below hold their own copies, which keep the service alive
  // as long as the server can call them.
  std::shared_ptr<BackendService> service = OpenService(std::move(settings));
  if (!service) return 1;

  server.set_payload_max_length(static_cast<std::size_t>(maxBody));
  // A thread serves one connection at a time: idle kept-alive connections give theirs back soon.
  server.set_keep_alive_timeout(2);
  // A client that stops sending in the middle of a request gives its thread back after ten
  // seconds.
  server.set_read_timeout(10);
  // One handler serves all three registrations, since Route itself decides by method and path. A
  // missing ticket header arrives as an empty string.
  auto handle = [service](const httplib::Request& req, httplib::Response& res) {
    auto answer = kx::backend::Route(*service, req.method, req.path, req.get_header_value("X-Session-Ticket"), req.body);
    res.status = answer.status;
    res.set_content(answer.body, answer.contentType.c_str());
  };
  server.Post(R"(/api/.*)", handle);
  server.Get(R"(/files/.*)", handle);
  server.Put(R"(/files/.*)", handle);
  server.set_error_handler([service](const httplib::Request& req, httplib::Response& res) {
    // The library calls this for error statuses set by the handler too. Those already carry
    // Route's error record, which must not be replaced; what goes on from here are errors the
    // library raised itself, such as a path no pattern matches.
    if (!res.body.empty()) return;
    auto answer = kx::backend::Route(*service, req.method, req.path, "", "");
    if (res.status == 413)
      answer = {413, "application/json",
                R"({"error":{"code":1353,"name":"FileTooLarge","message":"The request is too large.","details":{}}})"};
    // Only the body and its type are filled in; the status the library chose stays.
    res.set_content(answer.body, answer.contentType.c_str());
  });

  // Set before the handlers are installed, so that the first signal they catch finds the server.
  gServer = &server;
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);
  // The port is the real one even when 0 was asked for. std::endl flushes, so a program that waits
  // for this line on a pipe sees it at once; connections made from now on wait in the backlog
  // until the loop below accepts them.
  std::cout << "listening on http://" << host << ":" << port << std::endl;
  // Blocks here until Stop is called.
  server.listen_after_bind();
  // The server is a local of main, so the pointer is cleared before the object goes away.
  gServer = nullptr;
  return 0;
}
