/*
 * Drives the clan and chat windows against a scripted server. A test logs in, opens a window or
 * presses a button, takes the outgoing request with NextRequest and checks its id and bytes, then
 * feeds back a reply with Answer and pumps until the window shows it. Requests queue up in the
 * order they are sent, so the sync after login and the chat poll must be taken out before the
 * request under test. The fixture builds both windows on one canvas with a small two-colour
 * palette, and tests reach widgets by object name or through the windows' row handles.
 */
#include <gtest/gtest.h>

#include "engine/ui/build.h"
#include "game/core/censor.h"
#include "game/core/session_manager.h"
#include "game/realtime/realtime_windows.h"
#include "game/realtime/record_xml.h"
#include "game/realtime/ui_chat.h"
#include "game/realtime/ui_clan.h"
#include "session_fixture.h"

namespace kx::realtime::test {
namespace {

// A war id of -1 stands for a member who is not at war; any test that needs a member who cannot be
// kicked passes a real id such as 3.
Data::ClanMember Member(std::int64_t id, const char* name, std::int32_t rank, std::int32_t townHall, std::int64_t war = -1) {
  Data::ClanMember m;
  m.id = id;
  m.name = name;
  m.rank = rank;
  m.townHallLevel = townHall;
  m.warID = war;
  return m;
}

// Name and text are derived from the id, so message 35 is "N35" saying "m35". The default time is
// the one the chat shows as "12/27/2026 1:00:00 AM"; pass an empty string to get the server's time
// instead.
Data::CharMessage Message(std::int64_t id, Data::ChatType type, std::string time = "2026-12-27T01:00:00Z") {
  Data::CharMessage m;
  m.id = id;
  m.type = type;
  m.name = "N" + std::to_string(id);
  m.message = "m" + std::to_string(id);
  m.time = std::move(time);
  return m;
}

class WindowsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Two colours per palette are the least that let a test tell a step forward from a wrap to the
    // end. The first background entry is also what a clan with an unreadable colour falls back to.
    style.backgroundColors = {"FFFFFF", "1E3A8A"};
    style.patternColors = {"000000", "FACC15"};
    layer = ui::CreateCanvas(*engine, "Windows")->gameObject();
    clan = BuildClanWindow(*layer, style);
    chat = BuildChatWindow(*layer, style);
    RunFrames(1);
  }
  template <class T>
  T* Named(const char* name) {
    return ui::FindChild<T>(layer, name);
  }
  // Looks at the whole parent chain, so a widget inside a closed window or a hidden panel counts
  // as not shown even if its own flag is on. A name that is not found also gives false.
  bool Shown(const char* name) {
    GameObject* o = ui::FindChild(layer, name);
    return o && o->activeInHierarchy();
  }
  // False can mean missing, hidden or greyed out. A test that needs to know which one pairs this
  // with Shown, as the full-clan test does for Join.
  bool Usable(const char* name) {
    auto* b = Named<ui::Button>(name);
    return b && b->interactable && b->gameObject()->activeInHierarchy();
  }
  // Skips handles whose row has been destroyed and keeps the order of the rest. Counting through
  // this gives the live rows even while the window's own list still holds a dead handle.
  template <class Row>
  std::vector<Row*> Rows(const std::vector<Handle<Row>>& handles) {
    std::vector<Row*> out;
    for (const auto& h : handles)
      if (Row* r = h.Get()) out.push_back(r);
    return out;
  }

  RealtimeWindowStyle style;
  GameObject* layer = nullptr;
  UI_Clan* clan = nullptr;
  UI_Chat* chat = nullptr;
};

