#pragma once
// Audio sources and the audio system that mixes them. Everything runs on the main thread: the
// system renders on the main thread each frame and queues the samples on the SDL device, so
// no sound state is shared with SDL's audio thread. Without a device (headless) sounds still
// advance with the frame time, silently.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/audio/mixer.h"

namespace kx {

class AudioSystem;

/// A player of clips: one main clip (Play/Stop, optionally looping) plus any number of
/// one-shots that overlap it. A component; registers with AudioSystem::Main() for its
/// lifetime and keeps playing while its object is inactive, as sounds already started do.
class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource();

  AudioClipPtr clip;   ///< what Play() plays
  float volume = 1.f;  ///< linear 0..1 (clamped when mixed)
  bool loop = false;   ///< the main clip starts over at its end
  bool mute = false;
  AudioMixerGroup output;  ///< mixer group it plays through; none = straight out

  /// Plays `clip` from its start (restarts when already playing). Nothing without a clip.
  void Play();
  void Stop();
  /// True while the main clip plays.
  bool IsPlaying() const { return playing_; }
  /// Seconds into the main clip.
  float Time() const;
  /// Plays `c` once over whatever plays, at volume x volumeScale; never loops.
  void PlayOneShot(AudioClipPtr c, float volumeScale = 1.f);
  /// One-shots still sounding.
  int OneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }

 private:
  friend class AudioSystem;
  struct Voice {
    AudioClipPtr clip;
    double position = 0.0;  // clip frames
    float scale = 1.f;
  };
  float Gain() const;
  Voice main_;
  bool playing_ = false;
  std::vector<Voice> oneShots_;
};

class AudioSystem {
 public:
  static constexpr int kChannels = 2;

  /// The system every AudioSource plays through.
  static AudioSystem& Main();

  int SampleRate() const { return sampleRate_; }
  /// Output rate in frames per second (> 0); set before opening the device.
  void SetSampleRate(int rate);

  /// Mixes every playing sound into `out` (interleaved stereo; size = frames x 2) and moves
  /// the sounds on by that many frames. Samples are clamped to -1..1.
  void Render(std::span<float> out);
  /// Moves every playing sound on by `seconds` without producing samples (null device).
  void Advance(double seconds);

  /// Opens the default SDL audio device; false (and the system stays silent) when there is
  /// none or SDL's audio cannot start.
  bool OpenDevice();
  void CloseDevice();
  bool HasDevice() const { return device_ != 0; }
  /// Once per frame: keeps about 0.1 s queued on the device, or advances by `dt` seconds
  /// when there is no device.
  void Update(double dt);
  /// Calls Update with the frame time at the end of every frame of `engine`.
  HookId AttachTo(Engine& engine);

  int SourceCount() const { return static_cast<int>(sources_.size()); }

 private:
  friend class AudioSource;
  void Register(AudioSource* s) { sources_.push_back(s); }
  void Unregister(AudioSource* s);
  void Mix(std::span<float> out, std::size_t frames, bool produce);

  std::vector<AudioSource*> sources_;
  std::vector<float> scratch_;
  int sampleRate_ = 48000;
  std::uint32_t device_ = 0;
  double pending_ = 0.0;  // fractional frames not yet advanced without a device
};

}  // namespace kx
