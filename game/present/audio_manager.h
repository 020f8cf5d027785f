#pragma once
// AudioManager and FXManager: one of each for the whole run, used by the match and the menus.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_assets.h"
#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/storage/preferences.h"
#include "game/core/session_links.h"
#include "game/match/services.h"

namespace kx {

class AssetDatabase;
class MatchScene;

/// Preference keys (and mixer parameters) of the three volumes; values are linear 0..1.
inline constexpr std::string_view kMasterVolumeKey = "MasterVolume";
inline constexpr std::string_view kMusicVolumeKey = "MusicVolume";
inline constexpr std::string_view kSFXVolumeKey = "SFXVolume";
/// The quietest level a volume maps to, dB (what a stored value of 0 or below gives).
inline constexpr float kSilentDb = -80.f;

/// 20 x log10(value) dB; values of 0 or below (or not finite) give kSilentDb.
float VolumeToDb(float value);

/// Asset names the running game builds its audio manager from.
inline constexpr const char* kMainMixerAsset = "Main Mixer";
inline constexpr const char* kAudioManagerClipsAsset = "Audio Manager Clips";

/// The audio manager's clips as authored data (type "AudioManagerClips"): every clip field of
/// AudioManager names an "AudioClip" asset, and both clip lists name at least one.
///
///   {"type": "AudioManagerClips", "name": "Audio Manager Clips",
///    "whistleClip": "Whistle", ..., "engageClips": ["Engage 1", "Engage 2"]}
class AudioManagerClips : public Asset {
 public:
  /// (field name, clip) for every single-clip field, in AudioManager's field order.
  std::vector<std::pair<std::string, AssetRef<AudioClipAsset>>> clips;
  std::vector<AssetRef<AudioClipAsset>> thrownPlayerClips;
  std::vector<AssetRef<AudioClipAsset>> engageClips;
};

/// Registers "AudioManagerClips" (and the engine's "AudioMixer"/"AudioClip"), once.
void RegisterAudioManagerAssets(AssetDatabase& db);

class AudioManager : public Singleton<AudioManager, SingletonPolicy::KeepFirst>, public AudioLink, public MatchAudio {
 public:
  std::shared_ptr<AudioMixer> audioMixer;  ///< parameters as above, group "SFX" for players
  Preferences* preferences = nullptr;      ///< where the stored volumes are read; not owned
  Handle<AudioSource> gameMusicAudioSource;
  Handle<AudioSource> genericAudioSource;  ///< one-shot sounds of menus and match
  /// The referee's own source, where the match music plays (routed to "Music"); empty outside
  /// a match, where gameMusicAudioSource stands in.
  Handle<AudioSource> refereeAudioSource;

  AudioClipPtr clickClip, closeWindowClip, spendCurrencyClip, mainMenuMusic;
  AudioClipPtr preGameMusic, choosingPlayMusic, inPlayOffenseMusic, inPlayDefenseMusic, winMusic, loseMusic;
  AudioClipPtr whistleClip, hutClip, hikeClip, touchdownClip, interceptionClip;
  AudioClipPtr kickBallClip, passClip, catchClip, diveClip;
  AudioClipPtr speedboostClip, trainClip;
  std::vector<AudioClipPtr> thrownPlayerClips;
  std::vector<AudioClipPtr> engageClips;

  /// Names of the single-clip fields above, in order ("clickClip" ... "trainClip").
  static const std::vector<std::string_view>& ClipFieldNames();
  /// The single-clip field called `name`; null for a name that is none of them.
  AudioClipPtr* ClipField(std::string_view name);
  /// Takes every clip of `clips` (fields it leaves empty keep their clip).
  void ApplyClips(const AudioManagerClips& clips);

  /// Sets the three mixer parameters from the stored volumes (default 1 = 0 dB each).
  void LoadVolumeSettingsControls() override;
  void PlaySpendCurrencyClip() override { PlayOnce(spendCurrencyClip); }
  void PlayPassClip() { PlayOnce(passClip); }
  void PlayCatchClip() { PlayOnce(catchClip); }
  void PlayKickBallClip() { PlayOnce(kickBallClip); }
  void PlayDiveClip() { PlayOnce(diveClip); }
  /// One clip of the list, uniformly at random; null when the list is empty.
  AudioClipPtr GetEngageClip() { return Pick(engageClips); }
  AudioClipPtr GetThrownClip() { return Pick(thrownPlayerClips); }
  /// Plays `clip` once on the generic source (nothing without a source or clip).
  void PlayOnce(const AudioClipPtr& clip);
  /// Plays the clip field `field` (a music field such as "preGameMusic") on `source` from its
  /// start, looping. A name that is no clip field, or a field without a clip, is logged and
  /// stops `source` (no music rather than the previous phase's).
  bool PlayMusic(AudioSource& source, std::string_view field);
  /// A clip of the manager by its clip name (a field's or a list's); null when none.
  AudioClipPtr FindClip(std::string_view clipName) const;
  /// The first mixer group whose name contains `part` (e.g. "SFX"); empty without a mixer.
  AudioMixerGroup Group(std::string_view part) const;

