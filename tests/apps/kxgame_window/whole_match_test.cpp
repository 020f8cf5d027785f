// A whole quick-play match in a real window, played as a person plays it: keys, the mouse and a
// gamepad through the window's event pump, whole downs with no input at all, and the clock
// running out while the play selection is open. The match must reach the box score, and its
// button must leave it. On the way the screenshots must show the ball in flight on a pass and
// on a kick, the ball at the spot before the snap, the picked card marked, and readable team
// abbreviations on the scoreboard. Skipped only when Xvfb is missing.
#include <cmath>
#include <functional>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/match/state_manager.h"
#include "game/present/ui_manager.h"
#include "tests/apps/kxgame_window/window_match.h"
#include "tests/engine/platform/real_window/real_window.h"

namespace kx {
namespace {

const Color32 kBallBrown{140, 70, 30, 255};
const Color32 kPickedGold{255, 204, 25, 255};
const Color32 kMarkerGold{240, 190, 40, 255};
const Color32 kHintGold{255, 217, 51, 255};

bool Close(Color32 a, Color32 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels of `c` within `radius` frame pixels of (x, y) (origin bottom-left).
int CountNear(const Texture& shot, int x, int y, int radius, Color32 c, int tolerance = 24) {
  int n = 0;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < shot.Width() && py < shot.Height() && Close(shot.GetPixel32(px, py), c, tolerance))
        ++n;
    }
  return n;
}

float Luminance(Color32 c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r / 255.f) + 0.7152f * lin(c.g / 255.f) + 0.0722f * lin(c.b / 255.f);
}
float Contrast(Color32 a, Color32 b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The strongest contrast between the text's background (the rectangle's corner) and any pixel
// inside it: the drawn letters, when they read.
float TextContrast(const Texture& shot, int x0, int y0, int x1, int y1) {
  const Color32 background = shot.GetPixel32(x0, y0);
  float best = 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) best = std::max(best, Contrast(background, shot.GetPixel32(x, y)));
  return best;
}

class Person {
 public:
  explicit Person(testing::WindowMatch& w) : w_(w) {}

  // What the person does in this frame, from what the screen shows.
  void Act() {
    GameManager& ref = w_.referee();
    UIManager& ui = w_.ui();
    ReleaseHeld();
    const bool panelOpen = ui.offensePlaySelectOverlay->activeInHierarchy() ||
                           ui.defensePlaySelectOverlay->activeInHierarchy();
    const std::string said = ui.announcement->gameObject()->activeSelf() ? ui.announcement->text : "";
    if (wasPanelOpen_ && said.rfind("End of Quarter", 0) == 0 && said != lastSaid_) ++quartersEndedInSelection;
    lastSaid_ = said;
    if (panelOpen && !wasPanelOpen_) {
      ++selections;
      pickAt_ = w_.frames() + 20;
      mode_ = selections % 4;
      // Every third snap of his own the person leaves the whole down alone.
      idleDown_ = ref.GetWhoHasPossession() == ref.localPlayerTeam && selections % 3 == 0;
      if (idleDown_) ++idleOffenceDowns;
      else if (ref.GetWhoHasPossession() != ref.localPlayerTeam && mode_ == 2) ++idleDefenceDowns;
    }
    wasPanelOpen_ = panelOpen;
    if (panelOpen) {
      Pick(ui);
      return;
    }
    if (ui.gameOverObj->activeInHierarchy() || ref.GetGameOver()) return;
    const bool mine = ref.GetWhoHasPossession() == ref.localPlayerTeam;
    StateManager* kicker = ref.GetPlayerByPosition(Position::K);
    if (!ref.inPlay && kicker && kicker->team == ref.localPlayerTeam && ui.kickPowerBar->activeInHierarchy() &&
        !ref.kickPowerSet && !idleDown_) {
      // The bar fills; he stops it high, then stops the needle near the middle.
      if (ref.kickPowerBar->GetPowerAmount() > 0.85f) Tap(SDL_SCANCODE_SPACE);
      return;
    }
    if (!ref.inPlay && ui.kickDirectionMeter->activeInHierarchy() && kicker && kicker->team == ref.localPlayerTeam) {
      if (std::fabs(ref.kickDirectionMeter->arrowAngle) < 4.f) Tap(SDL_SCANCODE_SPACE);
      return;
    }
    StateManager* carrier = ref.currentBallCarrier;
    if (!ref.inPlay) {
      snappedAt_ = 0;
      // His quarterback waits over the ball: he snaps after a moment, unless he leaves it.
      if (mine && !idleDown_ && carrier && carrier->PlayerPosition == Position::QB &&
          carrier->GetCurrentState() == carrier->presnapState) {
        if (++presnapFrames_ == 40) Tap(SDL_SCANCODE_SPACE);
      } else {
        presnapFrames_ = 0;
      }
      return;
    }
    presnapFrames_ = 0;
    if (!mine || idleDown_ || !carrier || carrier->team != ref.localPlayerTeam) return;
    if (!snappedAt_) snappedAt_ = w_.frames();
    if (carrier->PlayerPosition == Position::QB && carrier->canPass) {
      static const SDL_Scancode throws[4] = {SDL_SCANCODE_SPACE, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L};
      if (w_.frames() == snappedAt_ + 45) Tap(throws[selections % 4]);
      return;
    }
    // A runner: he holds the arrow toward the goal he attacks.
    Hold(ref.AttacksRight(ref.localPlayerTeam) ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT);
  }

