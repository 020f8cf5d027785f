#pragma once
// AudioManager and FXManager: one of each for the whole run, used by the match and the menus.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/storage/preferences.h"
#include "game/core/session_links.h"

namespace kx {

/// Preference keys (and mixer parameters) of the three volumes; values are linear 0..1.
inline constexpr std::string_view kMasterVolumeKey = "MasterVolume";
inline constexpr std::string_view kMusicVolumeKey = "MusicVolume";
inline constexpr std::string_view kSFXVolumeKey = "SFXVolume";
/// The quietest level a volume maps to, dB (what a stored value of 0 or below gives).
inline constexpr float kSilentDb = -80.f;

/// 20 x log10(value) dB; values of 0 or below (or not finite) give kSilentDb.
float VolumeToDb(float value);

class AudioManager : public Singleton<AudioManager, SingletonPolicy::KeepFirst>, public AudioLink {
 public:
  std::shared_ptr<AudioMixer> audioMixer;  ///< parameters as above, group "SFX" for players
  Preferences* preferences = nullptr;      ///< where the stored volumes are read; not owned
  Handle<AudioSource> gameMusicAudioSource;
  Handle<AudioSource> genericAudioSource;  ///< one-shot sounds of menus and match

  AudioClipPtr clickClip, closeWindowClip, spendCurrencyClip, mainMenuMusic;
  AudioClipPtr preGameMusic, choosingPlayMusic, inPlayOffenseMusic, inPlayDefenseMusic, winMusic, loseMusic;
  AudioClipPtr whistleClip, hutClip, hikeClip, touchdownClip, interceptionClip;
  AudioClipPtr kickBallClip, passClip, catchClip, diveClip;
  AudioClipPtr speedboostClip, trainClip;
  std::vector<AudioClipPtr> thrownPlayerClips;
  std::vector<AudioClipPtr> engageClips;

  /// Sets the three mixer parameters from the stored volumes (default 1 = 0 dB each).
  void LoadVolumeSettingsControls() override;
  void PlayPassClip() { PlayOnce(passClip); }
  void PlayCatchClip() { PlayOnce(catchClip); }
  void PlayKickBallClip() { PlayOnce(kickBallClip); }
  void PlayDiveClip() { PlayOnce(diveClip); }
  /// One clip of the list, uniformly at random; null when the list is empty.
  AudioClipPtr GetEngageClip() { return Pick(engageClips); }
  AudioClipPtr GetThrownClip() { return Pick(thrownPlayerClips); }
  /// Plays `clip` once on the generic source (nothing without a source or clip).
  void PlayOnce(const AudioClipPtr& clip);

 private:
  AudioClipPtr Pick(const std::vector<AudioClipPtr>& clips);
};

class FXManager : public Singleton<FXManager, SingletonPolicy::KeepFirst>, public EffectsLink {
 public:
  std::vector<Handle<GameObject>> gameEffects;  ///< weather effects, started by index
  Handle<GameObject> expRewardFX, creditRewardFX, daimondRewardFX, snowRewardFX, RecJuiceRewardFX;
  Handle<GameObject> plowTruckSFX, speedBoostSFX;

  /// Shows weather effect `index`; false when there are no weather effects or no such index.
  bool StartWeatherEffect(int index);
  void StopWeatherEffect(int index);
  void PlayDiamondRewardEffect() override;
};

}  // namespace kx
