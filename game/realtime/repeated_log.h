#pragma once
// Error lines that a peer can provoke at will: each kind is logged at most once per period,
// and the lines held back in between are counted into the next one.
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace kx::realtime {

class RepeatedLog {
 public:
  /// `period`: the least time between two lines of one kind.
  explicit RepeatedLog(std::chrono::milliseconds period = std::chrono::seconds(1)) : period_(period) {}

  /// Any thread. Logs `line` as an error unless a line of `kind` went out within the period;
  /// then it is only counted, and the next line of that kind says how many were held back.
  void Error(std::string_view kind, const std::string& line);
  /// The same as a warning.
  void Warning(std::string_view kind, const std::string& line);

 private:
  void Emit(bool error, std::string_view kind, const std::string& line);

  struct Kind {
    std::chrono::steady_clock::time_point last{};
    long held = 0;
    bool logged = false;
  };
  const std::chrono::milliseconds period_;
  std::mutex lock_;
  std::map<std::string, Kind, std::less<>> kinds_;
};

}  // namespace kx::realtime