  int selections = 0, idleOffenceDowns = 0, idleDefenceDowns = 0, quartersEndedInSelection = 0;
  int keyPicks = 0, mousePicks = 0, padPicks = 0;
  /// The card the person picked last and on which side (0 offence, 1 defence); -1 before.
  int pickedCard = -1, pickedSide = 0;

 private:
  // Card i's centre in frame pixels from the top-left (the panel's layout at 1920 x 1080).
  void CardCentre(int i, float& fx, float& fy) const {
    const float scale = static_cast<float>(w_.window().FrameWidth()) / 1920.f;
    fx = (960.f - 735.f + 210.f * static_cast<float>(i)) * scale;
    fy = (540.f + 300.f) * scale;
  }
  void Pick(UIManager& ui) {
    const bool offense = ui.offensePlaySelectOverlay->activeInHierarchy();
    const std::uint64_t f = w_.frames();
    const int target = (selections * 3) % 8;
    if (mode_ == 0) {  // arrows to the card, Enter to pick
      const std::uint64_t step = f - pickAt_;
      if (f >= pickAt_ && step % 4 == 0 && static_cast<int>(step / 4) < target + 1) {
        Tap(static_cast<int>(step / 4) < target ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_RETURN);
        if (static_cast<int>(step / 4) == target) Picked(target, offense, keyPicks);
      }
    } else if (mode_ == 1) {  // a click on the card
      float x = 0, y = 0;
      CardCentre(target, x, y);
      if (f == pickAt_) w_.Mouse(x, y, true);
      if (f == pickAt_ + 2) {
        w_.Mouse(x, y, false);
        Picked(target, offense, mousePicks);
      }
    } else if (mode_ == 3) {  // the gamepad's d-pad and A
      const std::uint64_t step = f - pickAt_;
      if (f >= pickAt_ && step % 4 == 0 && static_cast<int>(step / 4) < target + 1) {
        const bool pick = static_cast<int>(step / 4) == target;
        w_.PadButton(pick ? SDL_CONTROLLER_BUTTON_A : SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        padHeld_ = pick ? SDL_CONTROLLER_BUTTON_A : SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        if (pick) Picked(target, offense, padPicks);
      }
    }
  }
  void Picked(int card, bool offense, int& count) {
    pickedCard = card;
    pickedSide = offense ? 0 : 1;
    ++count;
  }
  void Tap(SDL_Scancode k) {
    w_.Key(k, true);
    tapped_ = k;
  }
  void Hold(SDL_Scancode k) {
    if (held_ == k) return;
    if (held_ != SDL_SCANCODE_UNKNOWN) w_.Key(held_, false);
    w_.Key(k, true);
    held_ = k;
  }
  void ReleaseHeld() {
    if (tapped_ != SDL_SCANCODE_UNKNOWN) w_.Key(tapped_, false);
    tapped_ = SDL_SCANCODE_UNKNOWN;
    if (padHeld_ != SDL_CONTROLLER_BUTTON_INVALID) w_.PadButton(padHeld_, false);
    padHeld_ = SDL_CONTROLLER_BUTTON_INVALID;
    if (held_ != SDL_SCANCODE_UNKNOWN && !w_.referee().inPlay) {
      w_.Key(held_, false);
      held_ = SDL_SCANCODE_UNKNOWN;
    }
  }

  testing::WindowMatch& w_;
  bool wasPanelOpen_ = false, idleDown_ = false;
  int mode_ = 0, presnapFrames_ = 0;
  std::uint64_t pickAt_ = 0, snappedAt_ = 0;
  std::string lastSaid_;
  SDL_Scancode tapped_ = SDL_SCANCODE_UNKNOWN, held_ = SDL_SCANCODE_UNKNOWN;
  SDL_GameControllerButton padHeld_ = SDL_CONTROLLER_BUTTON_INVALID;
};

// The ball's visible sprite position on the screen (frame pixels, origin bottom-left).
bool BallOnScreen(testing::WindowMatch& w, const Transform* visual, int& x, int& y) {
  const Camera* camera = Camera::Main(w.match().engine());
  if (!camera || !visual) return false;
  const Vec3 p = camera->WorldToScreenPoint(visual->position());
  x = static_cast<int>(p.x);
  y = static_cast<int>(p.y);
  return x >= 0 && y >= 0 && x < w.window().FrameWidth() && y < w.window().FrameHeight();
}

TEST(WindowMatch, APersonPlaysAWholeMatchToTheBoxScoreAndLeavesIt) {
  testing::WindowMatch w;
  std::string why;
  testing::NoteRealWindowOpened();
  if (!w.Open(5, why)) {
    if (why.find("Xvfb is not installed") != std::string::npos) GTEST_SKIP() << why;
    FAIL() << why;
  }
  Person person(w);
  GameManager& ref = w.referee();
  UIManager& ui = w.ui();
  Renderer2D& renderer = Renderer2D::Of(w.match().engine());
  bool hintShot = false, passShot = false, kickShot = false, spotShot = false, cardShot = false, ribbonShot = false;
  int lastPicked = -1;
  const std::uint64_t kMaxFrames = 80000;
  while (!ui.gameOverObj->activeInHierarchy() && w.frames() < kMaxFrames) {
    person.Act();
    // Every fourth frame is drawn and shown, as a slow machine would.
    renderer.SetAutoRender(w.frames() % 4 == 0);
    ASSERT_TRUE(w.Step()) << "the match was left before the box score";

    int bx = 0, by = 0;
    if (!passShot && ref.pbHandler && ref.pbHandler->passing && ref.pbHandler->totalDistance > 6 &&
        ref.passBall->activeInHierarchy() && BallOnScreen(w, ref.pbHandler->vBall, bx, by)) {
      const Texture shot = w.Shot("pass_in_flight");
      ASSERT_TRUE(BallOnScreen(w, ref.pbHandler->vBall, bx, by));
      EXPECT_GE(CountNear(shot, bx, by, 14, kBallBrown), 12) << "no ball in flight at " << bx << "," << by;
      passShot = true;
    }
    if (!kickShot && ref.isKickoff() && ref.kbHandler && ref.kbHandler->kicking && ref.kbHandler->totalDistance > 10 &&
        BallOnScreen(w, ref.kbHandler->vBall, bx, by)) {
      for (int i = 0; i < 25 && ref.kbHandler->kicking; ++i) w.Step();
      if (ref.kbHandler->kicking && BallOnScreen(w, ref.kbHandler->vBall, bx, by)) {
        const Texture shot = w.Shot("kickoff_in_flight");
        ASSERT_TRUE(BallOnScreen(w, ref.kbHandler->vBall, bx, by));
        EXPECT_GE(CountNear(shot, bx, by, 14, kBallBrown), 12) << "no kicked ball at " << bx << "," << by;
        // The kick camera keeps the ball in the middle half of the screen.
        EXPECT_GT(bx, w.window().FrameWidth() / 4);
        EXPECT_LT(bx, w.window().FrameWidth() * 3 / 4);
        kickShot = true;
      }
    }
    StateManager* qb = ref.currentBallCarrier;
    if (!spotShot && !ref.inPlay && qb && qb->PlayerPosition == Position::QB && qb->GetCurrentState() == qb->presnapState &&
        !ui.offensePlaySelectOverlay->activeInHierarchy() && !ui.defensePlaySelectOverlay->activeInHierarchy()) {
      const Texture shot = w.Shot("ball_at_the_spot");
      const Camera* camera = Camera::Main(w.match().engine());
      const Vec3 spot = camera->WorldToScreenPoint({ref.currentLOS, 0, 0});
      EXPECT_GE(CountNear(shot, static_cast<int>(spot.x), static_cast<int>(spot.y), 14, kBallBrown), 12)
          << "no ball at the spot";
      spotShot = true;
    }
    if (!cardShot && person.pickedCard >= 0 && person.pickedCard != lastPicked && person.pickedCard != 0) {
      const int side = person.pickedSide;
      const auto& buttons = side == 0 ? ui.offensePlaySelectButtons : ui.defensePlaySelectButtons;
      const Play* card = buttons[static_cast<std::size_t>(person.pickedCard)]->play;
      if ((side == 0 ? ref.GetSelectedOffensivePlay() : ref.GetSelectedDefensivePlay()) == card) {
        const Texture shot = w.Shot("picked_card");
        // The gold frame shows just above the picked card and above no other.
        const float scale = static_cast<float>(w.window().FrameWidth()) / 1920.f;
        const int y = static_cast<int>((540.f - 300.f + 125.f + 4.f) * scale);
        for (int i = 0; i < 8; ++i) {
          const int x = static_cast<int>((960.f - 735.f + 210.f * static_cast<float>(i)) * scale);
          EXPECT_EQ(CountNear(shot, x, y, 1, kPickedGold) > 0, i == person.pickedCard) << "card " << i;
        }
        cardShot = true;
      }
    }
    lastPicked = person.pickedCard;
    StateManager* wr1 = ref.GetPlayerByPosition(Position::WR1);
    if (!hintShot && !ref.inPlay && qb && qb->PlayerPosition == Position::QB && qb->team == ref.localPlayerTeam &&
        qb->userControlledPlayerIndicator.shown && wr1 && wr1->team == ref.localPlayerTeam &&
        wr1->playerPassIdentifier.shown && !ui.offensePlaySelectOverlay->activeInHierarchy()) {
      for (int i = 0; i < 10; ++i) w.Step();  // the players settle on their spots
      const Texture shot = w.Shot("user_marker_and_pass_hints");
      const Camera* camera = Camera::Main(w.match().engine());
      // The gold marker over the quarterback's head, the hint over the receiver's.
      const Vec3 head = camera->WorldToScreenPoint({qb->WorldPosition().x, qb->WorldPosition().y + 1.15f, 0});
      EXPECT_GE(CountNear(shot, static_cast<int>(head.x), static_cast<int>(head.y), 10, kMarkerGold), 6) << "no user marker";
      const Vec3 hint = camera->WorldToScreenPoint({wr1->WorldPosition().x, wr1->WorldPosition().y + 1.6f, 0});
      EXPECT_GE(CountNear(shot, static_cast<int>(hint.x), static_cast<int>(hint.y), 24, kHintGold, 40), 6)
          << "no pass hint over WR1";
      hintShot = true;
    }
    if (!ribbonShot && ui.ribbonGO->activeInHierarchy() && w.frames() > 3000) {
      const Texture shot = w.Shot("ribbon");
      // Each team's abbreviation reads against what is behind it (plate or ribbon).
      const float scale = static_cast<float>(w.window().FrameWidth()) / 1920.f;
      for (float cx : {-500.f, -220.f}) {
        const int x0 = static_cast<int>((960.f + cx - 70.f) * scale), x1 = static_cast<int>((960.f + cx + 70.f) * scale);
        const int y1 = static_cast<int>((1080.f - 55.f + 28.f) * scale), y0 = static_cast<int>((1080.f - 55.f - 28.f) * scale);
        EXPECT_GE(TextContrast(shot, x0, y0, x1, y1), 3.f) << "abbreviation at " << cx;
      }
      ribbonShot = true;
    }
  }
  ASSERT_TRUE(ui.gameOverObj->activeInHierarchy())
      << "no box score after " << w.frames() << " frames, quarter " << ref.GetCurrentQuarter();
  renderer.SetAutoRender(true);
  const Texture box = w.Shot("box_score");
  EXPECT_EQ(ui.homeScoreBS->text, std::to_string(ref.GetHomeScore()));
  EXPECT_FALSE(ui.announcement->gameObject()->activeSelf()) << "an announcement over the box score";
  EXPECT_TRUE(passShot) << "no pass was thrown";
  EXPECT_TRUE(hintShot) << "no pass play of his own was set up";
  EXPECT_TRUE(kickShot) << "no kick was seen in flight";
  EXPECT_TRUE(spotShot);
  EXPECT_TRUE(cardShot) << "no card was picked";
  EXPECT_TRUE(ribbonShot);
  EXPECT_GT(person.keyPicks, 0);
  EXPECT_GT(person.mousePicks, 0);
  EXPECT_GT(person.padPicks, 0);
  EXPECT_GT(person.idleOffenceDowns, 0);
  EXPECT_GT(person.idleDefenceDowns, 0);
  EXPECT_GT(person.quartersEndedInSelection, 0) << "no quarter ended during a play selection";
  // The box score's button leaves the match (a click on it).
  const float scale = static_cast<float>(w.window().FrameWidth()) / 1920.f;
  w.Mouse(960.f * scale, (540.f + 395.f) * scale, true);
  w.Step();
  w.Mouse(960.f * scale, (540.f + 395.f) * scale, false);
  bool left = false;
  for (int i = 0; i < 10 && !left; ++i) left = !w.Step();
  EXPECT_TRUE(left) << "the box score's button did not leave the match";
  EXPECT_TRUE(ref.GetGameEnded());
}

}  // namespace
}  // namespace kx
