/*
 * Mixes playing clips into interleaved stereo and keeps about a tenth of a second queued on the
 * device. Sources join the one shared system when constructed and leave it when destroyed. Update
 * either renders the shortfall and queues it or, with no device, moves the sounds on by the
 * elapsed time. Both paths end in Mix, which runs MixVoice per voice, so sounds loop and finish
 * either way. Nothing here locks, so all calls belong on one thread.
 */
#include "engine/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace kx {

AudioSource::AudioSource() { AudioSystem::Main().Register(this); }
AudioSource::~AudioSource() { AudioSystem::Main().Unregister(this); }

void AudioSource::Play() {
  if (!clip) return;
  clip->Decoded();  // a clip opened from a file is decoded here, not on the mixing thread
  main_.clip = clip;
  main_.position = 0.0;
  playing_ = true;
}

// Ends the main clip only; one-shots already started play on.
void AudioSource::Stop() {
  playing_ = false;
  main_.position = 0.0;
}

float AudioSource::Time() const {
  if (!playing_ || !main_.clip) return 0.f;
  // The position counts clip frames, so the clip's own rate applies, not the output's: frame 22050
  // of a 44100 Hz clip is 0.5 s.
  return static_cast<float>(main_.position / main_.clip->sampleRate);
}

void AudioSource::PlayOneShot(AudioClipPtr c, float volumeScale) {
  if (!c || c->Frames() == 0) return;
  c->Decoded();
  oneShots_.push_back({std::move(c), 0.0, volumeScale});
}

float AudioSource::Gain() const {
  if (mute) return 0.f;
  float g = std::clamp(volume, 0.f, 1.f);
  // A group level above 0 dB can lift the gain past 1 even though the volume is clamped.
  if (output) g *= output.mixer->GroupGain(output.index);
  return g;
}

AudioSystem& AudioSystem::Main() {
  static AudioSystem system;
  return system;
}

void AudioSystem::SetSampleRate(int rate) {
  if (rate > 0) sampleRate_ = rate;
}

void AudioSystem::Unregister(AudioSource* s) { std::erase(sources_, s); }

namespace {

// Adds one voice into `out` (or only advances it); returns false once the voice has ended.
bool MixVoice(const AudioClip& clip, double& pos, bool loop, float gain, int outRate, std::span<float> out,
              std::size_t frames, bool produce) {
  const std::size_t length = clip.Frames();
  if (length == 0) return false;
  // Clip frames per output frame: a 24000 Hz clip on a 48000 Hz output steps by 0.5.
  const double step = static_cast<double>(clip.sampleRate) / outRate;
  if (!produce) {
    pos += step * static_cast<double>(frames);
    if (pos < static_cast<double>(length)) return true;
    if (!loop) return false;
    // Keeps the overshoot so loops do not drift: position 250 in a 100-frame clip becomes 50.
    pos = std::fmod(pos, static_cast<double>(length));
    return true;
  }
  const std::size_t ch = static_cast<std::size_t>(clip.channels);
  const std::vector<float>& samples = clip.Decoded();
  for (std::size_t f = 0; f < frames; ++f) {
    if (pos >= static_cast<double>(length)) {
      if (!loop) return false;
      pos = std::fmod(pos, static_cast<double>(length));
    }
    const std::size_t i = static_cast<std::size_t>(pos);
    // The last frame blends into frame 0 when looping, else with itself, so j stays inside the
    // samples.
    const std::size_t j = i + 1 < length ? i + 1 : (loop ? 0 : i);
    const float t = static_cast<float>(pos - static_cast<double>(i));
    for (std::size_t c = 0; c < 2; ++c) {
      const std::size_t src = std::min(c, ch - 1);  // mono feeds both sides
      const float a = samples[i * ch + src], b = samples[j * ch + src];
      out[f * 2 + c] += gain * (a + (b - a) * t);
    }
    pos += step;
  }
  // Checked again after the block, so a voice ending exactly on its edge is reported finished now,
  // as in the silent path.
  if (pos >= static_cast<double>(length)) {
    if (!loop) return false;
    pos = std::fmod(pos, static_cast<double>(length));
  }
  return true;
}

}  // namespace

void AudioSystem::Mix(std::span<float> out, std::size_t frames, bool produce) {
  if (produce) std::fill(out.begin(), out.end(), 0.f);
  // A copy: nothing in mixing adds or removes sources, but keep the loop independent of it.
  const auto sources = sources_;
  for (AudioSource* s : sources) {
    const float gain = s->Gain();
    if (s->playing_ && s->main_.clip) {
      if (!MixVoice(*s->main_.clip, s->main_.position, s->loop, gain, sampleRate_, out, frames, produce)) {
        s->playing_ = false;
        s->main_.position = 0.0;
      }
    }
    // The predicate also mixes and advances the voice; erase_if applies it exactly once per
    // element.
    std::erase_if(s->oneShots_, [&](AudioSource::Voice& v) {
      return !MixVoice(*v.clip, v.position, false, gain * v.scale, sampleRate_, out, frames, produce);
    });
  }
  // Clamped after all voices are summed: two at 0.8 make 1.6, cut to 1.
  if (produce)
    for (float& x : out) x = std::clamp(x, -1.f, 1.f);
}

void AudioSystem::Render(std::span<float> out) { Mix(out, out.size() / kChannels, true); }

void AudioSystem::Advance(double seconds) {
  // Written as a negation so that NaN is turned away too.
  if (!(seconds > 0.0)) return;
  pending_ += seconds * sampleRate_;
  // Mix takes whole frames, so the fraction waits: steps of 0.48 frames give 0, 0, then 1 frame
  // with 0.44 left.
  const double whole = std::floor(pending_);
  pending_ -= whole;
  if (whole > 0.0) Mix({}, static_cast<std::size_t>(whole), false);
}

bool AudioSystem::OpenDevice() {
  if (device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarning(std::string("KX: no audio: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = sampleRate_;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    LogWarning(std::string("KX: no audio device: ") + SDL_GetError());
    // Balances the init above, as CloseDevice does for an opened device.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // SDL opens devices paused; queued samples would not play without this.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioSystem::CloseDevice() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

HookId AudioSystem::AttachTo(Engine& engine) {
  Engine* e = &engine;
  return engine.AddHook(FramePhase::EndFrame, [this, e] { Update(TicksToSeconds(e->time().deltaTicks)); });
}

void AudioSystem::Update(double dt) {
  if (!device_) {
    Advance(dt);
    return;
  }
  const std::size_t frameBytes = sizeof(float) * kChannels;
  const std::size_t queued = SDL_GetQueuedAudioSize(device_) / frameBytes;
  const std::size_t target = static_cast<std::size_t>(sampleRate_ / 10);
  if (queued >= target) return;
  // At 48000 Hz the target is 4800 frames; with 3000 queued, 1800 are rendered.
  const std::size_t frames = target - queued;
  scratch_.resize(frames * kChannels);
  Render(scratch_);
  SDL_QueueAudio(device_, scratch_.data(), static_cast<Uint32>(scratch_.size() * sizeof(float)));
}

}  // namespace kx
