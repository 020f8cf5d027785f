#pragma once
// Command-line options of the game. To add one: a field in Options and a row in the table of
// options.cpp.
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

struct Options {
  bool help = false;
  bool headless = false;
  std::int64_t frames = -1;    ///< frames to run; -1: until the flow ends
  std::string dataDir;         ///< the data folder (default: the source tree's data/)
  bool checkContent = false;   ///< load and check every asset, report, exit (0: clean)
  bool simulate = false;       ///< play whole matches with the autopilot and print box scores
  std::uint64_t seed = 1;      ///< seed of the first simulated match
  bool seedGiven = false;      ///< --seed was given (quick play in a window draws one otherwise)
  int games = 1;               ///< matches to simulate (seeds seed, seed + 1, ...)
  bool quickPlay = false;      ///< a match against a computer team (window, or headless autopilot)
  std::string backendServer;   ///< "http://HOST:PORT" of a kxbackend; empty: the embedded service
  bool gamesAccount = false;   ///< this machine has a (local) games-services account to sign in with
  std::string realtimeServer;  ///< "IP:PORT" of a kxrealtime, or "off"; empty: the settings asset's
  int renderBands = 0;         ///< threads drawing each frame in bands; 0: the renderer's default
};

struct OptionRow {
  const char* name;   ///< "--frames"
  const char* value;  ///< name of its value ("N"), or null for a flag
  const char* help;
  /// Applies the option; false (with `error` set) when the value is not acceptable.
  bool (*apply)(Options& options, const std::string& value, std::string& error);
};

/// Reads an "IP:PORT" value: a numeric IP address and a port 1 to 65535.
bool ParseRealtimeServer(const std::string& text, std::string* ip, int* port);

/// The table of every option.
const std::vector<OptionRow>& OptionTable();
/// Parses argv into `out`; false with `error` set on an unknown option or a bad value.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error);
/// The --help text.
std::string OptionsHelp();

}  // namespace kx
