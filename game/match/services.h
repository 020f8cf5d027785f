#pragma once
// What players, actions, zones and the referee need from the rest of the match and the engine,
// as small interfaces. The match scene wires real implementations; tests wire recording fakes.
// The presentation interfaces (display, overlays, cameras, audio, effects) are each carried out
// by one manager of the match's presentation; their calls do nothing unless it overrides them,
// which is what a headless match runs with.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/content.h"
#include "game/match/types.h"

namespace kx {

class GameObject;
class StateManager;
class Referee;
class PlayerStateDatabase;
class NetworkPlayer;

/// The player's animator (parameters and named animation states).
class PlayerAnimator {
 public:
  virtual ~PlayerAnimator() = default;
  virtual void SetFloat(std::string_view name, float v) = 0;
  virtual void SetBool(std::string_view name, bool v) = 0;
  virtual void Play(std::string_view state) = 0;
};

/// The player's audio source.
class PlayerAudio {
 public:
  virtual ~PlayerAudio() = default;
  virtual void PlayOneShot(std::string_view clip) = 0;
};

/// User input of the current frame.
class MatchInput {
 public:
  virtual ~MatchInput() = default;
  /// On-screen button ("Action", "PassB", "PassX", "PassY") pressed this frame.
  virtual bool VirtualButtonDown(std::string_view name) const = 0;
  /// Engine button (keyboard or pad) pressed this frame.
  virtual bool ButtonDown(std::string_view name) const = 0;
  /// Engine axis ("Horizontal", "Vertical"), -1..1.
  virtual float Axis(std::string_view name) const = 0;
  /// The in-match display's on-screen stick, each axis -1..1.
  virtual Vec2 Stick() const = 0;
};

/// Physics queries over player colliders.
class MatchPhysics {
 public:
  virtual ~MatchPhysics() = default;
  /// Players whose collider overlaps the circle (world yards), in the engine's order.
  virtual std::vector<StateManager*> OverlapCircle(Vec2 center, float radius, LayerMask mask) = 0;
  /// Players hit by a circle of `radius` moved from `origin` along unit `dir` over `distance`.
  virtual std::vector<StateManager*> CircleCast(Vec2 origin, float radius, Vec2 dir, float distance, LayerMask mask) = 0;
  /// Number of the current physics step (grows by one per step).
  virtual std::uint64_t StepIndex() const = 0;
};

/// Seeded random draws with the engine's semantics.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  /// Integer in [a, b); a when b <= a.
  virtual int Int(int a, int b) = 0;
  /// Float in [a, b], both ends included.
  virtual float Float(float a, float b) = 0;
  /// Point inside the unit circle.
  virtual Vec2 InsideUnitCircle() = 0;
};

/// The audio manager: the clips the players use (clips are named), the match music and the
/// referee's sounds. Clip fields are named as the audio manager's ("whistleClip", ...).
class MatchAudio {
 public:
  virtual ~MatchAudio() = default;
  virtual const std::vector<std::string>& EngageClips() const { return NoClips(); }
  virtual const std::vector<std::string>& ThrownPlayerClips() const { return NoClips(); }
  virtual std::string DiveClip() const { return {}; }
  virtual std::string SpeedBoostClip() const { return {}; }
  virtual std::string TrainClip() const { return {}; }
  /// A new audio source on the player's object, routed to the "SFX" mixer group; null: none.
  virtual PlayerAudio* CreateSource(StateManager& player) {
    (void)player;
    return nullptr;
  }
  /// The music clip field `clip` ("preGameMusic", ...) on the referee's own source, looping.
  virtual void PlayMusic(std::string_view clip) { (void)clip; }
  virtual void StopMusic() {}
  /// The clip field `clip` once on the generic source, over whatever plays.
  virtual void PlayClip(std::string_view clip) { (void)clip; }
  /// Stops what the generic source plays (its own clip; one-shots already sounding run out).
  virtual void StopGenericAudio() {}
  /// The clip field `clip` as the generic source's own clip, once, so the next stop cuts it short.
  virtual void PlayGenericClip(std::string_view clip) { (void)clip; }
  /// The clip field `clip` once on the referee's own source (where the music plays).
  virtual void PlayRefereeClip(std::string_view clip) { (void)clip; }

