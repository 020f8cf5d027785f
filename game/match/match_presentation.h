#pragma once
// What the referee drives in the display, the overlays, the cameras and the audio. The
// presentation modules implement it; until they exist, and in headless runs and tests, the
// base (does nothing) or the recording stand-in (remembers every call in order) is used.
// Every operation is named as the display, overlay, camera or audio member it stands for.
#include <string>
#include <string_view>
#include <vector>

#include "game/core/content.h"
#include "game/core/enums.h"

namespace kx {

/// One overlay call with its arguments, as the recording stand-in keeps it. `scene` is the
/// recorded name ("TeamIntro", "Weather", "CoinFlip", "Heads", "Tails", "Kickoff",
/// "Touchdown", "QBSack", "FGGood", "FGNoGood", "Safety", "Penalty", "EmberCupChampion").
struct OverlayCall {
  std::string scene;
  const Team* home = nullptr;  ///< team introduction and coin toss
  const Team* away = nullptr;
  const PaletteTexture* first = nullptr;  ///< the palette of the scene's first figures
  const PaletteTexture* second = nullptr;
  FacingDirection direction = FacingDirection::Right;  ///< kickoff: the receiving team's
  WeatherCondition condition = WeatherCondition::clearCalm;
  bool heads = false;
};

class MatchPresentation {
 public:
  virtual ~MatchPresentation() = default;

  // ---- in-match display ----
  virtual void SetAnnouncement(const std::string& text) { Note("SetAnnouncement", text); }
  virtual void SetCoinTossText(const std::string& text, bool show) {
    Note("SetCoinTossText", text + (show ? "|on" : "|off"));
  }
  virtual void SetScoreboardPanel(bool on) { Note("SetScoreboardPanel", On(on)); }
  virtual void UpdateScores(int home, int away) {
    Note("UpdateScores", std::to_string(home) + "-" + std::to_string(away));
  }
  virtual void UpdateQuarter(const std::string& label) { Note("UpdateQuarter", label); }
  virtual void UpdateGameClock(float seconds) { Note("UpdateGameClock", std::to_string(static_cast<int>(seconds))); }
  virtual void UpdatePlayClock(const std::string& text) { Note("UpdatePlayClock", text); }
  virtual void UpdateCurrentDown(int down) { Note("UpdateCurrentDown", std::to_string(down)); }
  virtual void UpdatePlaySelectionTimer(const std::string& text) { Note("UpdatePlaySelectionTimer", text); }
  virtual void SetPlaySelectTimer(bool on) { Note("SetPlaySelectTimer", On(on)); }
  virtual void SetOffensePlaySelectPanel(bool on) { Note("SetOffensePlaySelectPanel", On(on)); }
  virtual void SetDefensePlaySelectPanel(bool on) { Note("SetDefensePlaySelectPanel", On(on)); }
  virtual void UpdatePosessionIndicator(bool homeHasBall) {
    Note("UpdatePosessionIndicator", homeHasBall ? "home" : "away");
  }
  virtual void SetKickPowerBar(bool on) { Note("SetKickPowerBar", On(on)); }
  virtual void SetKickDirectionMeter(bool on) { Note("SetKickDirectionMeter", On(on)); }
  virtual void SetMobileControls(bool on) { Note("SetMobileControls", On(on)); }
  virtual void SetOSI(bool on) { Note("SetOSI", On(on)); }
  virtual void SetVSScreenPanel(bool on) { Note("SetVSScreenPanel", On(on)); }
  virtual void UpdateWeather(int windSpeed, int windDirection) {
    Note("UpdateWeather", std::to_string(windSpeed) + "/" + std::to_string(windDirection));
  }
  virtual void X_FlipOffensePlaySelectImages(bool flip) { Note("X_FlipOffensePlaySelectImages", On(flip)); }
  virtual void X_FlipDefensePlaySelectImages(bool flip) { Note("X_FlipDefensePlaySelectImages", On(flip)); }
  /// The box score of the two teams (their statistics containers fill the rows).
  virtual void SetGameOverScreen(const Team* home, int homeScore, const Team* away, int awayScore) {
    Note("SetGameOverScreen", (home ? home->CitySchool : "") + " " + std::to_string(homeScore) + " - " +
                                  (away ? away->CitySchool : "") + " " + std::to_string(awayScore));
  }

