#pragma once
// The game in its real window with the realtime server at a loopback port, for the realtime
// window tests.
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/apps/kxgame_flow/game_run.h"

namespace kx::flow {

/// Opens the game (no autopilot, no authored waits, its data folder `data`/game) with its
/// realtime server at 127.0.0.1:`port`; a fatal failure when it does not come up.
inline void OpenWithRealtimeServer(XvfbGame& game, const std::string& xvfb, const std::string& name, GameRun& run,
                                   const fs::path& data, std::uint16_t port) {
  game.Open(xvfb, name, run, [&](GameAppConfig& c) {
    c.autopilot = false;
    c.skipAuthoredWaits = true;
    c.storage.data_folder = data / "game";
    c.realtimeServer = "127.0.0.1:" + std::to_string(port);
  });
}

/// Plays as the guest from the login screen's sign-in panel.
inline bool GuestFromTheLoginScreen(GameRun& run) {
  return run.RunUntil([&] { return run.driver->Visible("Login Canvas/Sign In Panel/Play As Guest"); }, 600) &&
         run.Click("Login Canvas/Sign In Panel/Play As Guest") && run.Click("Login Canvas/Guest Warning/Confirm Guest");
}

}  // namespace kx::flow
