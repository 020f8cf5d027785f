// The main menu's "Clans" and "Chat" in a real window on a private Xvfb display, against the
// kxrealtime process, clicked and typed through as a person would while a second player on the
// wire joins the clan and chats. Each screen is saved as a PNG and checked by its pixels.
// Skipped only when Xvfb is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game/realtime/record_xml.h"
#include "game/realtime/ui_chat.h"
#include "game/realtime/ui_clan.h"
#include "game/realtime/user.h"
#include "game/shell/main_menu.h"
#include "game/shell/start_loading.h"
#include "tests/apps/kxgame_realtime/realtime_game.h"
#include "tests/apps/kxrealtime/support/realtime_server_process.h"
#include "tests/engine/platform/xvfb.h"
#include "tests/game/realtime/server/wire_client.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using realtime::test::Reader;
using realtime::test::WireClient;
using namespace realtime::test;
using flow::At;
using flow::Describe;

bool Blue(Color32 c) { return c.b > c.r + 40 && c.b > 90; }
bool White(Color32 c) { return c.r > 225 && c.g > 225 && c.b > 225; }
bool Dark(Color32 c) { return c.r < 60 && c.g < 60 && c.b < 80; }
// Some pixel of the canvas rectangle is yellowish (the names of the chat rows).
bool AnyYellow(const Texture& t, float x0, float y0, float x1, float y1) {
  for (float y = y0; y < y1; y += 2)
    for (float x = x0; x < x1; x += 2) {
      const Color32 c = At(t, x, y);
      if (c.r > 180 && c.g > 140 && c.b < 110) return true;
    }
  return false;
}

constexpr const char* kWindows = "Main Menu Canvas/Windows";

