/*
 * Runs a throwaway PostgreSQL server in its own temporary folder and creates fresh databases on it
 * for the tests. The constructor finds the programs, runs initdb, starts postgres and polls until
 * it answers; a step that fails stores a message and returns, and the destructor still cleans up.
 * Clients connect only through the unix socket in that folder, as TCP listening is turned off. The
 * tests share one server, started on first demand and guarded by a mutex, and a failed start is
 * remembered instead of tried again.
 */
#include "postgres_server.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace kx::backend::test {

namespace {

// initdb creates this role, and the connection strings below must name the same one.
constexpr const char* kSuperuser = "kx";

/// The account the server runs as when this process is root: "postgres" (made by Debian's
/// package), else "nobody". Null when not root.
const passwd* ServerAccount() {
  // initdb and postgres refuse to run as root, so root has to pick another account; other users
  // run them as themselves. The result points to static storage that a later getpwnam call may
  // overwrite.
  if (::geteuid() != 0) return nullptr;
  if (const passwd* p = ::getpwnam("postgres")) return p;
  return ::getpwnam("nobody");
}

/// Runs `argv` (as `account` when given, in `folder`) with its output in `log`; the child's pid.
/// The child gets SIGQUIT (the server's immediate stop) should this process die first.
pid_t Start(const std::vector<std::string>& args, const passwd* account, const std::filesystem::path& folder,
            const std::filesystem::path& log) {
  // execv wants writable strings, so argv points into a copy that must stay unchanged. It is built
  // before fork because allocating memory in the child of a threaded process can deadlock.
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  // Opened before the account changes, so the child keeps a descriptor to a log this process can
  // read. Appending lets initdb and postgres share it.
  int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd >= 0) {
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
  }
  int devnull = ::open("/dev/null", O_RDONLY);
  if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
  // The order matters: after setuid the process may no longer change its groups. The death signal
  // is set afterwards because a change of user clears it.
  if (account && (::setgroups(0, nullptr) != 0 || ::setgid(account->pw_gid) != 0 || ::setuid(account->pw_uid) != 0))
    ::_exit(126);
  ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
  if (::chdir(folder.c_str()) != 0) ::_exit(126);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Gives the exit code, or -1 if the child was ended by a signal or could not be waited for. A
// program that could not be executed shows up as 127.
int Wait(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Tail(const std::filesystem::path& log) {
  std::string text;
  if (FILE* f = std::fopen(log.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  // Keeps the end, where the cause of a failure usually stands: of 4000 bytes, those from 2500 on.
  // A log that cannot be opened gives an empty text.
  return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

}  // namespace

std::filesystem::path PostgresServer::FindPrograms() {
  // A folder named in the environment wins and is returned without looking inside.
  if (const char* dir = std::getenv("KX_PG_BINDIR"); dir && *dir) return dir;
  std::error_code ec;
  std::vector<std::filesystem::path> found;
  // With the error code passed in, a missing folder gives an empty loop instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
    if (std::filesystem::exists(e.path() / "bin" / "initdb") && std::filesystem::exists(e.path() / "bin" / "postgres"))
      found.push_back(e.path() / "bin");
  if (found.empty()) return {};
  // The newest version: numeric folder names.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    // Compared as numbers, since as text "9" would sort after "16".
    return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
  });
  return found.back();
}

PostgresServer::PostgresServer() {
  auto bin = FindPrograms();
  if (bin.empty()) {
    error_ = "the PostgreSQL server programs (initdb, postgres) are not installed";
    return;
  }
  char tmpl[] = "/tmp/kx_pg_XXXXXX";  // short: a unix socket path has a small limit
  if (!::mkdtemp(tmpl)) {
    error_ = "cannot make a temporary folder";
    return;
  }
  folder_ = tmpl;
  const passwd* account = ServerAccount();
  // mkdtemp makes the folder accessible to its owner only, so the server's account must own it to
  // work inside.
  if (account && ::chown(folder_.c_str(), account->pw_uid, account->pw_gid) != 0) {
    error_ = "cannot hand the temporary folder to the server's account";
    return;
  }
  auto data = folder_ / "data";
  auto log = folder_ / "server.log";
  pid_t init = Start({(bin / "initdb").string(), "-D", data.string(), "-A", "trust", "-U", kSuperuser, "-E", "UTF8",
                      "--locale=C", "--no-sync"},
                     account, folder_, log);
  if (init < 0 || Wait(init) != 0) {
    error_ = "initdb failed: " + Tail(log);
    return;
  }
  // Durability is not what these tests check of the server; its own crash safety is its own.
  pid_ = Start({(bin / "postgres").string(), "-D", data.string(), "-c", "listen_addresses=", "-c",
                "unix_socket_directories=" + folder_.string(), "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                "full_page_writes=off", "-c", "max_connections=300", "-c", "shared_buffers=32MB", "-c",
                "max_pred_locks_per_transaction=1024"},
               account, folder_, log);
  if (pid_ < 0) {
    error_ = "cannot start postgres";
    return;
  }
  auto conninfo = "host=" + folder_.string() + " user=" + kSuperuser + " dbname=postgres";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // PQping asks only whether the server accepts connections.
  while (PQping(conninfo.c_str()) != PQPING_OK) {
    int status = 0;
    // A server that has exited is reaped here, and pid_ is reset so that the destructor does not
    // signal a process id that may be in use again. After a timeout pid_ stays set and the
    // destructor stops the server.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "postgres stopped at start: " + Tail(log);
      return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      error_ = "postgres did not answer within 30 s: " + Tail(log);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

PostgresServer::~PostgresServer() {
  // The test also keeps -1 away from kill, which would signal every process it may. Waiting comes
  // before the removal so that the server no longer writes into the folder.
  if (pid_ > 0) {
    ::kill(pid_, SIGQUIT);  // immediate shutdown: nothing here is worth keeping
    Wait(pid_);
  }
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

std::string PostgresServer::UrlOf(const std::string& name) const {
  // The host is left out before the slash and given as a parameter, because libpq takes a host
  // that starts with a slash as a socket folder.
  return "postgresql://" + std::string(kSuperuser) + "@/" + name + "?host=" + folder_.string();
}

std::string PostgresServer::NewDatabase() {
  if (!running()) return {};
  // The counter separates databases of one process: with process id 4321 the names are
  // kx_test_4321_0, then kx_test_4321_1. Such lowercase names need no quoting in SQL.
  std::string name = "kx_test_" + std::to_string(::getpid()) + "_" + std::to_string(made_++);
  // A database can only be created over a connection to an existing one, and initdb has made
  // "postgres". PQfinish is due even if connecting failed; the result is then an empty URL.
  PGconn* c = PQconnectdb(UrlOf("postgres").c_str());
  std::string url;
  if (PQstatus(c) == CONNECTION_OK) {
    PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
    if (PQresultStatus(r) == PGRES_COMMAND_OK) url = UrlOf(name);
    else error_ = PQresultErrorMessage(r);
    PQclear(r);
  } else {
    error_ = PQerrorMessage(c);
  }
  PQfinish(c);
  return url;
}

namespace {
std::mutex gSharedMutex;
// Destroyed at normal exit, which stops the server and removes its folder.
std::unique_ptr<PostgresServer> gShared;
std::string gProblem;
}  // namespace

PostgresServer* SharedPostgres() {
  std::lock_guard lock(gSharedMutex);
  // Tried once per process: after a failure gProblem is set, and later callers get null at once
  // instead of waiting for another start.
  if (!gShared && gProblem.empty()) {
    auto s = std::make_unique<PostgresServer>();
    if (s->running()) gShared = std::move(s);
    else gProblem = s->error();
  }
  return gShared.get();
}

// Empty until SharedPostgres has been called and has failed, so call that first.
std::string SharedPostgresProblem() {
  std::lock_guard lock(gSharedMutex);
  return gProblem;
}

}  // namespace kx::backend::test
