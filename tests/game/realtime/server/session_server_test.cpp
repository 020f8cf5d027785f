// The game's realtime session and its clan and chat windows against the kxrealtime process,
// with a second player on the same server speaking the wire with its own framing: a clan made
// through the form, a join request accepted in the request panel, both players chatting in the
// clan chat with nothing lost or repeated, and a kick that reaches the kicked player.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "engine/core/engine.h"
#include "engine/storage/credential_store.h"
#include "engine/storage/preferences.h"
#include "engine/ui/build.h"
#include "game/realtime/client.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/realtime_windows.h"
#include "game/realtime/record_xml.h"
#include "game/realtime/threading.h"
#include "game/realtime/ui_chat.h"
#include "game/realtime/ui_clan.h"
#include "game/realtime/user.h"
#include "tests/apps/kxrealtime/support/realtime_server_process.h"
#include "wire_client.h"

namespace kx::realtime::test {
namespace {

namespace fs = std::filesystem;
using rtserver::test::RealtimeServerProcess;

// Gives each test its own server process, database folder, engine and logged-in Alpha. The engine
// is declared before the stores, so plain member destruction would end the stores first, while the
// User still has pointers to them; TearDown therefore resets the engine itself.
class SessionAgainstKxrealtime : public ::testing::Test {
 protected:
  // A failed ASSERT here leaves SetUp at once and GoogleTest skips the test body, but TearDown
  // still runs, so it has to cope with a half-built fixture.
  void SetUp() override {
    // The process id keeps test processes running side by side apart; the removal clears what an
    // earlier process with the same id may have left.
    folder = fs::temp_directory_path() / ("kx_rt_session_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    server = std::make_unique<RealtimeServerProcess>(folder / "realtime.db");
    ASSERT_NE(server->port(), 0);
    // These three hold static state that outlives a fixture, so callbacks queued or subscribed by
    // an earlier test in this process are dropped first.
    Threading::Clear();
    ThreadDispatcher::Clear();
    RealtimeNetworking::ClearAllSubscribers();
    prefs = std::make_unique<Preferences>(folder / "prefs.json");
    // Stored before the login, which sends it as the user name; the server's record then carries
    // "Alpha".
    prefs->SetString(User::username_key, "Alpha");
    secrets = std::make_unique<CredentialStore>(folder / "secrets");
    User::Configure({prefs.get(), secrets.get(), "device-alpha", {}, {}});
    ThreadDispatcher::Initialize(*engine);
    client = engine->CreateObject("Client")->AddComponent<Client>(Ms(3000));
    Settings settings;
    settings.set_port(server->port());
    client->SetSettings(settings);
    user = engine->CreateObject("User")->AddComponent<User>();
    GameObject* layer = ui::CreateCanvas(*engine, "Windows")->gameObject();
    style.backgroundColors = {"FFFFFF"};
    style.patternColors = {"000000"};
    clan = BuildClanWindow(*layer, style);
    chat = BuildChatWindow(*layer, style);
    client->ConnectToServer();
    // The login is a request on the connection, so it waits until the handshake is through.
    ASSERT_TRUE(Pump([&] { return client->isHandshaken(); }));
    user->InitializeServerLogin();
    // `connected` alone comes too early: it is set by the login answer, while `updating` clears
    // only when the sync is answered and `data` is filled.
    ASSERT_TRUE(Pump([&] { return user->connected && !user->updating; }));
  }
  // The engine goes first, while the services its User was configured with still exist. The server
  // goes before its folder, since its database lies in there.
  void TearDown() override {
    engine.reset();
    User::Configure({});
    RealtimeNetworking::ClearAllSubscribers();
    Threading::Clear();
    ThreadDispatcher::Clear();
    server.reset();
    fs::remove_all(folder);
  }
  // Tests the condition before running a frame, so one that already holds costs no frame. The 1 ms
  // sleep leaves time for the server process and the socket thread. False means the wait ran out.
  bool Pump(const std::function<bool()>& done, Ms timeout = Ms(8000)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine->RunFrame();
      std::this_thread::sleep_for(Ms(1));
    }
    return true;
  }
  // The second player, logged in as a new account.
  void LogInBravo() {
    ASSERT_TRUE(bravo.Connect(server->port()));
    // Device, password and user name, in that order; the empty password goes with a device that
    // has no account yet.
    ASSERT_TRUE(bravo.Request(1, Cat({WireText("device-bravo"), WireText(""), WireText("Bravo")})));
    auto login = bravo.Await(1);
    ASSERT_TRUE(login);
    // Reader keeps a reference to the bytes, so the answer must stay alive in a named variable
    // while it is read.
    Reader r{login->body};
    const auto init = Data::Deserialize<Data::InitializationData>(r.Str());
    ASSERT_GT(init.accountID, 0);
    bravoID = init.accountID;
  }
  // Returns the server's present record of Bravo. It uses EXPECT because ASSERT needs a void
  // function; without an answer the result is a default record.
  Data::UserData BravoSync() {
    EXPECT_TRUE(bravo.Request(2, WireText("device-bravo")));
    auto a = bravo.Await(2);
    if (!a) return {};
    Reader r{a->body};
    return Data::Deserialize<Data::UserData>(r.Str());
  }
  // Rows may have been destroyed while their handles stay in the list, so dead ones are passed
  // over. A set folds equal texts together, which is why repeats are looked for by id elsewhere.
  std::set<std::string> ClanChatTexts() {
    std::set<std::string> texts;
    for (const auto& h : chat->clanChats)
      if (UI_ChatItem* row = h.Get()) texts.insert(row->_messageText->text);
    return texts;
  }

