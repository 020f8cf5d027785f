#pragma once
// A backend link that is only a server clock the test sets (known from the start), for tests
// that run the real sign-in of the shell or the app and then need timed features.
#include "game/core/session_links.h"

namespace kx::test {

struct ServerClock : BackendLink {
  DateTime now = *DateTime::FromParts(2026, 7, 14, 10, 0, 0);
  bool userIsVerified() const override { return false; }
  std::string GetDisplayName() const override { return "Player"; }
  std::string player4digitID() const override { return ""; }
  bool ServerClockKnown() const override { return true; }
  int32_t ServerMonth() const override { return now.Month(); }
  DateTime savedUTCTime() const override { return now; }
  void AddTimeFirstSavedListener(std::function<void()>) override {}
  std::string networkPlayerDisplayName() const override { return ""; }
  void StartMultiplayerSearch() override {}
};

}  // namespace kx::test
