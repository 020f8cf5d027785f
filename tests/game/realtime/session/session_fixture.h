#pragma once
// The realtime session and its windows against a loopback stand-in server: the client is
// connected and handshaken, a `User` lives on its own object, and every request the session
// sends is read back off the wire by the stand-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "../loopback/peer.h"
#include "engine/core/engine.h"
#include "engine/storage/credential_store.h"
#include "engine/storage/preferences.h"
#include "game/realtime/client.h"
#include "game/realtime/user.h"

namespace kx::realtime::test {

/// One request as the server sees it: the request id and the body after it.
struct Request {
  std::int32_t id = 0;
  Bytes body;
};

/// Reads the wire forms of the answers' bodies independently of the client.
struct BodyReader {
  const Bytes& b;
  std::size_t at = 0;
  std::int32_t I32();
  std::int64_t I64();
  bool Bool();
  std::string Str();
  bool AtEnd() const { return at == b.size(); }
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Runs engine frames until `done` or the wait (real time) ends.
  bool Pump(const std::function<bool()>& done, Ms timeout = Ms(3000));
  /// Runs `frames` engine frames (0.02 s of game time each).
  void RunFrames(int frames);
  /// The next request on the wire (type CUSTOM), or nothing within the wait. Engine frames run
  /// meanwhile.
  std::optional<Request> NextRequest(Ms timeout = Ms(2000));
  /// One whole frame from the wire if its length word comes within `wait`.
  std::optional<Bytes> TryFrame(Ms wait);
  /// Nothing arrives while `frames` frames run.
  bool Quiet(int frames);
  /// Sends an answer: type CUSTOM, the request id, then `body`.
  void Answer(std::int32_t id, const Bytes& body);
  /// Logs the session in: the AUTH request is read and answered (password `issued`), then the
  /// first SYNC is read (and answered with `clanID` and `clanRank` unless `answerSync` is false).
  void LogIn(const std::string& issued = "srv-issued", std::int64_t clanID = 0, std::int32_t clanRank = 0,
             bool answerSync = true);
  /// The XML of a user record with the given clan.
  static std::string UserXml(std::int64_t clanID, std::int32_t clanRank);

  std::filesystem::path folder;
  std::unique_ptr<Peer> peer = std::make_unique<Peer>();
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  std::unique_ptr<Preferences> prefs;
  std::unique_ptr<CredentialStore> secrets;
  std::optional<BackendAccount> account;  // what the session's backend account gives
  bool autoLogin = false;                 // the session sends AUTH by itself (a signed-in player)
  Client* client = nullptr;
  User* user = nullptr;
};

}  // namespace kx::realtime::test
