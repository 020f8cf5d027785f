/*
 * Puts a client and a loopback peer in one process and turns what the client raises into plain
 * values a test can compare. SetUp empties the static queues and subscriber lists first, because
 * they outlive a single test, then subscribes a recorder to each event and points the client at
 * the peer's port. The test's own thread drives the frames through Pump, and ConnectAndHandshake
 * relies on that to see the connection result.
 */
#include "fixture.h"

#include <sstream>

#include "game/realtime/realtime_networking.h"
#include "game/realtime/threading.h"

namespace kx::realtime::test {

using RN = RealtimeNetworking;

void LoopbackTest::SetUp() {
  Threading::Clear();
  ThreadDispatcher::Clear();
  RN::ClearAllSubscribers();
  auto note = [this](std::string text) {
    if (std::this_thread::get_id() != main_) raisedOffMain = true;
    events_.push_back(std::move(text));
  };
  // The generic value lets one body serve six event types; a bool streams as 1 or 0, so true for
  // id 5 reads "bool 5 1".
  auto typed = [note](const char* kind) {
    return [note, kind](std::int32_t id, auto value) {
      std::ostringstream s;
      s << kind << ' ' << id << ' ' << value;
      note(s.str());
    };
  };
  RN::OnConnectingToServerResult.Subscribe([this](bool ok) { results.push_back(ok); });
  // Counted at once on whichever thread raises it, hence the atomic, and again when the dispatcher
  // runs the queued task on the main thread.
  RN::OnDisconnectedFromServer.Subscribe([this] {
    ++disconnects;
    ThreadDispatcher::Enqueue([this] {
      if (std::this_thread::get_id() == main_) ++disconnectsOnMain;
    });
  });
  RN::OnPacketReceived.Subscribe([note](Packet& p) {
    const std::int32_t first = p.ReadInt();
    note("custom " + std::to_string(first) + " " + p.ReadString());
  });
  RN::OnEmptyReceived.Subscribe([note](std::int32_t id) { note("null " + std::to_string(id)); });
  RN::OnStringReceived.Subscribe(typed("string"));
  RN::OnIntegerReceived.Subscribe(typed("int"));
  RN::OnBooleanReceived.Subscribe(typed("bool"));
  RN::OnFloatReceived.Subscribe(typed("float"));
  RN::OnShortReceived.Subscribe(typed("short"));
  RN::OnLongReceived.Subscribe(typed("long"));
  RN::OnByteReceived.Subscribe(
      [note](std::int32_t id, std::uint8_t v) { note("byte " + std::to_string(id) + " " + std::to_string(v)); });
  RN::OnVector3Received.Subscribe([note](std::int32_t id, const Vec3& v) {
    std::ostringstream s;
    s << "vector " << id << ' ' << v.x << ' ' << v.y << ' ' << v.z;
    note(s.str());
  });
  RN::OnQuaternionReceived.Subscribe([note](std::int32_t id, const Quaternion& q) {
    std::ostringstream s;
    s << "quaternion " << id << ' ' << q.x << ' ' << q.y << ' ' << q.z << ' ' << q.w;
    note(s.str());
  });
  RN::OnByteArrayReceived.Subscribe([note](std::int32_t id, const std::vector<std::uint8_t>& v) {
    std::string s = "bytes " + std::to_string(id);
    for (auto b : v) s += " " + std::to_string(b);
    note(s);
  });

  ThreadDispatcher::Initialize(*engine);
  client = engine->CreateObject("Client")->AddComponent<Client>(Ms(2000));
  ASSERT_EQ(&Client::instance(), client);
  Settings settings;
  settings.set_port(peer->port());
  client->SetSettings(settings);
}

// The engine goes while the subscribers and the peer still exist; clearing afterwards also removes
// whatever its shutdown queued.
void LoopbackTest::TearDown() {
  engine.reset();  // the client's OnDestroy disconnects, as when the app quits
  client = nullptr;
  RN::ClearAllSubscribers();
  Threading::Clear();
  ThreadDispatcher::Clear();
}

// A frame runs before each check, so a condition that already holds still gets one frame, and a
// result produced by the last frame counts.
bool LoopbackTest::Pump(const std::function<bool()>& done, Ms timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    engine->RunFrame();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(Ms(1));
  }
}

void LoopbackTest::PumpFor(Ms duration) {
  Pump([] { return false; }, duration);
}

// Needs results empty on entry, since it waits for the first entry and then expects exactly one. A
// failed ASSERT only leaves this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
void LoopbackTest::ConnectAndHandshake(std::int32_t id, const std::string& token) {
  client->ConnectToServer();
  ASSERT_TRUE(client->isConnected());
  ASSERT_TRUE(peer->Accept());
  ASSERT_TRUE(peer->Send(TcpFrame(1, Cat({Le32(id), WireText(token)}))));
  ASSERT_TRUE(Pump([&] { return !results.empty(); }));
  ASSERT_EQ(results, std::vector<bool>{true});
  auto frame = peer->ReadFrame();
  ASSERT_TRUE(frame);
  reply = *frame;
  auto d = peer->ReceiveDatagram();
  ASSERT_TRUE(d);
  hello = *d;
}

std::vector<std::string> LoopbackTest::Events() { return events_; }

}  // namespace kx::realtime::test