// The cases cover a single page, a middle page, the last page and an empty page. The empty one
// claims to be 2 of 3, yet all paging is off, so the buttons depend on the clans received as well
// as on the page numbers.
TEST_F(WindowsTest, APlayerWithoutAClanSeesTheListWithItsPaging) {
  LogIn("pw", 0, 0);
  ASSERT_TRUE(NextRequest());  // second sync
  clan->Open();
  auto q = NextRequest();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->id, 4);
  EXPECT_EQ(q->body, Le32(0));
  struct Case {
    std::int32_t page, pages, clans;
    bool forward, back;
  } const cases[] = {{1, 1, 2, false, false}, {2, 3, 1, true, true}, {3, 3, 1, false, true}, {2, 3, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.pages));
    Data::ClansList list;
    list.page = c.page;
    list.pagesCount = c.pages;
    for (int i = 0; i < c.clans; ++i) {
      Data::Clan k;
      k.id = 10 + i;
      k.name = "Clan " + std::to_string(i);
      k.pattern = 99;            // out of range: the first picture
      k.backgroundColor = "zz";  // not a colour: the default
      list.clans.push_back(k);
    }
    Answer(4, WireText(Data::Serialize(list)));
    const std::string page = std::to_string(c.page) + "/" + std::to_string(c.pages);
    // The page label tells when the answer has been applied. Neighbouring cases have different
    // labels (1/1, 2/3, 3/3, 2/3), so the wait cannot be met by text left from the case before;
    // keep that when adding cases.
    ASSERT_TRUE(Pump([&] { return Named<ui::Text>("Page")->text == page; }));
    EXPECT_EQ(clan->clanItems.size(), static_cast<std::size_t>(c.clans));
    EXPECT_TRUE(Shown("List"));
    EXPECT_TRUE(Shown("Create"));
    EXPECT_EQ(Usable("Next"), c.forward);
    EXPECT_EQ(Usable("Last"), c.forward);
    EXPECT_EQ(Usable("Previous"), c.back);
    EXPECT_EQ(Usable("First"), c.back);
    if (c.clans == 2) {
      EXPECT_EQ(clan->clanItems[1]->_nameText->text, "Clan 1");
      // Selecting a row asks for that clan.
      clan->clanItems[1]->_button->onClick.Invoke();
      auto open = NextRequest();
      ASSERT_TRUE(open);
      EXPECT_EQ(open->id, 3);
      // The body is two 64-bit numbers, and the second is the clan asked for: row 1 was built with
      // id 10 + 1 = 11.
      BodyReader r{open->body};
      EXPECT_EQ(r.I64(), 0);
      EXPECT_EQ(r.I64(), 11);
    }
  }
}

TEST_F(WindowsTest, AClanMemberSeesTheProfileWithMembersInOrderAndKickRights) {
  struct Case {
    std::int32_t viewerRank;
    std::vector<bool> kickShown;  // rows in town-hall order: member, leader, coleader, member at war
  } const cases[] = {{1, {true, false, false, true}}, {2, {true, true, false, true}}, {0, {false, false, false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("viewer rank " + std::to_string(c.viewerRank));
    // The loop logs in again with another rank on the same user, so the connected flag left by the
    // previous pass is cleared first.
    user->connected = false;
    LogIn("pw", 7, c.viewerRank);
    ASSERT_TRUE(NextRequest());
    clan->Open();
    auto q = NextRequest();
    ASSERT_TRUE(q);
    EXPECT_EQ(q->id, 3);
    Data::Clan k;
    k.id = 7;
    k.name = "Sevens";
    k.backgroundColor = "0";
    // Sent with town halls 2, 1, 4, 3, so the expected order Mem, Lead, Co, War can only come from
    // sorting by town hall, not from arrival order or id.
    k.members = {Member(2, "Lead", 1, 2), Member(1, "Mem", 0, 1), Member(4, "War", 0, 4, 3), Member(3, "Co", 2, 3)};
    Answer(3, Cat({Bytes{1}, WireText(Data::Serialize(k))}));
    ASSERT_TRUE(Pump([&] { return clan->clanMembers.size() == 4; }));
    EXPECT_TRUE(Shown("Profile"));
    EXPECT_TRUE(Shown("Leave"));
    EXPECT_TRUE(Shown("Edit"));
    EXPECT_FALSE(Shown("Join"));
    EXPECT_EQ(clan->profileClan->backgroundColor, "FFFFFF");
    const auto rows = Rows(clan->clanMembers);
    std::vector<std::string> names;
    for (auto* r : rows) names.push_back(r->_nameText->text);
    EXPECT_EQ(names, (std::vector<std::string>{"Mem", "Lead", "Co", "War"}));
    EXPECT_EQ(rows[2]->_rankText->text, "Co-Leader");
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i]->_kickButton->gameObject()->activeSelf(), c.kickShown[i]) << names[i];
    // Being at war does not hide the button. It is shown to a viewer with kick rights but cannot
    // be pressed.
    if (c.kickShown[3]) {
      EXPECT_FALSE(rows[3]->_kickButton->interactable) << "a member at war cannot be kicked";
    }
    clan->Close();
  }
}

