/*
 * Checks which end of a networked match ticks a player and which one publishes his position. A
 * fake session answers questions about role and ownership and records reports, while a counting
 * action in the user and computer states shows who was ticked. Tests attach the session through
 * ctx, choose the roles, run a frame and compare tick counts with the network position fields. The
 * last test instead follows how entering user control is passed on to a network player object.
 */
#include "engine/core/log.h"
#include "match_fixture.h"

namespace kx::test {
namespace {

// Roles are plain fields that a test can switch between frames. Reports are kept in a list and go
// no further, so what a client sends does not reach the server side by itself.
class FakeSession : public NetworkSession {
 public:
  bool listening = true, server = false, client = false;
  std::set<const StateManager*> owned;
  std::vector<std::pair<float, float>> sent;
  bool IsListening() const override { return listening; }
  bool IsServer() const override { return server; }
  bool IsClient() const override { return client; }
  bool IsOwner(const StateManager& p) const override { return owned.count(&p) > 0; }
  void SendPositionToServer(StateManager&, float x, float y) override { sent.emplace_back(x, y); }
};

class NetworkSyncTest : public PlayerStatesFixture {
 protected:
  // The user state moves the player and then counts, while the computer state just counts. A
  // computer player therefore stays where he was placed, and his published position can be checked
  // exactly.
  NetworkSyncTest() {
    counting.then = [this](StateManager& sm) { ++ticks[&sm]; };
    computer.updateActions = {&counting};
    user.updateActions = {&p1Move, &counting};
  }
  ProbeAction counting;
  State computer;
  std::map<StateManager*, int> ticks;
  FakeSession session;
};

TEST_F(NetworkSyncTest, WithoutAListeningSessionEveryPlayerTicksLocallyAndPublishesNothing) {
  // Without a session, a multiplayer match has to tick just like an exhibition. The network
  // transform flag is the one expected difference.
  for (GameType type : {GameType::Exhibition, GameType::Multiplayer}) {
    SCOPED_TRACE(static_cast<int>(type));
    ticks.clear();
    ref.gameType = type;
    StateManager& steered = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 0});
    StateManager& cpu = AddPlayer(Position::MLB, false, SideOfBall::Defense, {-3, 0});
    EXPECT_EQ(steered.mNetTransformEnabled, type == GameType::Multiplayer);
    steered.ChangeState(&user);
    cpu.ChangeState(&computer);
    input.stick = {1, 0};
    Frames(3);
    EXPECT_EQ(ticks[&steered], 3);
    EXPECT_EQ(ticks[&cpu], 3);
    EXPECT_GT(steered.WorldPosition().x, 0);
    // He has already moved away from x 0, so a zero here means that nothing was published.
    EXPECT_EQ(steered.x_networkMovePosition, 0);
    EXPECT_EQ(cpu.x_networkMovePosition, 0);
    // A session that is not listening changes nothing.
    ctx.network = &session;
    // A session that is attached but not listening counts as none: the computer player's ticks go
    // from 3 to 4 and no report is sent.
    session.listening = false;
    Frame();
    EXPECT_EQ(ticks[&cpu], 4);
    EXPECT_TRUE(session.sent.empty());
    ctx.network = nullptr;
    steered.gameObject()->SetActive(false);
    cpu.gameObject()->SetActive(false);
  }
}

