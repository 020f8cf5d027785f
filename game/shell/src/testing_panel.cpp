/*
 * Puts tester actions behind a grid of buttons and saves the drawn screen as a picture. A click
 * resolves a handle to the Testing component and runs one of its methods. That method goes through
 * OnProfile or IfTester, which ask AllowedNow before the profile, the event manager or a session
 * link is touched. Screenshots take a separate path: the key press starts a routine that waits for
 * the end of the frame and then calls TakeScreenshot.
 */
#include "game/shell/testing_panel.h"

// The makers' tools exist only in developer builds; a release build has none of them.
#if KX_DEVELOPER_TOOLS

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/storage/atomic_file.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "game/core/date_time.h"
#include "game/core/event_manager.h"
#include "game/core/game_events.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/shell/account_service.h"
#include "game/shell/main_menu.h"
#include "game/shell/shell_ui.h"

namespace kx {

namespace {

// Null without a session manager or while it holds no profile, so callers must test the result, as
// OnProfile does.
PlayerProfile* Profile() {
  SessionManager* hub = SessionManager::instance();
  return hub ? hub->currentPlayerProfile : nullptr;
}

// The event is default-constructed, so it carries no details of a real match. Without an event
// manager it is dropped silently.
template <class E>
void Queue() {
  if (EventManager* bus = EventManager::Instance()) bus->QueueEvent(E());
}

/// Runs `action` on the current profile, for testers only.
template <class F>
void OnProfile(F action) {
  // The tester check comes first, so a refusal is logged even when no profile is loaded. A missing
  // profile after that ends the action without a message.
  if (!Testing::AllowedNow()) return;
  if (PlayerProfile* p = Profile()) action(*p);
}

/// Runs `action` for testers only.
template <class F>
void IfTester(F action) {
  if (Testing::AllowedNow()) action();
}

}  // namespace

// Fails closed: a missing account service is refused just like an account without the tester flag.
bool Testing::AllowedNow() {
  AccountService* accounts = AccountService::Current();
  if (accounts && accounts->isTester()) return true;
  LogWarning("KX: test panel action refused: the account is not a tester");
  return false;
}

void Testing::ScoreTD() {
  OnProfile([](PlayerProfile& p) {
    Queue<TouchdownScoredEvent>();
    p.IncrementTouchdownsScored();
  });
}
void Testing::GameOverEventFire() {
  IfTester([] { Queue<GameOverEvent>(); });
}
void Testing::ScoreFG() {
  OnProfile([](PlayerProfile& p) {
    Queue<MadeFieldGoalEvent>();
    p.IncrementFieldGoalsMade();
    // A made kick is also an attempt, so both counters move together; raising only the first could
    // leave more goals made than attempted.
    p.IncrementFieldGoalsAttempted();
  });
}
void Testing::GainInterception() {
  OnProfile([](PlayerProfile& p) {
    Queue<InterceptionGainedEvent>();
    p.IncrementInterceptionsGained();
  });
}
void Testing::WinGame() {
  OnProfile([](PlayerProfile& p) {
    Queue<WinGameEvent>();
    p.IncrementLocalGamesWon();
    // A win also counts as a game played, which keeps wins from outrunning games.
    p.IncrementLocalGamesPlayed();
  });
}
void Testing::WinChampionshipGame() {
  OnProfile([](PlayerProfile& p) {
    Queue<WinECChampionshipEvent>();
    p.IncrementECCWins();
  });
}
void Testing::AddDelayedWinEvent() {
  IfTester([] {
    // Unlike WinGame, this appends to the session manager's own queue instead of the event
    // manager's, and it leaves the profile's counters alone.
    if (SessionManager* hub = SessionManager::instance())
      hub->inGameEventsQueue.push_back(std::make_shared<WinGameEvent>());
  });
}
void Testing::AddDelayedTDEvent() {
  IfTester([] {
    if (SessionManager* hub = SessionManager::instance())
      hub->inGameEventsQueue.push_back(std::make_shared<TouchdownScoredEvent>());
  });
}
void Testing::FireDelayedEvents() {
  IfTester([] {
    if (SessionManager* hub = SessionManager::instance()) hub->FireDelayedEvents();
  });
}
void Testing::ResetChallengePass() {
  OnProfile([](PlayerProfile& p) { p.ResetMonthlyChallengePass(); });
}
void Testing::ClearChallengeData() {
  OnProfile([](PlayerProfile& p) { p.ResetMonthlyChallengePass(); });
}
void Testing::AddTrainingSlot() {
  OnProfile([](PlayerProfile& p) { p.IncrementTrainingSlotCount(); });
}
void Testing::ResetRecoveryTime() {
  // The field takes the date as text, hence the conversion.
  OnProfile([](PlayerProfile& p) { p.lastPlayedGame = DateTime::MinValue().ToString(); });
}
void Testing::GetTime() {
  IfTester([] {
    if (BackendLink* backend = SessionLinks::Get().backend) backend->GetCurrentTime();
  });
}
void Testing::Add100Trophies() {
  OnProfile([](PlayerProfile& p) { p.IncrementTrophies(100); });
}
void Testing::Add100Diamonds() {
  OnProfile([](PlayerProfile& p) { p.IncrementDiamonds(1000); });
}
void Testing::Add1000Credits() {
  OnProfile([](PlayerProfile& p) { p.IncrementCredits(1000); });
}
void Testing::SeasonModeTimer() {
  IfTester([] {
    if (SessionManager* hub = SessionManager::instance()) hub->SetSeasonModeGameClock();
  });
}
void Testing::AddSeasonModeGameResult(int value) {
  IfTester([value] {
    if (SeasonLink* season = SessionLinks::Get().season) season->SeasonModeGameResult(value != 0);
  });
}

void Testing::SendTestNotificiation() {
  IfTester([] {
    if (NotificationLink* n = SessionLinks::Get().notifications)
      n->SendNotificationNow("Test Now Title", "Test Now Text");
  });
}
void Testing::SendDelayedTestNotification() {
  IfTester([] {
    if (NotificationLink* n = SessionLinks::Get().notifications)
      n->SendDelayedNotification("Test Later Title", "Test Later Text", DateTime::NowLocal().AddSeconds(120));
  });
}

std::filesystem::path ScreenShotter::TargetPath() const {
  const char* extension = imageType == ImageType::JPG ? ".jpg" : ".png";
  // With filepath "shots" and PNG this gives dataFolder/shots/KX_Screenshot.png. The name has no
  // counter or time in it, so repeated shots target the same file until a field changes.
  return dataFolder / filepath / (filename + extension);
}

void ScreenShotter::Update() {
  Input& keys = input ? *input : Input::Main();
  // Typing a "t" into a text box is not a screenshot.
  if (keys.GetKeyDown(Key::T) && !ui::InputField::Focused())
    routines().Start("Capture", &ScreenShotter::CaptureAtEndOfFrame, this);
}

Routine ScreenShotter::CaptureAtEndOfFrame() {
  co_await WaitEndOfFrame();  // the frame is fully drawn
  TakeScreenshot();
}

bool ScreenShotter::TakeScreenshot() {
  Renderer2D* renderer = Renderer2D::Find(engine());
  // A frame of zero width has no pixels to encode, so it is refused like a missing renderer.
  if (!renderer || renderer->Frame().Width() <= 0) {
    LogWarning("KX: no drawn screen to take a screenshot of");
    return false;
  }
  Texture shot(1, 1);
  ReadScreen(renderer->Frame(), shot);
  const std::vector<std::uint8_t> bytes = imageType == ImageType::JPG ? EncodeToJPG(shot) : EncodeToPNG(shot);
  const std::filesystem::path path = TargetPath();
  std::error_code ec;
  // Passing an error_code keeps a folder failure from throwing; success is decided by the write
  // below.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::string error;
  if (!WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error)) {
    LogError("KX: screenshot not written to " + path.string() + ": " + error);
    return false;
  }
  LogInfo("Took Screenshot: " + filename);
  return true;
}

