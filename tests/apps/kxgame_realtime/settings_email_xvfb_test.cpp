// The settings window's realtime e-mail in the game's real window: a loopback stand-in plays the
// realtime server (handshake, login, a sync carrying the e-mail it holds, then the two e-mail
// code replies), and the window is clicked and typed through as a person would. Skipped only
// when Xvfb is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game/realtime/client.h"
#include "game/realtime/record_xml.h"
#include "game/realtime/user.h"
#include "tests/apps/kxgame_realtime/realtime_game.h"
#include "tests/engine/platform/xvfb.h"
#include "tests/game/realtime/loopback/peer.h"

namespace kx {
namespace {

namespace fs = std::filesystem;
using namespace realtime::test;
using flow::At;

std::int32_t WordAt(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b.at(at + i)) << (8 * i);
  return static_cast<std::int32_t>(v);
}

// Some pixel of the canvas rectangle is toast green (the success texts).
bool Shows(flow::GameRun& run, const std::string& toast) {
  for (const std::string& t : run.driver->VisibleTexts("Announcements/AnnouncementParent"))
    if (t == toast) return true;
  return false;
}

bool AnyGreen(const Texture& t, float x0, float y0, float x1, float y1) {
  for (float y = y0; y < y1; y += 2)
    for (float x = x0; x < x1; x += 2) {
      const Color32 c = At(t, x, y);
      if (c.g > 170 && c.r < 90 && c.b < 90) return true;
    }
  return false;
}

constexpr const char* kPanel = "Main Menu Canvas/Windows/Settings/Panel/";
constexpr float kToastBand[4] = {260, 960, 1660, 1040};  // the first toast's row, canvas units

TEST(SettingsRealtimeEmail, TheWindowShowsTheServersEmailAndTakesTheCodeReplies) {
  const std::string binary = testing::FindXvfb();
  if (binary.empty()) GTEST_SKIP() << "Xvfb is not installed";
  const fs::path data = fs::temp_directory_path() / ("kx_settings_email_" + std::to_string(getpid()));
  fs::remove_all(data);
  Peer server;
  flow::XvfbGame game;
  flow::GameRun run;
  flow::OpenWithRealtimeServer(game, binary, "settings_email_game", run, data, server.port());
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  // The login scene's server manager connected while the player signed in; the stand-in shakes
  // hands, then the session logs in and syncs, the sync carrying the e-mail the server holds.
  ASSERT_TRUE(flow::GuestFromTheLoginScreen(run));
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(server.Send(TcpFrame(1, Cat({Le32(3), WireText("tok")}))));
  ASSERT_TRUE(run.RunUntil([] { return realtime::Client::current() && realtime::Client::current()->isHandshaken(); }, 300));
  ASSERT_TRUE(server.ReadFrame());
  ASSERT_TRUE(server.ReceiveDatagram());
  ASSERT_TRUE(run.MainMenu());
  auto request = [&](std::int32_t id) {
    std::optional<Bytes> f;
    run.RunUntil([&] { return (f = server.ReadFrame(Ms(5))).has_value(); }, 400);
    return f && WordAt(*f, 4) == 3 && WordAt(*f, 8) == id;
  };
  auto answer = [&](std::int32_t id, const Bytes& body) {
    ASSERT_TRUE(server.Send(TcpFrame(3, Cat({Le32(id), body}))));
  };
  ASSERT_TRUE(request(1)) << "the login";
  answer(1, WireText(realtime::Data::Serialize(realtime::Data::InitializationData{9, "issued"})));
  realtime::Data::UserData held;
  held.id = 9;
  held.email = "held@example.org";
  for (int sync = 0; sync < 2; ++sync) {  // the two back-to-back syncs of a login
    ASSERT_TRUE(request(2)) << "sync " << sync;
    answer(2, WireText(realtime::Data::Serialize(held)));
  }
  realtime::User* user = realtime::User::instance();
  ASSERT_TRUE(run.RunUntil([&] { return user->data.email == "held@example.org" && !user->updating; }, 300));

  // The e-mail view: editing and cancelling puts the server's e-mail back.
  ASSERT_TRUE(run.Click("Main Menu Canvas/Main Panel/Window Buttons/Settings"));
  ASSERT_TRUE(run.Click(std::string(kPanel) + "Update Email"));
  ASSERT_TRUE(run.driver->Type(std::string(kPanel) + "Contact Email", "typo@"));
  ASSERT_TRUE(run.Click(std::string(kPanel) + "Cancel Email"));
  EXPECT_EQ(run.driver->ReadText(std::string(kPanel) + "Contact Email"), "held@example.org");
  EXPECT_FALSE(run.driver->Interactable(std::string(kPanel) + "Contact Email"));

  // A new contact e-mail; the server mails a code, then confirms it.
  ASSERT_TRUE(run.Click(std::string(kPanel) + "Update Email"));
  ASSERT_TRUE(run.driver->Type(std::string(kPanel) + "Contact Email", "coach@example.org"));
  ASSERT_TRUE(run.Click(std::string(kPanel) + "Save Email"));
  ASSERT_TRUE(run.ToastsGone());
  answer(15, Cat({Le32(1), Le32(300)}));
  ASSERT_TRUE(run.RunUntil([&] { return run.driver->Visible(std::string(kPanel) + "Auth Code"); }, 300));
  EXPECT_TRUE(Shows(run, "Success! Check your email for an authentication code!"));
  {
    const Texture s = run.Shot("1_code_mailed");
    EXPECT_TRUE(AnyGreen(s, kToastBand[0], kToastBand[1], kToastBand[2], kToastBand[3])) << "the green notice";
  }
  ASSERT_TRUE(run.ToastsGone());
  answer(16, Cat({Le32(1), WireText("pw-from-server")}));
  ASSERT_TRUE(run.RunUntil([&] { return user->data.email == "coach@example.org"; }, 300)) << "the session's e-mail";
  EXPECT_FALSE(run.driver->Visible(std::string(kPanel) + "Auth Code")) << "opened again";
  EXPECT_TRUE(Shows(run, "Success! Your email and account have been verified!"));
  EXPECT_TRUE(run.driver->Visible(std::string(kPanel) + "Update Email"));
  {
    const Texture s = run.Shot("2_code_confirmed");
    EXPECT_TRUE(AnyGreen(s, kToastBand[0], kToastBand[1], kToastBand[2], kToastBand[3])) << "the green notice";
  }
  ASSERT_TRUE(run.Click(std::string(kPanel) + "Update Email"));
  ASSERT_TRUE(run.Click(std::string(kPanel) + "Cancel Email"));
  EXPECT_EQ(run.driver->ReadText(std::string(kPanel) + "Contact Email"), "coach@example.org");
  ASSERT_TRUE(run.Click(std::string(kPanel) + "Close"));

  run.Stop();
  fs::remove_all(data);
}

}  // namespace
}  // namespace kx