 private:
  static const std::vector<std::string>& NoClips() {
    static const std::vector<std::string> none;
    return none;
  }
};

/// The effects manager: the players' power-up effects (spawned as children of the player) and
/// the referee's weather effects (by index).
class MatchEffects {
 public:
  virtual ~MatchEffects() = default;
  virtual void SpawnSpeedBoost(StateManager& player) { (void)player; }
  virtual void SpawnPlowTruck(StateManager& player) { (void)player; }
  /// Starts weather effect `index`; whether it started. Without an effects manager the match
  /// still plays its weather, so this answers yes.
  virtual bool StartWeatherEffect(int index) {
    (void)index;
    return true;
  }
  virtual void StopWeatherEffect(int index) { (void)index; }
};

/// The throw and the defenders' pass reaction (pass flight module).
class PassService {
 public:
  virtual ~PassService() = default;
  /// The thrower throws to the receiver at `receiver`.
  virtual void PassBall(StateManager& thrower, Position receiver) = 0;
};

/// The in-match display: what the referee, the ball handlers and the players show on it.
class MatchDisplay {
 public:
  virtual ~MatchDisplay() = default;
  virtual void SetAnnouncement(std::string_view message) { (void)message; }
  /// The coin-toss text (the referee's words) and whether it shows.
  virtual void SetCoinTossText(const std::string& text, bool show) {
    (void)text;
    (void)show;
  }
  virtual void SetScoreboardPanel(bool on) { (void)on; }
  virtual void UpdateScores(int home, int away) {
    (void)home;
    (void)away;
  }
  /// "1" to "4", or "OT " and the overtime period.
  virtual void UpdateQuarter(std::string_view label) { (void)label; }
  /// Game clock, seconds.
  virtual void UpdateGameClock(float seconds) { (void)seconds; }
  /// Play clock, whole seconds left.
  virtual void UpdatePlayClock(int seconds) { (void)seconds; }
  virtual void UpdateCurrentDown(int down) { (void)down; }
  /// Play-selection countdown, whole seconds left.
  virtual void UpdatePlaySelectionTimer(int seconds) { (void)seconds; }
  virtual void SetPlaySelectTimer(bool on) { (void)on; }
  virtual void SetOffensePlaySelectPanel(bool on) { (void)on; }
  virtual void SetDefensePlaySelectPanel(bool on) { (void)on; }
  virtual void UpdatePosessionIndicator(bool homeHasBall) { (void)homeHasBall; }
  virtual void SetKickPowerBar(bool on) { (void)on; }
  virtual void SetKickDirectionMeter(bool on) { (void)on; }
  virtual void SetMobileControls(bool on) { (void)on; }
  /// The off-screen marker tracks `player` and shows, or hides (always for no player).
  virtual void SetOSI(StateManager* player, bool show) {
    (void)player;
    (void)show;
  }
  virtual void SetVSScreenPanel(bool on) { (void)on; }
  /// Wind speed (mph) and direction (1: toward +x, 0: toward -x).
  virtual void UpdateWeather(int windSpeed, int windDirection) {
    (void)windSpeed;
    (void)windDirection;
  }
  virtual void X_FlipOffensePlaySelectImages(bool facingLeft) { (void)facingLeft; }
  virtual void X_FlipDefensePlaySelectImages(bool facingLeft) { (void)facingLeft; }
  /// The box score of the two teams (their statistics containers fill the rows).
  virtual void SetGameOverScreen(const Team& home, int homeScore, const Team& away, int awayScore) {
    (void)home;
    (void)homeScore;
    (void)away;
    (void)awayScore;
  }
};

