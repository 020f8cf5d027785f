#pragma once
// A client talking to a loopback peer, with every event recorded and the main-thread
// queues pumped by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "game/realtime/client.h"
#include "peer.h"

namespace kx::realtime::test {

class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Runs engine frames (and so the two main-thread passes) until `done` holds or the wait ends.
  bool Pump(const std::function<bool()>& done, Ms timeout = Ms(3000));
  /// Runs the passes for `duration` (to see that nothing more arrives).
  void PumpFor(Ms duration);
  /// Connects and completes the handshake with (`id`, `token`); keeps the reply and hello.
  void ConnectAndHandshake(std::int32_t id = 42, const std::string& token = "srvTok");
  /// Events raised so far on the main thread, as text ("string 123 hi").
  std::vector<std::string> Events();

  std::unique_ptr<Peer> peer = std::make_unique<Peer>();
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  Client* client = nullptr;
  std::vector<bool> results;        // connection results, in order
  std::atomic<int> disconnects{0};  // raised on any thread
  int disconnectsOnMain = 0;        // forwarded through ThreadDispatcher
  std::atomic<bool> raisedOffMain{false};
  Bytes reply;
  Datagram hello;

 private:
  std::thread::id main_ = std::this_thread::get_id();
  std::vector<std::string> events_;
};

}  // namespace kx::realtime::test