// The reply to a kick is the member id and a result code. Code 10 leaves the row and enables its
// button again, 1 removes the row, and -1 comes with a message and closes the whole window.
TEST_F(WindowsTest, KickAnswersRemoveTheRowOrGiveTheButtonBackAndMinusOneClosesTheWindow) {
  LogIn("pw", 7, 1);
  ASSERT_TRUE(NextRequest());
  clan->Open();
  ASSERT_TRUE(NextRequest());
  Data::Clan k;
  k.id = 7;
  k.members = {Member(1, "A", 0, 1), Member(2, "B", 0, 2)};
  Answer(3, Cat({Bytes{1}, WireText(Data::Serialize(k))}));
  ASSERT_TRUE(Pump([&] { return clan->clanMembers.size() == 2; }));
  // A raw pointer to the row of member 1, valid only until the answer with code 1 destroys that
  // row. After that the test counts rows through their handles and no longer touches it.
  UI_ClanMember* a = clan->clanMembers[0].Get();
  a->_kickButton->onClick.Invoke();
  EXPECT_FALSE(a->_kickButton->interactable);
  auto kick = NextRequest();
  ASSERT_TRUE(kick);
  EXPECT_EQ(kick->id, 18);
  EXPECT_EQ(kick->body, Le64(1));
  Answer(18, Cat({Le64(1), Le32(10)}));
  ASSERT_TRUE(Pump([&] { return a->_kickButton->interactable; }));
  Answer(18, Cat({Le64(1), Le32(1)}));
  ASSERT_TRUE(Pump([&] { return Rows(clan->clanMembers).size() == 1; }));
  // Id 5 matches neither listed member, so the window has to close on the code alone.
  Answer(18, Cat({Le64(5), Le32(-1), WireText("You were kicked from the clan.")}));
  ASSERT_TRUE(Pump([&] { return !clan->isActive(); }));
  EXPECT_FALSE(Shown("Clan Window"));
}

// Calls ClanOpen directly with a local clan, so the limit can be tested on both sides without a
// server reply: at clanMaxMembers Join is visible but disabled, and with one member fewer it can
// be pressed.
TEST_F(WindowsTest, AFullClanShowsJoinDisabled) {
  LogIn("pw", 0, 0);
  ASSERT_TRUE(NextRequest());
  Data::Clan k;
  k.id = 3;
  for (int i = 0; i < Data::clanMaxMembers; ++i) k.members.push_back(Member(100 + i, "M", 0, i));
  clan->Open();
  ASSERT_TRUE(NextRequest());
  clan->ClanOpen(k);
  EXPECT_TRUE(Shown("Join"));
  EXPECT_FALSE(Usable("Join"));
  k.members.pop_back();
  clan->ClanOpen(k);
  EXPECT_TRUE(Usable("Join"));
  Named<ui::Button>("Join")->onClick.Invoke();
  auto join = NextRequest();
  ASSERT_TRUE(join);
  EXPECT_EQ(join->id, 5);
  EXPECT_EQ(join->body, Le64(3));
}