  // The players' clips (by clip name) and their own sources, routed to "SFX".
  const std::vector<std::string>& EngageClips() const override { return engageNames_; }
  const std::vector<std::string>& ThrownPlayerClips() const override { return thrownNames_; }
  std::string DiveClip() const override { return diveClip ? diveClip->name : std::string(); }
  std::string SpeedBoostClip() const override { return speedboostClip ? speedboostClip->name : std::string(); }
  std::string TrainClip() const override { return trainClip ? trainClip->name : std::string(); }
  PlayerAudio* CreateSource(StateManager& player) override;

  // The referee's music and sounds, by clip field; a name that is no clip field is logged.
  /// The music field `clip` on the referee's source, looping.
  void PlayMusic(std::string_view clip) override;
  void StopMusic() override;
  /// The clip field once on the generic source.
  void PlayClip(std::string_view clip) override;
  void StopGenericAudio() override;
  /// The clip field as the generic source's own clip, once (not looping).
  void PlayGenericClip(std::string_view clip) override;
  /// The clip field once on the referee's source.
  void PlayRefereeClip(std::string_view clip) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  AudioClipPtr Pick(const std::vector<AudioClipPtr>& clips);
  AudioSource* RefereeSource() const;
  /// The clip field `clip`; null (logged) when no such field.
  AudioClipPtr* MatchClip(std::string_view clip);
  std::vector<std::string> engageNames_, thrownNames_;
};

/// A player's own audio source: plays the audio manager's clips by clip name.
class PlayerAudioSource : public AudioSource, public PlayerAudio {
 public:
  using AudioSource::PlayOneShot;
  /// Plays the named clip once; nothing when the audio manager holds no such clip.
  void PlayOneShot(std::string_view clipName) override;
};

/// Builds the audio manager on `object`: the mixer "Main Mixer", the clips "Audio Manager
/// Clips", a generic source routed to "SFX" and a music source routed to "Music" (children),
/// then applies the stored volumes from `preferences` (none: 0 dB). Null, with `error`, when
/// an asset is missing. When a manager already runs, nothing is built and it is returned.
AudioManager* BuildAudioManager(GameObject& object, const AssetDatabase& db, Preferences* preferences,
                                std::string* error = nullptr);

class FXManager : public Singleton<FXManager, SingletonPolicy::KeepFirst>, public EffectsLink, public MatchEffects {
 public:
  std::vector<Handle<GameObject>> gameEffects;  ///< weather effects, started by index
  Handle<GameObject> expRewardFX, creditRewardFX, daimondRewardFX, snowRewardFX, RecJuiceRewardFX;
  Handle<GameObject> plowTruckSFX, speedBoostSFX;

  /// Shows weather effect `index`; false when there are no weather effects or no such index.
  bool StartWeatherEffect(int index) override;
  void StopWeatherEffect(int index) override;
  void PlayDiamondRewardEffect() override;
  void PlayCreditRewardEffect() override { PlayRewardEffect(creditRewardFX); }
  void PlayExpRewardEffect() override { PlayRewardEffect(expRewardFX); }
  void PlayRecoveryJuiceRewardEffect() override { PlayRewardEffect(RecJuiceRewardFX); }
  /// Replays a reward effect (restarted when it still shows); nothing for an empty one.
  void PlayRewardEffect(const Handle<GameObject>& effect);
  /// Copies of the power-up effects as children of the player.
  void SpawnSpeedBoost(StateManager& player) override;
  void SpawnPlowTruck(StateManager& player) override;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

/// Makes `audio` and `effects` (either may be null) the match's: the referee presents through
/// them, the players get the audio manager's clips and sources and the effects manager's
/// power-up effects, and the referee's object gets its own source for the music. Call before
/// the match's first frame.
void ConnectMatchAudio(MatchScene& scene, AudioManager* audio, FXManager* effects);

}  // namespace kx