  fs::path folder;
  std::unique_ptr<RealtimeServerProcess> server;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  std::unique_ptr<Preferences> prefs;
  std::unique_ptr<CredentialStore> secrets;
  Client* client = nullptr;
  User* user = nullptr;
  RealtimeWindowStyle style;
  UI_Clan* clan = nullptr;
  UI_Chat* chat = nullptr;
  WireClient bravo;
  std::int64_t bravoID = 0;
};

TEST_F(SessionAgainstKxrealtime, ClanJoinRequestChatAndKickBetweenTwoPlayers) {
  EXPECT_FALSE(secrets->Get(User::password_key).value_or("").empty()) << "the issued credential is kept";
  EXPECT_EQ(user->data.name, "Alpha");
  EXPECT_LE(user->data.clanID, 0);

  // Alpha makes a clan that takes join requests, through the form.
  clan->Open();
  ASSERT_TRUE(Pump([&] { return clan->_listPanel->activeSelf(); }));
  clan->CreateOpen();
  clan->_createName->SetText("Lantern Crew");
  clan->CreateJoinNext();  // "Request Only"
  clan->CreateConfirm();
  ASSERT_TRUE(Pump([&] { return !clan->isActive(); })) << "the create answer closes the window";
  // The window closes on the create answer, but the clan id reaches `data` only with a later sync,
  // so this is a second wait.
  ASSERT_TRUE(Pump([&] { return user->data.clanID > 0; })) << "the sync brought forward shows the clan";
  EXPECT_EQ(user->data.clanRank, 1);
  const std::int64_t clanID = user->data.clanID;

  // Bravo asks to join; Alpha accepts in the request panel.
  LogInBravo();
  ASSERT_TRUE(bravo.Request(5, Le64(clanID)));
  auto joined = bravo.Await(5);
  ASSERT_TRUE(joined);
  EXPECT_EQ(Reader{joined->body}.I32(), 7) << "a request recorded";
  clan->Open();
  ASSERT_TRUE(Pump([&] { return clan->_profilePanel->activeSelf(); }));
  EXPECT_EQ(clan->_profileName->text, "Lantern Crew");
  clan->RequestsOpen();
  ASSERT_TRUE(Pump([&] { return clan->requestItems.size() == 1; }));
  EXPECT_EQ(clan->requestItems[0]->_name->text, "Bravo");
  clan->requestItems[0]->_acceptButton->onClick.Invoke();
  // The list keeps its entry after the row is destroyed; the handle turning false is the sign,
  // which is why index 0 can still be read.
  ASSERT_TRUE(Pump([&] { return !clan->requestItems[0]; })) << "an accepted request's row goes";
  EXPECT_EQ(BravoSync().clanID, clanID);

  // Both chat in the clan chat: Alpha through the window, Bravo on the wire.
  user->RushSyncRequest();
  ASSERT_TRUE(Pump([&] { return !user->updating; }));
  chat->Open();
  ASSERT_EQ(chat->type, Data::ChatType::clan);
  std::set<std::string> expected;
  // Six rounds give twelve distinct texts, "alpha 0" to "bravo 5". Bravo's text goes out without
  // waiting for Alpha's to be answered, so the two may reach the server in either order.
  for (int i = 0; i < 6; ++i) {
    const std::string mine = "alpha " + std::to_string(i), theirs = "bravo " + std::to_string(i);
    // Waits until the window has finished its previous message, so that no text of Alpha's is
    // entered while one is still under way.
    ASSERT_TRUE(Pump([&] { return !chat->sending; }));
    chat->_inputMessage->SetText(mine);
    chat->Send();
    ASSERT_TRUE(bravo.Request(12, Cat({WireText(theirs), Le32(2), Le64(clanID)})));
    auto sent = bravo.Await(12);
    ASSERT_TRUE(sent);
    EXPECT_EQ(Reader{sent->body}.I32(), 1);
    expected.insert(mine);
    expected.insert(theirs);
  }
  // Equal sets mean that nothing is missing and nothing foreign is shown, whatever the order of
  // arrival.
  ASSERT_TRUE(Pump([&] { return ClanChatTexts() == expected; }, Ms(15000)));
  // Catches what the set of texts cannot: a message shown twice would give thirteen rows but only
  // twelve ids.
  std::set<std::int64_t> ids;
  for (const auto& h : chat->clanChats) ids.insert(h->id());
  EXPECT_EQ(ids.size(), chat->clanChats.size()) << "no message shown twice";
  // Bravo reads the same twelve.
  ASSERT_TRUE(bravo.Request(11, Cat({Le32(2), Le64(0)})));
  auto read = bravo.Await(11);
  ASSERT_TRUE(read);
  Reader rr{read->body};
  EXPECT_EQ(Data::Deserialize<std::vector<Data::CharMessage>>(rr.Str()).size(), 12u);
  chat->Close();

  // Alpha kicks Bravo from the member list; Bravo is told.
  clan->Open();
  ASSERT_TRUE(Pump([&] { return clan->clanMembers.size() == 2; }));
  UI_ClanMember* bravoRow = nullptr;
  for (const auto& h : clan->clanMembers)
    if (h->id() == bravoID) bravoRow = h.Get();
  ASSERT_TRUE(bravoRow);
  // The button is checked to be shown first, because Invoke below calls its handlers directly
  // instead of going through a click.
  ASSERT_TRUE(bravoRow->_kickButton->gameObject()->activeSelf());
  bravoRow->_kickButton->onClick.Invoke();
  // Counts live handles rather than entries, since a removed row may leave a dead handle in the
  // list.
  ASSERT_TRUE(Pump([&] {
    std::size_t live = 0;
    for (const auto& h : clan->clanMembers) live += h ? 1 : 0;
    return live == 1;
  }));
  // The server sends this unasked. Await passes over other frames that came in before it, such as
  // those caused by the chat.
  auto pushed = bravo.Await(18);
  ASSERT_TRUE(pushed);
  Reader pr{pushed->body};
  EXPECT_EQ(pr.I64(), bravoID);
  EXPECT_EQ(pr.I32(), -1);
  EXPECT_LE(BravoSync().clanID, 0);
}

// The process is killed with no farewell on the wire, so the client has to notice the loss from
// the socket itself.
TEST_F(SessionAgainstKxrealtime, AKilledServerShowsAsADisconnectAndTheSessionEnds) {
  server->Kill();
  ASSERT_TRUE(Pump([&] { return !user->connected; }));
  EXPECT_FALSE(client->isConnected());
  clan->Open();  // the window opens; nothing is sent without a session
  EXPECT_TRUE(clan->isActive());
}

}  // namespace
}  // namespace kx::realtime::test
