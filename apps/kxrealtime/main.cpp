// kxrealtime: the game's realtime server (login, sync, clans, join requests, kicks, chat, the
// account migration and the save copy), its state in SQLite.
//   kxrealtime --db FILE [--listen ADDR:PORT] [options]     see --help
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/kxrealtime/server.h"
#include "game/core/censor.h"

namespace {

const char* kHelp = R"(kxrealtime: the realtime server the game's clans and chat talk to.

  kxrealtime --db FILE [--listen ADDR:PORT] [options]
      --listen ADDR:PORT       numeric address and port, TCP and UDP (default 127.0.0.1:5555;
                               port 0: the system picks one)
      --password-cost C        interactive (default), moderate or minimum (tests only)
      --clan-join-gap-hours H  wait after leaving a clan before joining another (default 24)
      --forbidden-words FILE   the name filter's word list, one per line
                               (default: the game's data/core/text/forbidden_words.txt)
      --max-connections N      connections served at once (default 1024)
  Prints "listening on ADDR:PORT" once it serves; stops on SIGINT or SIGTERM.
)";

// Returns exit status 2 for a bad command line; failures after parsing give 1.
int Usage(const std::string& why) {
  std::cerr << "kxrealtime: " << why << "\n(kxrealtime --help lists the options)\n";
  return 2;
}

bool Number(const std::string& text, double lo, double hi, double* out) {
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  // The whole text must be a number within lo and hi, ends included. "12x" fails because end stops
  // at the x, and "nan" fails both comparisons.
  return !text.empty() && end && *end == '\0' && *out >= lo && *out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kx::rtserver;
  std::signal(SIGPIPE, SIG_IGN);  // a closed stdout must not end the server
  // Every connection is a descriptor: let --max-connections, not the default soft limit, decide.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    // An unprivileged process may raise its soft limit up to the hard one. A failure is ignored,
    // and the server then runs with the limit it had.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  ServerOptions options;
  // Keep in step with the default named in kHelp.
  options.port = 5555;
  std::string words = std::string(KX_DATA_DIR) + "/core/text/forbidden_words.txt";
  // Options come in pairs, name then value, and a repeated option overrides the earlier one.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    const bool has = i + 1 < args.size();
    if (has) v = args[i + 1];
    double n = 0;
    // Tested before the check for a value, since help is the one option without one.
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    }
    if (!has) return Usage(a + " needs a value");
    // Steps over the value, so a value that looks like an option is not read as one.
    ++i;
    if (a == "--db") {
      options.database = v;
    } else if (a == "--listen") {
      // The last colon splits address from port, so an address may contain colons: "::1:5555"
      // gives host "::1" and port 5555.
      const auto colon = v.rfind(':');
      if (colon == std::string::npos || !Number(v.substr(colon + 1), 0, 65535, &n))
        return Usage("--listen needs ADDR:PORT");
      options.host = v.substr(0, colon);
      options.port = static_cast<std::uint16_t>(n);
    } else if (a == "--password-cost") {
      if (v == "interactive") options.hashCost = HashCost::Interactive;
      else if (v == "moderate") options.hashCost = HashCost::Moderate;
      else if (v == "minimum") options.hashCost = HashCost::Minimum;
      else return Usage("--password-cost is interactive, moderate or minimum");
    } else if (a == "--clan-join-gap-hours") {
      if (!Number(v, 0, 24 * 365, &n)) return Usage("--clan-join-gap-hours needs 0 to 8760");
      // Fractions of an hour count: 1.5 gives 5400000 ms.
      options.joinGapMs = static_cast<std::int64_t>(n * 3600 * 1000);
    } else if (a == "--forbidden-words") {
      words = v;
    } else if (a == "--max-connections") {
      if (!Number(v, 1, 100000, &n)) return Usage("--max-connections needs 1 to 100000");
      options.maxConnections = static_cast<std::size_t>(n);
    } else {
      return Usage("unknown option " + a);
    }
  }
  // Also catches an empty value given to --db.
  if (options.database.empty()) return Usage("--db FILE is needed");
  std::ifstream in(words);
  // Starting without the list would leave the name filter empty, so this ends the program with
  // status 1.
  if (!in) return std::cerr << "kxrealtime: cannot read the word list " << words << "\n", 1;
  std::stringstream text;
  text << in.rdbuf();
  // Declared before the server and outside the try block, so it outlives the server that is given
  // it.
  kx::Censor censor;
  censor.InitFromText(text.str());
  try {
    Server server(options, censor);
    // The port comes from the server, not the options, because port 0 lets the system choose.
    // std::endl flushes, so a program reading the line through a pipe gets it at once.
    std::cout << "listening on " << options.host << ":" << server.port() << std::endl;
    server.Run();
  } catch (const std::exception& e) {
    std::cerr << "kxrealtime: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