  // ---- overlays ----
  // Each shows one scene until CleanupActiveAnim. Palettes are the teams' big jersey
  // palettes; the first goes to the scene's first (home) figures, the second to the others.
  /// Team introduction: the home team in its big home palette, the away team in its big away one.
  virtual void PlayTeamIntro(const Team* home, const Team* away) {
    Overlay({.scene = "TeamIntro", .home = home, .away = away});
  }
  /// The weather report of `condition`.
  virtual void PlayWeatherAnim(WeatherCondition condition) { Overlay({.scene = "Weather", .condition = condition}); }
  /// The coin toss, in the same palettes as the introduction.
  virtual void PlayCoinFlipSequence(const Team* home, const Team* away) {
    Overlay({.scene = "CoinFlip", .home = home, .away = away});
  }
  /// The coin's face: heads when `heads`, else tails.
  virtual void ShowHeadsOrTails(bool heads) { Overlay({.scene = heads ? "Heads" : "Tails", .heads = heads}); }
  /// The kickoff: mirrored so the kick travels away from the receiving team's attacking direction.
  virtual void PlayKickoffAnimation(FacingDirection directionReceiverIsFacing, const PaletteTexture* kicking,
                                    const PaletteTexture* returning) {
    Overlay({.scene = "Kickoff", .first = kicking, .second = returning, .direction = directionReceiverIsFacing});
  }
  /// A touchdown: the scoring team's palette first.
  virtual void PlayTouchdownSequence(const PaletteTexture* whoScored, const PaletteTexture* didntScore) {
    Overlay({.scene = "Touchdown", .first = whoScored, .second = didntScore});
  }
  /// A sack: the defence's palette first.
  virtual void PlayQBSackAnimation(const PaletteTexture* defensePalette, const PaletteTexture* offensePalette) {
    Overlay({.scene = "QBSack", .first = defensePalette, .second = offensePalette});
  }
  virtual void PlayFGGoodAnimation() { Overlay({.scene = "FGGood"}); }
  /// A missed field goal or a failed try.
  virtual void PlayFGNoGoodAnimation() { Overlay({.scene = "FGNoGood"}); }
  virtual void PlaySafetyAnimation() { Overlay({.scene = "Safety"}); }
  /// A penalty or a kickoff out of bounds.
  virtual void PlayPenaltyAnimation() { Overlay({.scene = "Penalty"}); }
  /// The championship celebration: the winner's palette first; hides the scoreboard graphic.
  virtual void PlayEmberCupChampionAnimation(const PaletteTexture* winner, const PaletteTexture* loser) {
    Overlay({.scene = "EmberCupChampion", .first = winner, .second = loser});
  }
  /// Hides every scene shown since the last clean-up and shows the ribbon again.
  virtual void CleanupActiveAnim() { Note("CleanupActiveAnim", ""); }
  /// The skin tone of an overlay palette manager's figures (`chosenSkinColor`): `Home` is the
  /// manager of the first figures, `Away` the other.
  virtual void SetOverlaySkinColor(HomeAway manager, SkinColor skin) {
    Note("SetOverlaySkinColor",
         std::string(manager == HomeAway::Home ? "home " : "away ") + (skin == SkinColor::Light  ? "Light"
                                                                       : skin == SkinColor::Dark ? "Dark"
                                                                                                 : "Random"));
  }

  // ---- cameras ----
  virtual void ShowAnimCam(bool on) {
    inAnimation = on;
    Note("ShowAnimCam", On(on));
  }
  virtual void SetKickCam() { Note("SetKickCam", ""); }
  virtual void SetBallCam(std::string_view target) { Note("SetBallCam", std::string(target)); }
  /// True while an overlay shows (the camera manager's `inAnimation`).
  bool inAnimation = false;

  // ---- audio and effects ----
  virtual void PlayMusic(std::string_view clip) { Note("PlayMusic", std::string(clip)); }
  virtual void StopMusic() { Note("StopMusic", ""); }
  /// The audio manager's clip field `clip` once on the generic source, over whatever plays.
  virtual void PlayClip(std::string_view clip) { Note("PlayClip", std::string(clip)); }
  /// Stops what the generic source plays (its own clip; one-shots already sounding run out).
  virtual void StopGenericAudio() { Note("StopGenericAudio", ""); }
  /// The clip field `clip` as the generic source's own clip, so the next stop cuts it short.
  virtual void PlayGenericClip(std::string_view clip) { Note("PlayGenericClip", std::string(clip)); }
  /// The clip field `clip` once on the referee's own source (where the music plays).
  virtual void PlayRefereeClip(std::string_view clip) { Note("PlayRefereeClip", std::string(clip)); }
  /// Starts weather effect `index`; false when the effects manager holds no weather effects.
  virtual bool StartWeatherEffect(int index) {
    Note("StartWeatherEffect", std::to_string(index));
    return hasWeatherEffects;
  }
  virtual void StopWeatherEffect(int index) { Note("StopWeatherEffect", std::to_string(index)); }
  bool hasWeatherEffects = true;

 protected:
  virtual void Note(std::string_view op, std::string args) {
    (void)op;
    (void)args;
  }
  /// Every overlay operation of the base lands here: noted as "Overlay(<scene>)".
  virtual void Overlay(const OverlayCall& call) { Note("Overlay", call.scene); }
  static std::string On(bool v) { return v ? "on" : "off"; }
};

/// Remembers every call as "Op" or "Op(args)", in order.
class RecordingPresentation : public MatchPresentation {
 public:
  std::vector<std::string> calls;
  /// Number of recorded calls equal to `call`.
  int Count(std::string_view call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
  bool Has(std::string_view call) const { return Count(call) > 0; }
  std::string lastAnnouncement;
  /// Every overlay call with its arguments, in order.
  std::vector<OverlayCall> overlays;
  /// The last overlay call of `scene`; null when none.
  const OverlayCall* LastOverlay(std::string_view scene) const {
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
      if (it->scene == scene) return &*it;
    return nullptr;
  }

 protected:
  void Overlay(const OverlayCall& call) override {
    overlays.push_back(call);
    MatchPresentation::Overlay(call);
  }
  void Note(std::string_view op, std::string args) override {
    if (op == "SetAnnouncement") lastAnnouncement = args;
    calls.push_back(args.empty() ? std::string(op) : std::string(op) + "(" + args + ")");
  }
};

}  // namespace kx