/// The cut-scene overlays. Each shows one scene until CleanupActiveAnim. Palettes are the
/// teams' big jersey palettes; the first goes to the scene's first figures, the second to the
/// others.
class MatchOverlays {
 public:
  virtual ~MatchOverlays() = default;
  /// Team introduction: the home team in its big home palette, the away team in its big away one.
  virtual void PlayTeamIntro(const Team* home, const Team* away) {
    (void)home;
    (void)away;
  }
  virtual void PlayWeatherAnim(WeatherCondition condition) { (void)condition; }
  /// The coin toss, in the same palettes as the introduction.
  virtual void PlayCoinFlipSequence(const Team* home, const Team* away) {
    (void)home;
    (void)away;
  }
  /// The coin's face: heads when `heads`, else tails.
  virtual void ShowHeadsOrTails(bool heads) { (void)heads; }
  /// The kickoff, mirrored so the kick travels away from the receiving team's attacking direction.
  virtual void PlayKickoffAnimation(FacingDirection directionReceiverIsFacing, const PaletteTexture* kicking,
                                    const PaletteTexture* returning) {
    (void)directionReceiverIsFacing;
    (void)kicking;
    (void)returning;
  }
  /// A touchdown: the scoring team's palette first.
  virtual void PlayTouchdownSequence(const PaletteTexture* whoScored, const PaletteTexture* didntScore) {
    (void)whoScored;
    (void)didntScore;
  }
  /// A sack: the defence's palette first.
  virtual void PlayQBSackAnimation(const PaletteTexture* defensePalette, const PaletteTexture* offensePalette) {
    (void)defensePalette;
    (void)offensePalette;
  }
  virtual void PlayFGGoodAnimation() {}
  /// A missed field goal or a failed try.
  virtual void PlayFGNoGoodAnimation() {}
  virtual void PlaySafetyAnimation() {}
  /// A penalty or a kickoff out of bounds.
  virtual void PlayPenaltyAnimation() {}
  /// The championship celebration: the winner's palette first; hides the scoreboard graphic.
  virtual void PlayEmberCupChampionAnimation(const PaletteTexture* winner, const PaletteTexture* loser) {
    (void)winner;
    (void)loser;
  }
  /// Hides every scene shown since the last clean-up and shows the ribbon again.
  virtual void CleanupActiveAnim() {}
  /// The skin tone of an overlay palette manager's figures (`chosenSkinColor`): `Home` is the
  /// manager of the first figures, `Away` the other.
  virtual void SetOverlaySkinColor(HomeAway manager, SkinColor skin) {
    (void)manager;
    (void)skin;
  }
};

/// The camera manager's rigs.
class MatchCameras {
 public:
  virtual ~MatchCameras() = default;
  /// The ball camera follows `target` (the carrier, the pass ball, the line marker, a catcher).
  virtual void SetBallCam(GameObject* target) { (void)target; }
  virtual void SetKickCam() {}
  /// The overlay camera shown or hidden; `inAnimation` follows.
  virtual void ShowAnimCam(bool on) { inAnimation = on; }
  /// An overlay is on screen.
  bool inAnimation = false;
};

/// A session of the multiplayer networking package. Nothing in the game starts one; the
/// match runs locally whenever none is wired or it is not listening.
class NetworkSession {
 public:
  virtual ~NetworkSession() = default;
  virtual bool IsListening() const = 0;
  virtual bool IsServer() const = 0;
  virtual bool IsClient() const = 0;
  /// This copy owns the player's network object.
  virtual bool IsOwner(const StateManager& player) const = 0;
  /// Sends the owner's position report to the server (reliable, two 32-bit floats).
  virtual void SendPositionToServer(StateManager& player, float x, float y) = 0;
};

/// Everything a match's players reach. Pointers may be empty where a service is absent.
struct MatchContext {
  Referee* referee = nullptr;
  PlayerStateDatabase* database = nullptr;
  MatchInput* input = nullptr;
  MatchPhysics* physics = nullptr;
  RandomSource* random = nullptr;
  MatchAudio* audio = nullptr;
  MatchEffects* effects = nullptr;
  PassService* pass = nullptr;
  MatchDisplay* display = nullptr;
  NetworkSession* network = nullptr;
  NetworkPlayer* networkPlayer = nullptr;
};

}  // namespace kx
