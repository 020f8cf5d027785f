/*
 * Turns the command line into an Options value. One table holds each option's name, value label,
 * help text and a function that checks and stores the value; ParseOptions looks arguments up in it
 * and OptionsHelp prints it, so a new row serves both. Parsing stops at the first problem and
 * leaves a message in the error string.
 */
#include "apps/kxgame/options.h"

#include <asio/ip/address.hpp>
#include <charconv>

#include "engine/render/renderer.h"

namespace kx {

// Splits at the last colon, so an IPv6 host keeps its own: "::1:7777" gives host "::1" and port
// 7777. The outputs are written only on success.
bool ParseRealtimeServer(const std::string& text, std::string* ip, int* port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = text.substr(0, colon);
  asio::error_code ec;
  // Accepts numeric addresses only and looks nothing up, so "localhost:7777" is refused.
  asio::ip::make_address(host, ec);
  if (ec) return false;
  int p = 0;
  const char* end = text.data() + text.size();
  const auto [at, err] = std::from_chars(text.data() + colon + 1, end, p);
  // The number must reach the end of the text: "80x" stops at the x and is refused, as are an
  // empty port, 0 and 65536.
  if (err != std::errc() || at != end || p < 1 || p > 65535) return false;
  *ip = host;
  *port = p;
  return true;
}

// Built on first use and kept for the whole run, so pointers to rows stay valid. A null value
// label marks a flag that takes no value. The flags' functions return the assignment itself, which
// is true and so also reports success.
const std::vector<OptionRow>& OptionTable() {
  static const std::vector<OptionRow> table = {
      {"--help", nullptr, "list the options and exit",
       [](Options& o, const std::string&, std::string&) { return o.help = true; }},
      {"--headless", nullptr, "run without a window (also when no display is available)",
       [](Options& o, const std::string&, std::string&) { return o.headless = true; }},
      {"--frames", "N", "run N frames, then stop (default: until the scene flow ends)",
       [](Options& o, const std::string& v, std::string& error) {
         std::int64_t n = 0;
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
         // from_chars stops at the first character that is not part of the number, so comparing
         // end with the end of the text refuses "12x". Text too large for the type sets ec.
         if (ec != std::errc() || end != v.data() + v.size() || n < 0) {
           error = "--frames needs a whole number >= 0, not \"" + v + "\"";
           return false;
         }
         o.frames = n;
         return true;
       }},
      {"--data", "DIR", "read the authored content from DIR",
       [](Options& o, const std::string& v, std::string&) {
         o.dataDir = v;
         return true;
       }},
      {"--simulate", nullptr, "with --headless: play whole matches (autopilot against the computer), print each box score",
       [](Options& o, const std::string&, std::string&) { return o.simulate = true; }},
      {"--seed", "N", "seed of the first simulated match (default 1), or of the quick-play match (default: a new one every launch)",
       [](Options& o, const std::string& v, std::string& error) {
         std::uint64_t n = 0;
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
         // The type is unsigned, so from_chars refuses a minus sign and no check for negatives is
         // needed.
         if (ec != std::errc() || end != v.data() + v.size()) {
           error = "--seed needs a whole number >= 0, not \"" + v + "\"";
           return false;
         }
         o.seed = n;
         // Tells a seed typed by the user from the default, even when both are 1.
         o.seedGiven = true;
         return true;
       }},
      {"--games", "K", "number of matches to simulate (default 1, at most 10000)",
       [](Options& o, const std::string& v, std::string& error) {
         int n = 0;
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
         if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > 10000) {
           error = "--games needs a whole number from 1 to 10000, not \"" + v + "\"";
           return false;
         }
         o.games = n;
         return true;
       }},
      {"--quick-play", nullptr,
       "play a match against a computer team in the window (headless: one autopilot match, box score printed)",
       [](Options& o, const std::string&, std::string&) { return o.quickPlay = true; }},
      {"--backend-server", "URL", "use the kxbackend at URL (http://HOST:PORT) instead of the embedded backend service",
       [](Options& o, const std::string& v, std::string& error) {
         // A prefix test: rfind from position 0 can match only at the start. The prefix has 7
         // characters, so a size of 7 or less means no host follows it.
         if (v.rfind("http://", 0) != 0 || v.size() <= 7) {
           error = "--backend-server needs an address of the form http://HOST:PORT, not \"" + v + "\"";
           return false;
         }
         o.backendServer = v;
         return true;
       }},
      {"--games-account", nullptr, "sign in silently with this machine's local games-services account (made on first use)",
       [](Options& o, const std::string&, std::string&) { return o.gamesAccount = true; }},
      {"--realtime-server", "IP:PORT", "the kxrealtime server for clans and chat (default: data/realtime/settings.json); off: none",
       [](Options& o, const std::string& v, std::string& error) {
         std::string ip;
         int port = 0;
         // The parsed address and port serve only as a check; the text itself is stored, and "off"
         // skips the check.
         if (v != "off" && !ParseRealtimeServer(v, &ip, &port)) {
           error = "--realtime-server needs a numeric IP address and a port, IP:PORT, or off, not \"" + v + "\"";
           return false;
         }
         o.realtimeServer = v;
         return true;
       }},
      {"--render-bands", "N", "draw each frame in N horizontal bands, one thread each (default 4; 1: one thread)",
       [](Options& o, const std::string& v, std::string& error) {
         int n = 0;
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
         // The upper limit comes from the renderer, and the message builds its range from the same
         // constant.
         if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > Renderer2D::kMaxBands) {
           error = "--render-bands needs a whole number from 1 to " + std::to_string(Renderer2D::kMaxBands) +
                   ", not \"" + v + "\"";
           return false;
         }
         o.renderBands = n;
         return true;
       }},
      {"--check-content", nullptr, "load and check every authored asset, report each problem and exit (1 on any)",
       [](Options& o, const std::string&, std::string&) { return o.checkContent = true; }},
  };
  return table;
}

// Applies options in the order given, so a repeated one overrides the earlier value. On failure,
// out keeps what was applied before the bad argument.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    // Both "--frames=10" and "--frames 10" work. Only the first equals sign splits, so a value may
    // contain more of them; the value is copied before arg is cut down to the name.
    if (auto eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    const OptionRow* row = nullptr;
    for (const auto& r : OptionTable())
      if (arg == r.name) row = &r;
    if (!row) {
      error = "unknown option \"" + arg + "\" (see --help)";
      return false;
    }
    // An option that needs a value and has none yet takes the next argument as it stands, even one
    // that begins with dashes; ++i keeps it from being read as an option itself.
    if (row->value && value.empty()) {
      if (i + 1 >= argc) {
        error = arg + " needs a value (" + row->value + ")";
        return false;
      }
      value = argv[++i];
    }
    if (!row->apply(out, value, error)) return false;
  }
  return true;
}

std::string OptionsHelp() {
  std::string text = "usage: kxgame [options]\n";
  for (const auto& r : OptionTable()) {
    std::string left = std::string("  ") + r.name + (r.value ? std::string(" ") + r.value : "");
    // Pads short names to 20 characters so the help texts line up: "  --seed N" has 10 and gains
    // 10 spaces. Longer ones, such as "  --realtime-server IP:PORT" with 27, are not cut and push
    // their text to the right.
    if (left.size() < 20) left.resize(20, ' ');
    text += left + " " + r.help + "\n";
  }
  return text;
}

}  // namespace kx