// Each choice is a ring. Trophies step back from 0 to 5500 and forward to 0 again, and the pattern
// colour, which starts with no position (-1), goes backward to the last of the two entries.
TEST_F(WindowsTest, TheFormWrapsItsChoicesAndSendsOnlyANameOfThreeOrMore) {
  LogIn("pw", 0, 0);
  ASSERT_TRUE(NextRequest());
  clan->Open();
  ASSERT_TRUE(NextRequest());
  clan->CreateOpen();
  EXPECT_TRUE(Shown("Form"));
  EXPECT_EQ(clan->_createJoinText->text, "Anyone Can Join");
  clan->CreateJoinNext();
  EXPECT_EQ(clan->_createJoinText->text, "Request Only");
  clan->CreateJoinNext();
  EXPECT_EQ(clan->_createJoinText->text, "Closed");
  clan->CreateJoinPrev();
  EXPECT_EQ(clan->clanToSave.joinType, Data::ClanJoinType::TakingJoinRequests);
  clan->CreateTrophiesPrev();
  EXPECT_EQ(clan->_createTrophiesText->text, "5500");
  clan->CreateTrophiesNext();
  EXPECT_EQ(clan->_createTrophiesText->text, "0");
  // Colours: from white (position 0) forward to the second, and the pattern from -1 backward.
  clan->UpdateBGColor(true);
  EXPECT_EQ(clan->clanToSave.backgroundColor, "1E3A8A");
  clan->UpdatePatternColor(false);
  EXPECT_EQ(clan->clanToSave.patternColor, "FACC15");

  // Six characters long but two after trimming, so this passes only if the length is checked on
  // the trimmed name.
  clan->_createName->SetText("  ab  ");
  clan->CreateConfirm();
  EXPECT_TRUE(Quiet(3)) << "a two-letter name is refused";
  clan->_createName->SetText(" Abc ");
  clan->CreateConfirm();
  auto create = NextRequest();
  ASSERT_TRUE(create);
  EXPECT_EQ(create->id, 8);
  // The reads must follow the wire order, since each one moves the reader on. The pattern colour
  // comes before the background colour.
  BodyReader r{create->body};
  EXPECT_EQ(r.Str(), "Abc");
  EXPECT_EQ(r.I32(), 0);
  EXPECT_EQ(r.I32(), 0);
  EXPECT_EQ(r.I32(), 0);
  EXPECT_EQ(r.Str(), "FACC15");
  EXPECT_EQ(r.Str(), "1E3A8A");
  EXPECT_EQ(r.I32(), 1);
  EXPECT_TRUE(Shown("Form")) << "the form stays open";
  // Raised above zero so that the check after the answer can see the timer being brought down.
  user->timer = 5;
  Answer(8, Le32(1));
  ASSERT_TRUE(Pump([&] { return !clan->isActive(); }));
  EXPECT_LE(user->timer, 0.f) << "the sync is brought forward";
}

TEST_F(WindowsTest, JoinRequestsKeepTheirOrderAndTheirAnswersRemoveOrRestoreRows) {
  LogIn("pw", 7, 2);
  ASSERT_TRUE(NextRequest());
  clan->RequestsOpen();
  auto q = NextRequest();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->id, 9);
  std::vector<Data::JoinRequest> requests(3);
  for (int i = 0; i < 3; ++i) {
    // Ids run downward, 30, 29, 28, while names run upward. A list sorted by id would show R2
    // first, so the test proves that the server's order is kept.
    requests[i].id = 30 - i;
    requests[i].name = "R" + std::to_string(i);
  }
  Answer(9, WireText(Data::Serialize(requests)));
  ASSERT_TRUE(Pump([&] { return clan->requestItems.size() == 3; }));
  EXPECT_EQ(clan->requestItems[0]->_name->text, "R0");
  EXPECT_EQ(clan->requestItems[2]->_name->text, "R2");
  UI_ClanJoinRequest* second = clan->requestItems[1].Get();
  // Accepting locks the reject button too, so one request cannot get two answers at once. The body
  // is the id 29 followed by 1 for accept.
  second->_acceptButton->onClick.Invoke();
  EXPECT_FALSE(second->_rejectButton->interactable);
  auto answer = NextRequest();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->id, 10);
  EXPECT_EQ(answer->body, Cat({Le64(29), Bytes{1}}));
  // This reply is only a code, with no request id, so the window must remember which row is
  // waiting. Code 5 enables that row again and clears the shared active mark; without that the
  // reject below could not be sent.
  Answer(10, Le32(5));
  ASSERT_TRUE(Pump([&] { return second->_rejectButton->interactable; }));
  EXPECT_FALSE(UI_ClanJoinRequest::active);
  second->_rejectButton->onClick.Invoke();
  ASSERT_TRUE(NextRequest());
  Answer(10, Le32(1));
  ASSERT_TRUE(Pump([&] { return Rows(clan->requestItems).size() == 2; }));
}

