#pragma once
// The match's display. It holds no game state: the referee and the ball handlers call it with
// the values to show. Every field may be left empty; an operation skips what is not there.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/input/input.h"
#include "engine/ui/graphics.h"
#include "game/core/content.h"
#include "game/match/referee.h"
#include "game/match/services.h"
#include "game/present/display_parts.h"
#include "game/present/mobile_controls.h"

namespace kx {

/// One play button: the match's play-select panels and the playbook editor use it.
class PlaySelectButton : public Component {
 public:
  const Play* play = nullptr;
  Handle<ui::Text> playName;
  Handle<ui::Image> playImage;
  bool isDefense = false;
  int slotNumber = 0;
  /// What SetPlay calls (the referee's SetPlaySelection in the match).
  std::function<void(const Play& play, bool isDefense)> onSelect;

  /// Shows `p`: its name and picture.
  void SetUpPlay(const Play& p);
  /// Hands the play to onSelect; nothing without a play or a target.
  void SetPlay();
};

/// Fills a set of play buttons from a playbook.
class UI_PlaySelectPanelManager : public Component {
 public:
  std::vector<Handle<PlaySelectButton>> offensePlaySelectButtons, defensePlaySelectButtons;
  /// Button i of each side shows play i; buttons past the list are left as they are (logged).
  void SetupPlaySelectButtons(const Playbook& playbook);
};

/// "AI", or in friend challenges and online games the opponent's display name.
std::string OpponentDisplayName(GameType type, std::string_view networkPlayerDisplayName);
class AssetDatabase;
class MatchHost;
/// The local player's display name: the match host's profile, else the session hub's current
/// profile, else the authored "Current Player Profile" in `db`; "Player" without any.
std::string LocalDisplayName(MatchHost* host, const AssetDatabase* db);
/// The backend client's downloaded opponent or friend name; empty without a backend.
std::string NetworkPlayerDisplayName();

class UIManager : public Singleton<UIManager, SingletonPolicy::KeepFirst>, public MatchDisplay {
 public:
  Handle<GameObject> offensePlaySelectOverlay, defensePlaySelectOverlay;
  Handle<GameObject> vsScreenOverlay, scoreboardOverlay, ribbonGO;
  Handle<ui::Text> gameClockText, playClockText;
  Handle<ui::Text> homeTeamNameText, homeTeamScoreText, awayTeamNameText, awayTeamScoreText;
  /// Light plates behind the ribbon's team names, shown when a team's text colour is too dark
  /// to read on the ribbon.
  Handle<ui::Image> homeTeamNamePlate, awayTeamNamePlate;
  Handle<ui::Text> quarterValText, currentDownText;
  Handle<GameObject> homePosI, awayPosI;
  Handle<ui::Text> playSelectionTimerText;
  std::vector<Handle<PlaySelectButton>> offensePlaySelectButtons, defensePlaySelectButtons;
  Handle<ui::Text> homeUsernameTxt, awayUsernameTxt;
  Handle<ui::Text> homeTeamSchoolCityTxt, awayTeamSchoolCityTxt, homeTeamMascotTxt, awayTeamMascotTxt;
  Handle<ui::Image> homeHelmetSprite, awayHelmetSprite, homeHelmet, awayHelmet;
  Handle<ui::Text> homeScoreSB, awayScoreSB, timeMinsSB, timeSecsSB;
  Handle<ui::Text> coinTossTxt, announcement;
  Handle<ui::Text> homeEZTxt, awayEZTxt;
  Handle<GameObject> kickPowerBar, kickDirectionMeter;
  Handle<OffScreenIndicator> osi;
  Handle<GameObject> gameOverObj;
  Handle<ui::Text> winnerText, homeNameBS, homeScoreBS, awayNameBS, awayScoreBS;
  /// Light plates behind the box score's winner line and team names, for text colours too
  /// dark to read on the panel.
  Handle<ui::Image> winnerPlateBS, homeNamePlateBS, awayNamePlateBS;
  Handle<ui::Image> homeLogoBS, awayLogoBS;
  /// Box-score rows, in the order of kBoxScoreRows; index 0 home, 1 away.
  std::vector<Handle<ui::Text>> boxScoreRows[2];
  Handle<ui::Text> goTeamTxt, windSpeedTxt;
  Handle<GameObject> windDirectionIndicator;
  Handle<GameObject> mobileControls;
  /// Shows `mobileControls` while the referee wants them and touch or the mouse is in use.
  Handle<OnScreenControlsView> mobileControlsView;
  VirtualJoystick* joystick = nullptr;
  /// The referee whose play flags the Y-flips set; not owned.
  Referee* referee = nullptr;

