#pragma once
// What the referee drives in the display, the overlays, the cameras and the audio. The
// presentation modules implement it; until they exist, and in headless runs and tests, the
// base (does nothing) or the recording stand-in (remembers every call in order) is used.
// Every operation is named as the display, overlay, camera or audio member it stands for.
#include <string>
#include <string_view>
#include <vector>

#include "game/core/enums.h"

namespace kx {

class Team;

class MatchPresentation {
 public:
  virtual ~MatchPresentation() = default;

  // ---- in-match display ----
  virtual void SetAnnouncement(const std::string& text) { Note("SetAnnouncement", text); }
  virtual void SetCoinTossText(const std::string& text, bool show) { Note("SetCoinTossText", text + (show ? "|on" : "|off")); }
  virtual void SetScoreboardPanel(bool on) { Note("SetScoreboardPanel", On(on)); }
  virtual void UpdateScores(int home, int away) { Note("UpdateScores", std::to_string(home) + "-" + std::to_string(away)); }
  virtual void UpdateQuarter(const std::string& label) { Note("UpdateQuarter", label); }
  virtual void UpdateGameClock(float seconds) { Note("UpdateGameClock", std::to_string(static_cast<int>(seconds))); }
  virtual void UpdatePlayClock(const std::string& text) { Note("UpdatePlayClock", text); }
  virtual void UpdateCurrentDown(int down) { Note("UpdateCurrentDown", std::to_string(down)); }
  virtual void UpdatePlaySelectionTimer(const std::string& text) { Note("UpdatePlaySelectionTimer", text); }
  virtual void SetPlaySelectTimer(bool on) { Note("SetPlaySelectTimer", On(on)); }
  virtual void SetOffensePlaySelectPanel(bool on) { Note("SetOffensePlaySelectPanel", On(on)); }
  virtual void SetDefensePlaySelectPanel(bool on) { Note("SetDefensePlaySelectPanel", On(on)); }
  virtual void UpdatePosessionIndicator(bool homeHasBall) { Note("UpdatePosessionIndicator", homeHasBall ? "home" : "away"); }
  virtual void SetKickPowerBar(bool on) { Note("SetKickPowerBar", On(on)); }
  virtual void SetKickDirectionMeter(bool on) { Note("SetKickDirectionMeter", On(on)); }
  virtual void SetMobileControls(bool on) { Note("SetMobileControls", On(on)); }
  virtual void SetOSI(bool on) { Note("SetOSI", On(on)); }
  virtual void SetVSScreenPanel(bool on) { Note("SetVSScreenPanel", On(on)); }
  virtual void UpdateWeather(int windSpeed, int windDirection) { Note("UpdateWeather", std::to_string(windSpeed) + "/" + std::to_string(windDirection)); }
  virtual void X_FlipOffensePlaySelectImages(bool flip) { Note("X_FlipOffensePlaySelectImages", On(flip)); }
  virtual void X_FlipDefensePlaySelectImages(bool flip) { Note("X_FlipDefensePlaySelectImages", On(flip)); }
  virtual void SetGameOverScreen(const std::string& home, int homeScore, const std::string& away, int awayScore) {
    Note("SetGameOverScreen", home + " " + std::to_string(homeScore) + " - " + away + " " + std::to_string(awayScore));
  }

  // ---- overlays ----
  virtual void PlayOverlay(std::string_view anim) { Note("Overlay", std::string(anim)); }
  virtual void CleanupActiveAnim() { Note("CleanupActiveAnim", ""); }

  // ---- cameras ----
  virtual void ShowAnimCam(bool on) { inAnimation = on; Note("ShowAnimCam", On(on)); }
  virtual void SetKickCam() { Note("SetKickCam", ""); }
  virtual void SetBallCam(std::string_view target) { Note("SetBallCam", std::string(target)); }
  /// True while an overlay shows (the camera manager's `inAnimation`).
  bool inAnimation = false;

  // ---- audio and effects ----
  virtual void PlayMusic(std::string_view clip) { Note("PlayMusic", std::string(clip)); }
  virtual void StopMusic() { Note("StopMusic", ""); }
  virtual void PlayClip(std::string_view clip) { Note("PlayClip", std::string(clip)); }
  /// Starts weather effect `index`; false when the effects manager holds no weather effects.
  virtual bool StartWeatherEffect(int index) { Note("StartWeatherEffect", std::to_string(index)); return hasWeatherEffects; }
  virtual void StopWeatherEffect(int index) { Note("StopWeatherEffect", std::to_string(index)); }
  bool hasWeatherEffects = true;

 protected:
  virtual void Note(std::string_view op, std::string args) { (void)op; (void)args; }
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

 protected:
  void Note(std::string_view op, std::string args) override {
    if (op == "SetAnnouncement") lastAnnouncement = args;
    calls.push_back(args.empty() ? std::string(op) : std::string(op) + "(" + args + ")");
  }
};

}  // namespace kx
