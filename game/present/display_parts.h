#pragma once
// Display pieces that follow the match every frame: the off-screen marker's arrow at the screen
// edge nearest the steered defender, and the kick meters' pictures following the kick meters
// the referee presses against.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/ui/graphics.h"
#include "game/present/off_screen_indicator.h"
#include "game/match/kick_ball.h"
#include "game/present/world_text.h"

namespace kx {

class GameManager;

/// The distance to go beside the down ("& 7", "& Goal", "& 1" for inches): the line to gain is
/// 10 yards past the chains at `chainsX` in the direction `chainsScale` (+1 toward +x) and the
/// ball is at `los`, world yards.
std::string DistanceText(float los, float chainsX, float chainsScale);

/// The ribbon's distance text, refreshed every frame from the referee's line and chains; empty
/// on kickoffs and tries.
class DistanceView : public Component {
 public:
  const GameManager* referee = nullptr;
  Handle<ui::Text> text;
  void Follow();

 protected:
  void LateUpdate() override { Follow(); }
};

/// The off-screen marker's picture: an arrow (pointing +x, anchored at the canvas' bottom-left
/// corner) shown while the match's marker shows, at its place (screen pixels turned into canvas
/// units) and facing its way.
class OffScreenMarkerView : public Component {
 public:
  Handle<OffScreenIndicator> source;
  Handle<GameObject> arrow;
  /// The canvas' reference size, canvas units.
  Vec2 canvasSize{1920, 1080};
  void Follow();

 protected:
  void LateUpdate() override { Follow(); }
};

/// Hides the announcement when the next play begins (the referee counts a new snap or kick),
/// so a message about the last play never stays over the next one.
/// The down marker: the current down over the line to gain, by the upper sideline, following
/// the chains as the main camera shows them; hidden on kickoffs, tries and after the match.
class DownMarkerView : public CameraFollower {
 public:
  const GameManager* referee = nullptr;
  Handle<ui::Text> text;
  Vec2 canvasSize{1920, 1080};
  void Follow() override;
};

class AnnouncementView : public Component {
 public:
  const GameManager* referee = nullptr;
  Handle<ui::Text> text;
  void Follow();

 protected:
  void LateUpdate() override { Follow(); }

 private:
  int lastPlays_ = -1;
};

/// The power bar's picture: its fill image shows the kick power bar's fill (0..1, from the
/// bottom) every frame while shown, on the side behind the kicker (mirrored for a kicker facing
/// -x, as the direction meter is).
class KickPowerBarView : public Component {
 public:
  const KickPowerBar* source = nullptr;
  /// The referee whose kicker's facing mirrors the bar to his other side; may be empty.
  const GameManager* referee = nullptr;
  Handle<ui::Image> fill;
  void Follow();

 protected:
  void LateUpdate() override { Follow(); }
};

/// The direction meter's picture: a dial opening toward the kick, a needle at the meter's angle
/// (degrees about z, 0 = straight toward the goal attacked) and the two edges of the window of
/// angles that reach the target (from the upper edge `sliderRotation` down by `sliderValue` of
/// a turn). A meter mirrored for a kicker facing left (negative x scale) shows them toward -x.
class KickDirectionMeterView : public Component {
 public:
  /// The referee's meter (the display also starts and stops its swing).
  KickDirectionMeter* source = nullptr;
  Handle<ui::Image> dial;
  Handle<GameObject> needle;
  Handle<GameObject> upperEdge, lowerEdge;
  void Follow();

 protected:
  void LateUpdate() override { Follow(); }
};

}  // namespace kx