  /// Game clock, seconds (truncated): "m:ss" and the scoreboard's minutes and seconds.
  void UpdateGameClock(float t) override;
  /// Play clock, whole seconds: ":0" + t below 10, ":" + t from 10 on.
  void UpdatePlayClock(int t) override;
  /// "..." + t.
  void UpdatePlaySelectionTimer(int t) override;
  /// "N mph"; the arrow points +x when `windDirection` is 1, -x when 0.
  void UpdateWeather(int windSpeed, int windDirection) override;
  /// Names, logos, cities and mascots; `localName` goes to the team controlled by Player1.
  void UpdateTeams(const Team& home, const Team& away, std::string_view localName, std::string_view otherName);
  void UpdateCurrentDown(int n) override;
  void UpdateQuarter(std::string_view text) override;
  /// Shows the marker of the side with the ball, hides the other.
  void UpdatePosessionIndicator(bool isHome) override;
  /// The ribbon's and the scoreboard's scores.
  void UpdateScores(int home, int away) override;
  void SetScoreboardPanel(bool b) override { Show(scoreboardOverlay, b); }
  void SetVSScreenPanel(bool b) override { Show(vsScreenOverlay, b); }
  void SetInGameRibbonActive(bool b) { Show(ribbonGO, b); }
  void SetOffensePlaySelectPanel(bool b) override { Show(offensePlaySelectOverlay, b); }
  void SetDefensePlaySelectPanel(bool b) override { Show(defensePlaySelectOverlay, b); }
  /// Shows or hides the countdown text.
  void SetPlaySelectTimer(bool b) override;
  /// Shows or hides the coin-toss text.
  void SetCoinTossText(bool b);
  /// `coinTossTxt` = the referee's text, then shown or hidden.
  void SetCoinTossText(const std::string& text, bool show) override;
  /// `announcement` = message, shown.
  void SetAnnouncement(std::string_view message) override;
  void SetKickPowerBar(bool b) override { Show(kickPowerBar, b); }
  /// Shows or hides the meter; the referee's meter swings while it shows.
  void SetKickDirectionMeter(bool b) override;
  /// The off-screen marker: nothing without one; hidden for a missing or inactive player;
  /// otherwise it tracks `player` and shows with `show`, hides without. The players call it
  /// when the steered defender leaves or re-enters the view.
  void SetOSI(StateManager* player, bool show) override;
  /// Resets the stick, then shows or hides the on-screen controls.
  void SetMobileControls(bool b) override;
  /// Button images of that side get x scale -1 (facing left) or +1, and y scale 1 again; the
  /// referee's flipped-y flag of that side is cleared too, so diagrams and plays agree.
  void X_FlipOffensePlaySelectImages(bool facingLeft) override { XFlip(offensePlaySelectButtons, facingLeft, false); }
  void X_FlipDefensePlaySelectImages(bool facingLeft) override { XFlip(defensePlaySelectButtons, facingLeft, true); }
  /// Negates the images' y scale; the side's flag = the scale before was 1.
  void Y_FlipOffensePlaySelectImages() { YFlip(offensePlaySelectButtons, false); }
  void Y_FlipDefensePlaySelectImages() { YFlip(defensePlaySelectButtons, true); }
  void SetupPlaySelectButtons(const Playbook& playbook);
  /// Winner line, both headers and the sixteen rows of each side, then the panel shows.
  void SetGameOverScreen(const Team& home, int homeScore, const Team& away, int awayScore) override;

 private:
  static void Show(const Handle<GameObject>& o, bool on);
  void XFlip(const std::vector<Handle<PlaySelectButton>>& buttons, bool facingLeft, bool defense);
  void YFlip(const std::vector<Handle<PlaySelectButton>>& buttons, bool defense);
};

/// Contrast ratio of two colours (1 to 21, by relative luminance).
float ContrastRatio(const ColorRGBA& a, const ColorRGBA& b);
/// Whether a team name in `text` colour reads better on the light name plate than on the
/// ribbon itself.
bool NeedsNamePlate(const ColorRGBA& text);

/// The box score's sixteen rows, in order (field names of the home side without "h_").
inline constexpr std::string_view kBoxScoreRows[] = {
    "totalYards", "passingAtt", "passingYards", "rushingAtt", "rushingYards", "xtraPoints",    "fg",     "longFG", "fd",
    "punts",      "puntYards",  "turnovers",    "penalties",  "tfl",          "interceptions", "qbsacks"};
/// What the box score shows beside each of kBoxScoreRows, in the same order.
inline constexpr std::string_view kBoxScoreLabels[] = {
    "Total yards", "Completions / att.", "Passing yards", "Rush attempts", "Rushing yards", "Extra points",
    "Field goals", "Longest FG",         "First downs",   "Punts",         "Punt yards",    "Turnovers",
    "Penalties",   "Tackles for loss",   "Interceptions", "Sacks"};
static_assert(std::size(kBoxScoreLabels) == std::size(kBoxScoreRows));
/// The sixteen row texts of one team's statistics, in kBoxScoreRows order.
std::vector<std::string> BoxScoreTexts(const GameStatsContainer& s);

}  // namespace kx
