/*
 * Runs the server as a child process: the constructor forks and execs it with its stdout on a
 * pipe, then reads that pipe until one full line has come and takes the port from it. The child's
 * pid is the state the methods share: Kill and Stop signal and reap the child, then set it to -1,
 * so a later call or the destructor finds nothing to do.
 */
#include "tests/apps/kxrealtime/support/realtime_server_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace kx::rtserver::test {

const char* KxrealtimePath() { return KXREALTIME_PATH; }

RealtimeServerProcess::RealtimeServerProcess(const std::filesystem::path& database, const std::vector<std::string>& extra) {
  std::vector<std::string> words = {KxrealtimePath(),  "--db",    database.string(),       "--listen", "127.0.0.1:0",
                                    "--password-cost", "minimum", "--clan-join-gap-hours", "0"};
  words.insert(words.end(), extra.begin(), extra.end());
  // These pointers lead into words, which must not change from here on; execv needs the null at
  // the end.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid_ < 0) {
    ::close(fds[0]);
    return;
  }
  std::string line;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until && (line.empty() || line.back() != '\n')) {
    pollfd wait{fds[0], POLLIN, 0};
    if (::poll(&wait, 1, 100) <= 0) continue;
    char c = 0;
    // A child that exits early closes the pipe, and the wait ends before the 30 s are over.
    if (::read(fds[0], &c, 1) != 1) break;
    line.push_back(c);
  }
  ::close(fds[0]);  // nothing else is printed on stdout
  if (const auto colon = line.rfind(':'); line.starts_with("listening on ") && colon != std::string::npos)
    port_ = static_cast<std::uint16_t>(std::atoi(line.c_str() + colon + 1));
}

RealtimeServerProcess::~RealtimeServerProcess() { Stop(); }

void RealtimeServerProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int RealtimeServerProcess::Stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

}  // namespace kx::rtserver::test