TEST(ClanAndChatWindows, OpenedFromTheMainMenuWithASecondPlayerOnTheServer) {
  const std::string binary = testing::FindXvfb();
  if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
  const fs::path data = fs::temp_directory_path() / ("kx_clan_chat_" + std::to_string(getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  rtserver::test::RealtimeServerProcess server(data / "realtime.db");
  ASSERT_NE(server.port(), 0);
  flow::XvfbGame game;
  flow::GameRun run;
  run.framePauseMicros = 1000;  // the realtime server answers from its own process
  flow::OpenWithRealtimeServer(game, binary, "clan_chat_game", run, data, server.port());
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  // Sign in as the guest; the session logs in to the realtime server by itself.
  ASSERT_TRUE(flow::GuestFromTheLoginScreen(run));
  ASSERT_TRUE(run.RunUntil([] { return MainMenuUIManager::instance() && MainMenuUIManager::instance()->isInit; }, 2000));
  run.app->engine().RunFrame();
  if (run.driver->Visible(std::string(kWindows) + "/Welcome")) run.Click(std::string(kWindows) + "/Welcome/Panel/OK");
  realtime::User* user = realtime::User::instance();
  ASSERT_TRUE(user);
  ASSERT_TRUE(run.RunUntil([&] { return user->connected && !user->updating; }, 2000)) << "the session logged in";
  run.Shot("1_main_menu");

  // The clan window: a player without a clan sees the (empty) list and the create button.
  ASSERT_TRUE(run.Click("Main Menu Canvas/Main Panel/Window Buttons/Clans"));
  const std::string clanWindow = std::string(kWindows) + "/Clan Window";
  ASSERT_TRUE(run.RunUntil([&] { return run.driver->Visible(clanWindow + "/List"); }, 300));
  {
    const Texture s = run.Shot("2_clan_list");
    EXPECT_TRUE(Blue(At(s, 960 + 560, 540 - 390))) << "create button " << Describe(At(s, 1520, 150));
    EXPECT_TRUE(Dark(At(s, 200, 800))) << "window backdrop " << Describe(At(s, 200, 800));
  }
  ASSERT_TRUE(run.Click(clanWindow + "/List/Create"));
  ASSERT_TRUE(run.driver->Visible(clanWindow + "/Form"));
  ASSERT_TRUE(run.driver->Type(clanWindow + "/Form/Name", "Night Owls")) << run.driver->error();
  run.Shot("3_clan_form");
  ASSERT_TRUE(run.Click(clanWindow + "/Form/Confirm"));
  ASSERT_TRUE(run.RunUntil([&] { return !run.driver->Visible(clanWindow); }, 300)) << "created: the window closes";
  ASSERT_TRUE(run.RunUntil([&] { return user->data.clanID > 0; }, 300));
  const std::int64_t clanID = user->data.clanID;

  // A second player joins the clan (anyone can join) and says hello in the clan chat.
  WireClient bravo;
  ASSERT_TRUE(bravo.Connect(server.port()));
  ASSERT_TRUE(bravo.Request(1, Cat({WireText("device-bravo"), WireText(""), WireText("Bravo")})));
  ASSERT_TRUE(bravo.Await(1));
  ASSERT_TRUE(bravo.Request(5, Le64(clanID)));
  auto joined = bravo.Await(5);
  ASSERT_TRUE(joined);
  ASSERT_EQ(Reader{joined->body}.I32(), 1);
  ASSERT_TRUE(bravo.Request(12, Cat({WireText("hello from bravo"), Le32(2), Le64(clanID)})));
  ASSERT_TRUE(bravo.Await(12));

  // The clan's profile with both members.
  ASSERT_TRUE(run.Click("Main Menu Canvas/Main Panel/Window Buttons/Clans"));
  auto* clan = realtime::UI_Clan::instance();
  ASSERT_TRUE(run.RunUntil([&] { return run.driver->Visible(clanWindow + "/Profile") && clan->clanMembers.size() == 2; }, 300));
  EXPECT_EQ(run.driver->ReadText(clanWindow + "/Profile/Name"), "Night Owls");
  ASSERT_TRUE(run.ToastsGone());
  {
    const Texture s = run.Shot("4_clan_profile");
    EXPECT_TRUE(White(At(s, 960 - 640 + 70, 540 + 300 + 70))) << "badge background " << Describe(At(s, 390, 910));
    EXPECT_TRUE(Blue(At(s, 960 - 220, 540 + 170))) << "leave button " << Describe(At(s, 740, 710));
  }
  ASSERT_TRUE(run.Click(clanWindow + "/Close"));

  // The chat window opens on the clan tab, shows Bravo's message, and sends one of ours.
  ASSERT_TRUE(run.Click("Main Menu Canvas/Main Panel/Window Buttons/Chat"));
  auto* chat = realtime::UI_Chat::instance();
  const std::string chatWindow = std::string(kWindows) + "/Chat Window/Panel";
  ASSERT_TRUE(run.RunUntil([&] { return chat->clanChats.size() == 1; }, 300));
  EXPECT_EQ(run.driver->ReadText(chatWindow + "/Title"), "Conference");
  // The panel scales in over 0.1 s; a click lands where the controls are once it has.
  ASSERT_TRUE(run.RunUntil([&] { return chat->_panel->transform().localScale.x == 1.f; }, 50));
  ASSERT_TRUE(run.driver->Type(chatWindow + "/Message", "hi bravo")) << run.driver->error();
  ASSERT_TRUE(run.Click(chatWindow + "/Send"));
  ASSERT_TRUE(run.RunUntil([&] { return chat->clanChats.size() == 2; }, 600)) << "our message comes back with a poll";
  EXPECT_EQ(chat->clanChats[1]->_messageText->text, "hi bravo");
  {
    const Texture s = run.Shot("5_chat");
    EXPECT_TRUE(AnyYellow(s, 960 - 640, 540 + 200, 960 - 100, 540 + 370)) << "the sender's name on the first row";
    EXPECT_TRUE(Blue(At(s, 960 + 520, 540 - 430))) << "send button " << Describe(At(s, 1480, 110));
  }
  ASSERT_TRUE(bravo.Request(11, Cat({Le32(2), Le64(0)})));
  auto read = bravo.Await(11);
  ASSERT_TRUE(read);
  Reader r{read->body};
  EXPECT_EQ(realtime::Data::Deserialize<std::vector<realtime::Data::CharMessage>>(r.Str()).size(), 2u);

  run.Stop();
  fs::remove_all(data);
}

}  // namespace
}  // namespace kx
