/*
 * Runs both ends of the session on the test's thread: engine frames drive the client, and `peer`
 * plays the server. SetUp goes as far as a finished handshake, and LogIn takes the session through
 * its first requests. NextRequest and Quiet run frames while they read the wire, whereas Answer
 * only writes, so a test must run frames before it looks for an answer's effect.
 */
#include "session_fixture.h"

#include <chrono>
#include <thread>

#include "game/realtime/realtime_networking.h"
#include "game/realtime/record_xml.h"
#include "game/realtime/threading.h"

namespace kx::realtime::test {

// Least significant byte first. at() throws past the end, so a request that is too short fails the
// test instead of yielding a made-up value.
std::int32_t BodyReader::I32() {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b.at(at++)) << (8 * i);
  return static_cast<std::int32_t>(v);
}

std::int64_t BodyReader::I64() {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(b.at(at++)) << (8 * i);
  return static_cast<std::int64_t>(v);
}

bool BodyReader::Bool() { return b.at(at++) != 0; }

// A length word, then that many bytes: "device-0123" takes 4 + 11, so `at` moves on by 15.
std::string BodyReader::Str() {
  const std::int32_t n = I32();
  std::string s(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
  at += static_cast<std::size_t>(n);
  return s;
}

void SessionTest::SetUp() {
  Threading::Clear();
  ThreadDispatcher::Clear();
  RealtimeNetworking::ClearAllSubscribers();
  folder = std::filesystem::temp_directory_path() /
           ("kx_session_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::filesystem::create_directories(folder);
  prefs = std::make_unique<Preferences>(folder / "prefs.json");
  secrets = std::make_unique<CredentialStore>(folder / "secrets");
  UserServices services;
  services.preferences = prefs.get();
  services.credentials = secrets.get();
  services.deviceID = "device-0123";
  // Reads `account` at the time of the call, so a test can set it after SetUp. The lambda holds
  // `this`, and TearDown replaces the services before the fixture is gone.
  services.backendAccount = [this] { return account; };
  User::Configure(services);

  ThreadDispatcher::Initialize(*engine);
  client = engine->CreateObject("Client")->AddComponent<Client>(Ms(2000));
  Settings settings;
  settings.set_port(peer->port());
  client->SetSettings(settings);
  client->ConnectToServer();
  ASSERT_TRUE(peer->Accept());
  // Type 1 is the handshake: the client id 7, then a token for the client to send back.
  ASSERT_TRUE(peer->Send(TcpFrame(1, Cat({Le32(7), WireText("tok")}))));
  ASSERT_TRUE(Pump([&] { return client->isHandshaken(); }));
  // Has to be taken off the stream here; otherwise the first NextRequest would meet this type 1
  // frame and return nothing.
  ASSERT_TRUE(peer->ReadFrame());        // the handshake reply
  ASSERT_TRUE(peer->ReceiveDatagram());  // the UDP hello
  user = engine->CreateObject("User")->AddComponent<User>();
}

void SessionTest::TearDown() {
  // Ends the User and the Client before the services and static subscriptions they use are
  // cleared.
  engine.reset();
  User::Configure({});
  RealtimeNetworking::ClearAllSubscribers();
  Threading::Clear();
  ThreadDispatcher::Clear();
  std::error_code ec;
  // With an error code, a folder that cannot be removed does not throw out of TearDown.
  std::filesystem::remove_all(folder, ec);
}

// Runs a frame before each look at the condition, so at least one frame passes even if it already
// holds. The condition comes before the deadline, so success on the last frame counts.
bool SessionTest::Pump(const std::function<bool()>& done, Ms timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    engine->RunFrame();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(Ms(1));
  }
}

void SessionTest::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) engine->RunFrame();
}

std::optional<Bytes> SessionTest::TryFrame(Ms wait) {
  // A frame goes out in one write, so once its length word is there the rest follows. (The
  // peer rounds waits down to whole milliseconds: 2 ms is the shortest that polls.)
  auto head = peer->ReadExact(4, wait);
  if (!head) return std::nullopt;
  BodyReader r{*head};
  const auto length = static_cast<std::size_t>(r.I32());
  // The length word is already consumed, so giving up now would lose the place in the stream; the
  // rest therefore gets a generous wait of its own.
  auto rest = peer->ReadExact(length, Ms(2000));
  if (!rest) return std::nullopt;
  head->insert(head->end(), rest->begin(), rest->end());
  return head;
}

std::optional<Request> SessionTest::NextRequest(Ms timeout) {
  // Frames keep running meanwhile, so answers are dispatched and what they cause is sent.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::optional<Bytes> frame;
  while (!frame && std::chrono::steady_clock::now() < deadline) {
    engine->RunFrame();
    frame = TryFrame(Ms(2));
  }
  // Twelve bytes are the length, the type and the request id; the body may be empty.
  if (!frame || frame->size() < 12) return std::nullopt;
  BodyReader r{*frame};
  r.I32();  // length
  if (r.I32() != 3) return std::nullopt;
  Request q;
  q.id = r.I32();
  q.body.assign(frame->begin() + 12, frame->end());
  return q;
}

// A frame that breaks the silence is consumed, so it cannot be read afterwards. The last 50 ms
// catch one sent by the final engine frame and still on its way.
bool SessionTest::Quiet(int frames) {
  for (int i = 0; i < frames; ++i) {
    engine->RunFrame();
    if (TryFrame(Ms(2))) return false;
  }
  return !TryFrame(Ms(50));
}

void SessionTest::Answer(std::int32_t id, const Bytes& body) {
  ASSERT_TRUE(peer->Send(TcpFrame(3, Cat({Le32(id), body}))));
}

std::string SessionTest::UserXml(std::int64_t clanID, std::int32_t clanRank) {
  Data::UserData d;
  d.id = 5;
  d.name = "Tester";
  d.clanID = clanID;
  d.clanRank = clanRank;
  // A fixed time keeps the record the same on every run.
  d.nowTime = *DateTime::FromParts(2026, 12, 27, 1, 2, 3);
  return Data::Serialize(d);
}

void SessionTest::LogIn(const std::string& issued, std::int64_t clanID, std::int32_t clanRank, bool answerSync) {
  // With `autoLogin` the session starts by itself during a frame; starting it here too would put a
  // second AUTH on the wire.
  if (!autoLogin) user->InitializeServerLogin();
  auto auth = NextRequest();
  ASSERT_TRUE(auth);
  ASSERT_EQ(auth->id, 1);
  Data::InitializationData init;
  init.accountID = 77;
  init.password = issued;
  Answer(1, WireText(Data::Serialize(init)));
  auto sync = NextRequest();
  ASSERT_TRUE(sync);
  ASSERT_EQ(sync->id, 2);
  // The AUTH answer alone makes the session connected; the SYNC is still open at this point.
  ASSERT_TRUE(user->connected);
  if (answerSync) {
    Answer(2, WireText(UserXml(clanID, clanRank)));
    ASSERT_TRUE(Pump([&] { return !user->updating; }));
  }
}

}  // namespace kx::realtime::test