TEST_F(WindowsTest, ChatPollsItsTabKeepsTheNewestThirtyAndDropsMessagesAlreadyShown) {
  LogIn("pw", 0, 0);
  ASSERT_TRUE(NextRequest());
  chat->Open();
  EXPECT_EQ(chat->type, Data::ChatType::global);
  EXPECT_FALSE(Usable("Conference Tab")) << "no clan: the clan tab cannot be chosen";
  auto q = NextRequest();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->id, 11);
  EXPECT_EQ(q->body, Cat({Le32(1), Le64(0)}));
  std::vector<Data::CharMessage> batch;
  // 35 messages with room for 30: ids 1 to 5 are dropped and the oldest one kept is 6.
  for (int i = 1; i <= 35; ++i) batch.push_back(Message(i, Data::ChatType::global));
  Answer(11, Cat({WireText(Data::Serialize(batch)), Le32(1)}));
  ASSERT_TRUE(Pump([&] { return !chat->updating; }));
  ASSERT_EQ(chat->globalChats.size(), 30u);
  EXPECT_EQ(chat->globalChats.front()->id(), 6);
  EXPECT_EQ(chat->globalChats.back()->_timeText->text, "12/27/2026 1:00:00 AM");
  // The next poll, two seconds on, carries the newest id held.
  auto next = NextRequest(Ms(3000));
  for (int i = 0; i < 200 && !next; ++i) next = NextRequest(Ms(20));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->body, Cat({Le32(1), Le64(35)}));
  // A repeated message (35) and two new ones: 35 is not shown again.
  batch = {Message(35, Data::ChatType::global), Message(36, Data::ChatType::global, ""), Message(37, Data::ChatType::global)};
  Answer(11, Cat({WireText(Data::Serialize(batch)), Le32(1)}));
  ASSERT_TRUE(Pump([&] { return !chat->updating; }));
  ASSERT_EQ(chat->globalChats.size(), 30u);
  // Ids 6 to 35 were held and only 36 and 37 are new, which makes 32, so 6 and 7 go and 8 is
  // first. If the repeated 35 had been counted, the first would be 9.
  EXPECT_EQ(chat->globalChats.front()->id(), 8);
  std::vector<std::int64_t> ids;
  for (auto* r : Rows(chat->globalChats)) ids.push_back(r->id());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 35), 1);
  EXPECT_EQ(chat->globalChats[chat->globalChats.size() - 2]->_timeText->text, "12/27/2026 1:02:03 AM")
      << "an empty time shows the server's time";
}