TEST_F(NetworkSyncTest, ListeningSessionSplitsTheTickingBetweenServerAndOwner) {
  ref.gameType = GameType::Multiplayer;
  ctx.network = &session;
  StateManager& steered = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 2});
  StateManager& cpu = AddPlayer(Position::MLB, false, SideOfBall::Defense, {-3, 1});
  steered.ChangeState(&user);
  cpu.ChangeState(&computer);
  session.owned = {&steered};
  input.stick = {1, 0};
  struct Case {
    const char* name;
    bool server, client;
    int steeredTicks, cpuTicks;
  };
  // The server ticks the computer player, and the owning client ticks the steered one. A host has
  // both roles, yet each player still ticks once per frame, not twice.
  const Case cases[] = {{"server", true, false, 0, 1}, {"owning client", false, true, 1, 0}, {"host", true, true, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ticks.clear();
    session.sent.clear();
    session.server = c.server;
    session.client = c.client;
    // Cleared so that a position published in an earlier row cannot satisfy this row's checks.
    steered.x_networkMovePosition = cpu.x_networkMovePosition = 0;
    input.stick = {1, 0};
    Frame();
    EXPECT_EQ(ticks[&steered], c.steeredTicks);
    EXPECT_EQ(ticks[&cpu], c.cpuTicks);
    if (c.cpuTicks) {
      // Local x -3 of an away player is world x 3, so the published value is in world coordinates.
      EXPECT_FLOAT_EQ(cpu.x_networkMovePosition, 3);
    }
    if (c.steeredTicks && !c.server) {
      // The owner publishes before ticking, then reports the new position to the server.
      ASSERT_EQ(session.sent.size(), 1u);
      EXPECT_FLOAT_EQ(session.sent[0].first, steered.WorldPosition().x);
    }
    if (c.steeredTicks && c.server) {
      EXPECT_TRUE(session.sent.empty());  // a host stores its own report
      EXPECT_FLOAT_EQ(steered.x_networkMovePosition, steered.WorldPosition().x);
    }
  }
}

TEST_F(NetworkSyncTest, OnlyTheOwnerMayReportAPosition) {
  ref.gameType = GameType::Multiplayer;
  ctx.network = &session;
  session.client = true;
  StateManager& p = AddPlayer(Position::RB, true, SideOfBall::Offense, {0, 0});
  LogCapture capture;
  // A report from someone who does not own the player is dropped and logged. Once ownership is
  // granted below, the same call goes through with both values unchanged.
  p.UpdateClientPositionServerRPC(1, 2);
  EXPECT_TRUE(session.sent.empty());
  EXPECT_TRUE(capture.Contains("ownership"));
  session.owned = {&p};
  p.UpdateClientPositionServerRPC(1, 2);
  EXPECT_EQ(session.sent, (std::vector<std::pair<float, float>>{{1, 2}}));
  // Called directly because the fake session does not deliver reports. This receiving half stores
  // the pair in the network position fields.
  p.ReceivePositionOnServer(4, 5);
  EXPECT_EQ(p.x_networkMovePosition, 4);
  EXPECT_EQ(p.y_networkMovePosition, 5);
}

TEST_F(NetworkSyncTest, EnteringUserControlTellsTheNetworkPlayer) {
  // The flag passed to AddComponent decides ownership. Until a user takes control of someone, the
  // number stays at -1.
  NetworkPlayer& owned = *engine.CreateObject("Net A")->AddComponent<NetworkPlayer>(true);
  NetworkPlayer& foreign = *engine.CreateObject("Net B")->AddComponent<NetworkPlayer>(false);
  EXPECT_EQ(owned.currentControlledPlayer, -1);
  ctx.networkPlayer = &owned;
  StateManager& mlb = AddPlayer(Position::MLB, true, SideOfBall::Defense, {0, 0});
  // Entering a computer state tells the network player nothing; the number changes on entering
  // user.
  mlb.ChangeState(&computer);
  EXPECT_EQ(owned.currentControlledPlayer, -1);
  mlb.ChangeState(&user);
  EXPECT_EQ(owned.currentControlledPlayer, 16);
  ctx.networkPlayer = &foreign;
  mlb.ChangeState(&user);
  EXPECT_EQ(foreign.currentControlledPlayer, -1);  // not the owner
  EXPECT_EQ(NetworkPlayer::instance(), &foreign);  // the last one that woke
  // Without one wired in the context, the live instance is told.
  ctx.networkPlayer = nullptr;
  // Waking last makes this object the live instance, in place of the foreign one, so it receives
  // the number when the context has no network player.
  NetworkPlayer& live = *engine.CreateObject("Net C")->AddComponent<NetworkPlayer>(true);
  StateManager& rc = AddPlayer(Position::RC, true, SideOfBall::Defense, {0, 2});
  rc.ChangeState(&user);
  EXPECT_EQ(live.currentControlledPlayer, 21);
}

}  // namespace
}  // namespace kx::test
