/*
 * Turns the referee's presentation calls into text that a test can compare. Each override formats
 * its arguments and hands them to Note, which appends to one list, so the order is kept even
 * between different managers. Overlay calls first pass through Overlay, which also keeps their
 * pointers and enum values, since the text holds only the scene name. Tests read the lists
 * directly or through Count, Has and LastOverlay. Nothing here clears the lists, so a test that
 * wants only later calls has to empty them itself.
 */
#pragma once
// A stand-in for every presentation manager of the referee (display, overlays, cameras, audio,
// effects) that remembers each call in order, as "Op" or "Op(args)".
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "game/match/match_presentation.h"

namespace kx {

/// One overlay call with its arguments. `scene` is the recorded name ("TeamIntro", "Weather",
/// "CoinFlip", "Heads", "Tails", "Kickoff", "Touchdown", "QBSack", "FGGood", "FGNoGood",
/// "Safety", "Penalty", "EmberCupChampion").
struct OverlayCall {
  // Fields that a scene does not set keep their defaults, so check the scene before reading them:
  // a "CoinFlip" also has direction Right, and a "Weather" call has heads false just as "Tails"
  // has.
  std::string scene;
  const Team* home = nullptr;  ///< team introduction and coin toss
  const Team* away = nullptr;
  // The kicking team, the scorer, the defence of a sack or the cup winner, depending on the scene.
  // The pointers are not owned, so the palettes must live as long as a test looks at them.
  const PaletteTexture* first = nullptr;  ///< the palette of the scene's first figures
  // The other side of the same scene: the returning team, the team that did not score, the sacked
  // offence or the loser.
  const PaletteTexture* second = nullptr;
  FacingDirection direction = FacingDirection::Right;  ///< kickoff: the receiving team's
  WeatherCondition condition = WeatherCondition::clearCalm;
  bool heads = false;
};

class RecordingPresentation : public MatchDisplay, public MatchOverlays, public MatchCameras, public MatchAudio, public MatchEffects {
 public:
  /// This recorder as every one of the referee's managers.
  MatchPresentation Modules() { return {this, this, this, this, this}; }

  // Entries are compared as whole strings, so a test has to spell out the arguments exactly as the
  // overrides below format them.
  std::vector<std::string> calls;
  /// Every overlay call with its arguments, in order (each is also in `calls` as "Overlay(<scene>)").
  std::vector<OverlayCall> overlays;
  // Kept apart from the list so that a test can check the latest text without the
  // "SetAnnouncement(...)" around it. Empty until the first announcement.
  std::string lastAnnouncement;

  /// Number of recorded calls equal to `call`.
  int Count(std::string_view call) const {
    int n = 0;
    // The match is exact: "UpdateScores" does not count an entry "UpdateScores(7-0)". Each
    // comparison adds 0 or 1.
    for (const auto& c : calls) n += c == call;
    return n;
  }
  bool Has(std::string_view call) const { return Count(call) > 0; }
  /// The last overlay call of `scene`; null when none.
  const OverlayCall* LastOverlay(std::string_view scene) const {
    // Searches from the newest call back. The pointer returned leads into the vector, so the next
    // recorded overlay may invalidate it.
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
      if (it->scene == scene) return &*it;
    return nullptr;
  }

  // ---- display ----
  void SetAnnouncement(std::string_view text) override {
    // Copied because a string_view does not keep its text alive after the call.
    lastAnnouncement = std::string(text);
    Note("SetAnnouncement", lastAnnouncement);
  }
  void SetCoinTossText(const std::string& text, bool show) override {
    Note("SetCoinTossText", text + (show ? "|on" : "|off"));
  }
  void SetScoreboardPanel(bool on) override { Note("SetScoreboardPanel", On(on)); }
  void UpdateScores(int home, int away) override {
    // The home score always comes first, so 7 to 3 for the away team reads "3-7".
    Note("UpdateScores", std::to_string(home) + "-" + std::to_string(away));
  }
  void UpdateQuarter(std::string_view label) override { Note("UpdateQuarter", std::string(label)); }
  // The cast drops the fraction: 59.9 s is recorded as 59, and anything from 0 up to 1 as 0.
  void UpdateGameClock(float seconds) override { Note("UpdateGameClock", std::to_string(static_cast<int>(seconds))); }
  void UpdatePlayClock(int seconds) override { Note("UpdatePlayClock", std::to_string(seconds)); }
  void UpdateCurrentDown(int down) override { Note("UpdateCurrentDown", std::to_string(down)); }
  void UpdatePlaySelectionTimer(int seconds) override { Note("UpdatePlaySelectionTimer", std::to_string(seconds)); }
  void SetPlaySelectTimer(bool on) override { Note("SetPlaySelectTimer", On(on)); }
  void SetOffensePlaySelectPanel(bool on) override { Note("SetOffensePlaySelectPanel", On(on)); }
  void SetDefensePlaySelectPanel(bool on) override { Note("SetDefensePlaySelectPanel", On(on)); }
  void UpdatePosessionIndicator(bool homeHasBall) override {
    Note("UpdatePosessionIndicator", homeHasBall ? "home" : "away");
  }
  void SetKickPowerBar(bool on) override { Note("SetKickPowerBar", On(on)); }
  void SetKickDirectionMeter(bool on) override { Note("SetKickDirectionMeter", On(on)); }
  void SetMobileControls(bool on) override { Note("SetMobileControls", On(on)); }
  // Which player it was is not recorded, only whether there was one: "SetOSI(player on)" against
  // "SetOSI(on)". The parentheses are needed, since + binds tighter than ?: and the on or off
  // would otherwise be lost when a player is given.
  void SetOSI(StateManager* player, bool show) override { Note("SetOSI", (player ? "player " : "") + On(show)); }
  void SetVSScreenPanel(bool on) override { Note("SetVSScreenPanel", On(on)); }
  void UpdateWeather(int windSpeed, int windDirection) override {
    Note("UpdateWeather", std::to_string(windSpeed) + "/" + std::to_string(windDirection));
  }
  void X_FlipOffensePlaySelectImages(bool flip) override { Note("X_FlipOffensePlaySelectImages", On(flip)); }
  void X_FlipDefensePlaySelectImages(bool flip) override { Note("X_FlipDefensePlaySelectImages", On(flip)); }
  void SetGameOverScreen(const Team& home, int homeScore, const Team& away, int awayScore) override {
    Note("SetGameOverScreen",
         home.CitySchool + " " + std::to_string(homeScore) + " - " + away.CitySchool + " " + std::to_string(awayScore));
  }