TEST_F(WindowsTest, ChatSendsTrimmedTextLocksUntilTheAnswerAndStopsWaitingForLostAnswers) {
  LogIn("pw", 7, 0);
  ASSERT_TRUE(NextRequest());
  chat->Open();
  EXPECT_EQ(chat->type, Data::ChatType::clan);
  EXPECT_EQ(chat->_chatLabelText->text, "Conference");
  ASSERT_TRUE(NextRequest());  // the poll
  auto* input = chat->_inputMessage.Get();
  // Spaces only trim to nothing, so Send must return before it locks the input; otherwise the
  // player would wait for an answer to a message that never left.
  input->SetText("   ");
  chat->Send();
  EXPECT_FALSE(chat->sending);
  EXPECT_TRUE(input->interactable);
  input->SetText("  hello team ");
  chat->Send();
  EXPECT_FALSE(input->interactable);
  auto send = NextRequest();
  ASSERT_TRUE(send);
  EXPECT_EQ(send->id, 12);
  EXPECT_EQ(send->body, Cat({WireText("hello team"), Le32(2), Le64(7)}));
  Answer(12, Le32(1));
  ASSERT_TRUE(Pump([&] { return !chat->sending; }));
  EXPECT_TRUE(input->interactable);
  EXPECT_EQ(input->text(), "");
  // An answer that never comes: the input is usable again after about three chat periods.
  input->SetText("lost");
  chat->Send();
  // Turns the timeout into frames of 0.02 s and adds two for rounding. With three periods of two
  // seconds that is 300 + 2 = 302 frames.
  RunFrames(static_cast<int>(UI_Chat::kAnswerTimeoutPeriods * Data::chatSyncPeriod / 0.02f) + 2);
  EXPECT_FALSE(chat->sending);
  EXPECT_TRUE(input->interactable);
}

TEST_F(WindowsTest, AChatAnswerAfterCloseIsIgnoredAndOpeningAgainPollsAtOnce) {
  LogIn("pw", 0, 0);
  ASSERT_TRUE(NextRequest());
  chat->Open();
  ASSERT_TRUE(NextRequest());
  chat->Close();
  RunFrames(10);
  EXPECT_FALSE(Shown("Chat Window"));
  Answer(11, Cat({WireText(Data::Serialize(std::vector<Data::CharMessage>{Message(1, Data::ChatType::global)})), Le32(1)}));
  RunFrames(5);
  EXPECT_TRUE(chat->globalChats.empty());
  // The ignored answer does not clear the flag, so it is still set when the window opens again.
  // Open must therefore poll regardless of it, or the chat would stay stuck.
  EXPECT_TRUE(chat->updating);
  chat->Open();
  auto q = NextRequest();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->id, 11);
}

// Both refusals are checked together by one quiet spell. "The Badword Club" is caught although the
// list has the word in lower case.
TEST_F(WindowsTest, ClanNamesAndChatTextPassTheNameFilterBeforeTheyAreSent) {
  Censor censor;
  censor.InitFromText("badword\nworse");
  auto* hub = engine->CreateObject("Session")->AddComponent<SessionManager>();
  hub->censor = &censor;
  LogIn("pw", 7, 1);
  ASSERT_TRUE(NextRequest());
  clan->CreateOpen();
  clan->_createName->SetText("The Badword Club");
  clan->CreateConfirm();
  chat->Open();
  ASSERT_TRUE(NextRequest());  // the poll
  chat->_inputMessage->SetText("you are worse");
  chat->Send();
  EXPECT_TRUE(Quiet(5)) << "nothing refused is sent";
  EXPECT_FALSE(chat->sending);
  EXPECT_EQ(chat->_inputMessage->text(), "you are worse") << "the text stays for correction";
  clan->_createName->SetText("The Good Club");
  clan->CreateConfirm();
  auto create = NextRequest();
  ASSERT_TRUE(create);
  EXPECT_EQ(create->id, 8);
  // The censor is a local and dies with this test body, while the hub lives on in the fixture's
  // engine, so the pointer is cleared first.
  hub->censor = nullptr;
}

TEST_F(WindowsTest, WithoutALoginTheWindowsSendNothing) {
  clan->Open();
  chat->Open();
  EXPECT_TRUE(Quiet(5)) << "the server serves nothing before the login";
  EXPECT_TRUE(Shown("Clan Window"));
}

}  // namespace
}  // namespace kx::realtime::test