GameObject* BuildTestingPanel(const ShellArt& art, GameObject& layer, MainMenuUIManager& menu) {
  GameObject* panel = ShellWindow(art, &layer, "Test Panel", "Test Panel", {1700, 980});
  auto* testing = panel->AddComponent<Testing>();
  struct Action {
    const char* label;
    // A pointer to member lets one loop wire every action that takes no argument.
    void (Testing::*run)();
  };
  const Action actions[] = {
      {"Score TD", &Testing::ScoreTD},
      {"Game Over", &Testing::GameOverEventFire},
      {"Score FG", &Testing::ScoreFG},
      {"Interception", &Testing::GainInterception},
      {"Win Game", &Testing::WinGame},
      {"Win Championship", &Testing::WinChampionshipGame},
      {"Delayed Win", &Testing::AddDelayedWinEvent},
      {"Delayed TD", &Testing::AddDelayedTDEvent},
      {"Fire Delayed", &Testing::FireDelayedEvents},
      {"Reset Pass", &Testing::ResetChallengePass},
      {"Clear Challenges", &Testing::ClearChallengeData},
      {"Training Slot", &Testing::AddTrainingSlot},
      {"Reset Recovery", &Testing::ResetRecoveryTime},
      {"Get Time", &Testing::GetTime},
      {"100 Trophies", &Testing::Add100Trophies},
      {"100 Diamonds", &Testing::Add100Diamonds},
      {"1000 Credits", &Testing::Add1000Credits},
      {"Season Timer", &Testing::SeasonModeTimer},
      {"Notify Now", &Testing::SendTestNotificiation},
      {"Notify Later", &Testing::SendDelayedTestNotification},
  };
  // The listeners hold this handle instead of the raw pointer, so a click after the component is
  // gone finds null and does nothing.
  const Handle<Testing> target(testing);
  auto place = [](int i) {
    // Four columns 400 apart, rows 120 apart, filled left to right. Index 5 is column 1, row 1, so
    // it lands at (-200, 160). Buttons of 380 by 100 leave gaps of 20 both ways.
    return Vec2{-600.f + 400.f * static_cast<float>(i % 4), 280.f - 120.f * static_cast<float>(i / 4)};
  };
  int i = 0;
  for (const Action& a : actions) {
    ui::Button* b = ShellButton(art, panel, a.label, a.label, place(i++), {380, 100});
    ui::FindChild<ui::Text>(b->gameObject(), "Label")->fontSize = 32;
    // The member pointer is copied into the listener because the actions array is local and gone
    // by the time of a click.
    b->onClick.AddPersistentListener([target, run = a.run] {
      if (Testing* t = target.Get()) (t->*run)();
    });
  }
  // These two need an argument, so they don't fit the table. The index runs on from 20, which puts
  // them at (-600, -320) and (-200, -320).
  for (const auto& [label, value] : {std::pair{"Season Win", 1}, std::pair{"Season Loss", 0}}) {
    ui::Button* b = ShellButton(art, panel, label, label, place(i++), {380, 100});
    ui::FindChild<ui::Text>(b->gameObject(), "Label")->fontSize = 32;
    b->onClick.AddPersistentListener([target, value = value] {
      if (Testing* t = target.Get()) t->AddSeasonModeGameResult(value);
    });
  }
  // The panel's parent is what gets shown and returned, so the panel must have one: the pointer is
  // used unchecked.
  GameObject* cover = &panel->transform().parent()->gameObject();
  if (GameObject* button = menu.testButton.Get())
    if (auto* b = button->GetComponent<ui::Button>())
      b->onClick.AddPersistentListener([h = Handle<GameObject>(cover)] {
        if (GameObject* g = h.Get()) {
          g->SetActive(true);
          // Becoming the last sibling needs the index childCount - 1; among five children that is
          // 4.
          if (Transform* p = g->transform().parent())
            g->transform().SetSiblingIndex(static_cast<int>(p->childCount()) - 1);
        }
      });
  return cover;
}

}  // namespace kx

#endif  // KX_DEVELOPER_TOOLS