  // ---- overlays ----
  void PlayTeamIntro(const Team* home, const Team* away) override {
    Overlay({.scene = "TeamIntro", .home = home, .away = away});
  }
  void PlayWeatherAnim(WeatherCondition condition) override { Overlay({.scene = "Weather", .condition = condition}); }
  void PlayCoinFlipSequence(const Team* home, const Team* away) override {
    Overlay({.scene = "CoinFlip", .home = home, .away = away});
  }
  // One method gives two scene names, so LastOverlay("Heads") returns null when only tails was
  // shown.
  void ShowHeadsOrTails(bool heads) override { Overlay({.scene = heads ? "Heads" : "Tails", .heads = heads}); }
  void PlayKickoffAnimation(FacingDirection directionReceiverIsFacing, const PaletteTexture* kicking,
                            const PaletteTexture* returning) override {
    // Designated initializers must follow the order of declaration in OverlayCall, which is why
    // the direction comes last here although it is the first parameter.
    Overlay({.scene = "Kickoff", .first = kicking, .second = returning, .direction = directionReceiverIsFacing});
  }
  void PlayTouchdownSequence(const PaletteTexture* whoScored, const PaletteTexture* didntScore) override {
    Overlay({.scene = "Touchdown", .first = whoScored, .second = didntScore});
  }
  void PlayQBSackAnimation(const PaletteTexture* defensePalette, const PaletteTexture* offensePalette) override {
    // The defence goes into first, because the parameters arrive in that order.
    Overlay({.scene = "QBSack", .first = defensePalette, .second = offensePalette});
  }
  void PlayFGGoodAnimation() override { Overlay({.scene = "FGGood"}); }
  void PlayFGNoGoodAnimation() override { Overlay({.scene = "FGNoGood"}); }
  void PlaySafetyAnimation() override { Overlay({.scene = "Safety"}); }
  void PlayPenaltyAnimation() override { Overlay({.scene = "Penalty"}); }
  void PlayEmberCupChampionAnimation(const PaletteTexture* winner, const PaletteTexture* loser) override {
    Overlay({.scene = "EmberCupChampion", .first = winner, .second = loser});
  }
  // Goes only into calls. The overlays already recorded stay, so LastOverlay still finds a scene
  // after it was cleaned up.
  void CleanupActiveAnim() override { Note("CleanupActiveAnim", ""); }
  void SetOverlaySkinColor(HomeAway manager, SkinColor skin) override {
    // Any skin other than Light and Dark reads as "Random", as in "home Random".
    Note("SetOverlaySkinColor",
         std::string(manager == HomeAway::Home ? "home " : "away ") + (skin == SkinColor::Light  ? "Light"
                                                                       : skin == SkinColor::Dark ? "Dark"
                                                                                                 : "Random"));
  }

  // ---- cameras ----
  void ShowAnimCam(bool on) override {
    // The only override that also runs the base version, so whatever MatchCameras does for this
    // call still happens.
    MatchCameras::ShowAnimCam(on);
    Note("ShowAnimCam", On(on));
  }
  void SetKickCam() override { Note("SetKickCam", ""); }
  // With a null target the argument is empty and the entry is the bare "SetBallCam".
  void SetBallCam(GameObject* target) override { Note("SetBallCam", target ? target->name() : ""); }

  // ---- audio and effects ----
  void PlayMusic(std::string_view clip) override { Note("PlayMusic", std::string(clip)); }
  void StopMusic() override { Note("StopMusic", ""); }
  void PlayClip(std::string_view clip) override { Note("PlayClip", std::string(clip)); }
  void StopGenericAudio() override { Note("StopGenericAudio", ""); }
  void PlayGenericClip(std::string_view clip) override { Note("PlayGenericClip", std::string(clip)); }
  void PlayRefereeClip(std::string_view clip) override { Note("PlayRefereeClip", std::string(clip)); }
  bool StartWeatherEffect(int index) override {
    Note("StartWeatherEffect", std::to_string(index));
    // Reports success for every index, so the caller goes on as if the effect had started.
    return true;
  }
  void StopWeatherEffect(int index) override { Note("StopWeatherEffect", std::to_string(index)); }

 private:
  void Note(std::string_view op, const std::string& args) {
    // Empty arguments leave out the parentheses, so an empty announcement is recorded as plain
    // "SetAnnouncement".
    calls.push_back(args.empty() ? std::string(op) : std::string(op) + "(" + args + ")");
  }
  void Overlay(const OverlayCall& call) {
    // The call is copied, so the temporary built by the override may end. Adding to both lists
    // here keeps them in the same relative order.
    overlays.push_back(call);
    Note("Overlay", call.scene);
  }
  static std::string On(bool v) { return v ? "on" : "off"; }
};

}  // namespace kx
