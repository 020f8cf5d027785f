#pragma once
// The referee's presentation calls, carried out by the match's display, cameras, audio and
// effects. Every target may be missing (headless parts of a test); a call then does nothing.
#include <string>
#include <string_view>

#include "game/match/match_presentation.h"
#include "game/present/audio_manager.h"
#include "game/present/camera_manager.h"
#include "game/present/overlay_animation_handler.h"
#include "game/present/ui_manager.h"

namespace kx {

class MatchScene;

/// The whole seconds a clock text such as ":05", ":012" or "...7" shows; -1 when none.
int ClockTextSeconds(std::string_view text);

class LiveMatchPresentation : public MatchPresentation {
 public:
  UIManager* display = nullptr;
  CameraManager* cameras = nullptr;
  AudioManager* audio = nullptr;
  FXManager* effects = nullptr;
  /// The cut-scene overlays (src/overlay_presentation.cpp forwards to it).
  OverlayAnimationHandler* overlays = nullptr;
  /// The referee's own audio source, where the match music plays (routed to "Music").
  Handle<AudioSource> musicSource;
  /// Points the presentation at the audio and effects managers (either may be null), gives
  /// the referee's object its own music source and hands the players the audio manager's
  /// clips and sources and the effects manager's power-up effects. Call before the first frame.
  void ConnectAudio(MatchScene& scene, AudioManager* audioManager, FXManager* effectsManager);
  /// Finds the ball camera's targets by object name ("LineOfScrimmage", "PassBall", a player).
  std::function<GameObject*(std::string_view)> findTarget;

  void SetAnnouncement(const std::string& text) override;
  void SetCoinTossText(const std::string& text, bool show) override;
  void SetScoreboardPanel(bool on) override;
  void UpdateScores(int home, int away) override;
  void UpdateQuarter(const std::string& label) override;
  void UpdateGameClock(float seconds) override;
  /// Re-formatted from the seconds the text holds, so 10 s and more show two digits.
  void UpdatePlayClock(const std::string& text) override;
  void UpdateCurrentDown(int down) override;
  void UpdatePlaySelectionTimer(const std::string& text) override;
  void SetPlaySelectTimer(bool on) override;
  void SetOffensePlaySelectPanel(bool on) override;
  void SetDefensePlaySelectPanel(bool on) override;
  void UpdatePosessionIndicator(bool homeHasBall) override;
  void SetKickPowerBar(bool on) override;
  void SetKickDirectionMeter(bool on) override;
  void SetMobileControls(bool on) override;
  /// The referee names no player: the marker hides.
  void SetOSI(bool on) override;
  void SetVSScreenPanel(bool on) override;
  /// The box score shows; its button leaves the match.
  void SetGameOverScreen(const Team* home, int homeScore, const Team* away, int awayScore) override;
  void UpdateWeather(int windSpeed, int windDirection) override;
  void X_FlipOffensePlaySelectImages(bool flip) override;
  void X_FlipDefensePlaySelectImages(bool flip) override;
  void ShowAnimCam(bool on) override;
  void SetKickCam() override;
  void SetBallCam(std::string_view target) override;
  /// The audio manager's clip field `clip` ("preGameMusic", ...) on the music source, looping.
  void PlayMusic(std::string_view clip) override;
  void StopMusic() override;
  /// The audio manager's clip field `clip` ("whistleClip", ...) once on the generic source.
  void PlayClip(std::string_view clip) override;
  void StopGenericAudio() override;
  /// The clip field as the generic source's own clip, once (not looping).
  void PlayGenericClip(std::string_view clip) override;
  /// The clip field once on the referee's own source (the music source).
  void PlayRefereeClip(std::string_view clip) override;
  bool StartWeatherEffect(int index) override;
  void StopWeatherEffect(int index) override;

  // ---- overlays ----
  void PlayTeamIntro(const Team* home, const Team* away) override;
  void PlayWeatherAnim(WeatherCondition condition) override;
  void PlayCoinFlipSequence(const Team* home, const Team* away) override;
  void ShowHeadsOrTails(bool heads) override;
  void PlayKickoffAnimation(FacingDirection directionReceiverIsFacing, const PaletteTexture* kicking,
                            const PaletteTexture* returning) override;
  void PlayTouchdownSequence(const PaletteTexture* whoScored, const PaletteTexture* didntScore) override;
  void PlayQBSackAnimation(const PaletteTexture* defensePalette, const PaletteTexture* offensePalette) override;
  void PlayFGGoodAnimation() override;
  void PlayFGNoGoodAnimation() override;
  void PlaySafetyAnimation() override;
  void PlayPenaltyAnimation() override;
  void PlayEmberCupChampionAnimation(const PaletteTexture* winner, const PaletteTexture* loser) override;
  void CleanupActiveAnim() override;
  void SetOverlaySkinColor(HomeAway manager, SkinColor skin) override;

 private:
  AudioSource* MusicSource() const;
  /// The audio manager's clip field `clip`; null (logged) when no such field.
  AudioClipPtr* Clip(std::string_view clip) const;
};

}  // namespace kx
