/*
 * Runs the backend server as a child process for tests and learns its address from its output. The
 * constructor starts it and polls the log until the address appears, Admin runs the same program
 * once more on the same database, and the destructor stops the server and waits for it.
 */
#include "server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

// Passed to posix_spawn so that the child inherits the test's environment.
extern char** environ;

namespace kx::test {
namespace {

// Starts `args` (args[0] the program) with its stdout on `outFd` (-1: inherited).
pid_t Spawn(const std::vector<std::string>& args, int outFd) {
  // These pointers refer to the strings in args, which outlive the spawn call.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

BackendServer::BackendServer(const std::filesystem::path& database, const std::vector<std::string>& extra)
    : database_(database) {
  // Its output goes to a file beside the database (a pipe left unread would stop it).
  const std::filesystem::path log = database.string() + ".out";
  // Truncating matters: an address left by an earlier run on this database would otherwise be
  // taken for the new one.
  int outFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (outFd < 0) return;
  // Port 0 lets the system pick a free port, so the real one is known only from the log.
  std::vector<std::string> args = {KX_BACKEND_SERVER, "--db", database.string(), "--listen", "127.0.0.1:0"};
  args.insert(args.end(), extra.begin(), extra.end());
  pid_ = Spawn(args, outFd);
  close(outFd);
  const std::string marker = "listening on ";
  // Polls for about five seconds at most. On a timeout url() stays empty, which is what callers
  // check.
  for (int i = 0; i < 500 && pid_ > 0 && url_.empty(); ++i) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind(marker, 0) == 0) url_ = line.substr(marker.size());
    if (url_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

BackendServer::~BackendServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Waiting reaps the child and makes sure it has ended before the caller removes the database
  // folder.
  waitpid(pid_, &status, 0);
}

bool BackendServer::Admin(const std::vector<std::string>& args) const {
  std::vector<std::string> all = {KX_BACKEND_SERVER, "admin", "--db", database_.string()};
  all.insert(all.end(), args.begin(), args.end());
  int devNull = open("/dev/null", O_WRONLY);
  pid_t pid = Spawn(all, devNull);
  if (devNull >= 0) close(devNull);
  if (pid <= 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  // Only a normal exit with code 0 counts as success; death by a signal gives false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kx::test
