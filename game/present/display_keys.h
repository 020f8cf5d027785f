#pragma once
// Keys and a gamepad on the display's panels, for a person who does not use the mouse: on an
// open play-select panel left and right move the focus between the cards and "Action" picks
// the focused card; on the box score "Action" presses its button. Every frame the card of the
// play the referee will run for the user's side is marked as picked, the focused card is
// outlined, and the panel's note says what the selection decides beyond the cards (a try is
// kicked unless a play is picked; on fourth down the cards are the only choice).
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "game/present/ui_manager.h"

namespace kx {

class GameManager;

/// The note under the user's open panel, or empty: `offense` when his team has the ball.
std::string PlaySelectNote(bool offense, bool extraPointTry, int down);

class DisplayKeys : public Component {
 public:
  Input* input = nullptr;        ///< the input the match reads; not owned
  UIManager* display = nullptr;  ///< not owned
  GameManager* referee = nullptr;
  /// The frames behind each card, in button order: picked (index 0) and focused (index 1), per
  /// side (0 offence, 1 defence).
  std::vector<Handle<GameObject>> pickedMarks[2], focusMarks[2];
  Handle<ui::Text> note;
  Handle<ui::Button> boxScoreButton;

  /// The focused card of a side's panel.
  int Focus(int side) const { return focus_[side]; }
  /// One frame: keys read, marks and note refreshed.
  void Follow();

 protected:
  void Update() override { Follow(); }

 private:
  int focus_[2] = {0, 0};
  float lastAxis_ = 0;
  bool wasOpen_[2] = {false, false};
  const Play* lastPick_[2] = {nullptr, nullptr};
};

}  // namespace kx
