#include "game/present/audio_manager.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kx {

float VolumeToDb(float value) {
  if (!(value > 0.f) || !std::isfinite(value)) return kSilentDb;
  return std::max(kSilentDb, 20.f * std::log10(value));
}

void AudioManager::LoadVolumeSettingsControls() {
  if (!audioMixer) {
    LogWarning("KX: audio manager has no mixer; volumes not applied");
    return;
  }
  for (std::string_view key : {kMasterVolumeKey, kMusicVolumeKey, kSFXVolumeKey}) {
    const float value = preferences ? preferences->GetFloat(key, 1.f) : 1.f;
    audioMixer->SetFloat(key, VolumeToDb(value));
  }
}

void AudioManager::PlayOnce(const AudioClipPtr& clip) {
  if (AudioSource* source = genericAudioSource.Get(); source && clip) source->PlayOneShot(clip);
}

AudioClipPtr AudioManager::Pick(const std::vector<AudioClipPtr>& clips) {
  if (clips.empty()) return nullptr;
  return clips[static_cast<std::size_t>(gameObject()->engine().random().Int(0, static_cast<int>(clips.size())))];
}

bool FXManager::StartWeatherEffect(int index) {
  if (index < 0 || index >= static_cast<int>(gameEffects.size())) return false;
  GameObject* effect = gameEffects[static_cast<std::size_t>(index)].Get();
  if (!effect) return false;
  effect->SetActive(true);
  return true;
}

void FXManager::StopWeatherEffect(int index) {
  if (index < 0 || index >= static_cast<int>(gameEffects.size())) return;
  if (GameObject* effect = gameEffects[static_cast<std::size_t>(index)].Get()) effect->SetActive(false);
}

void FXManager::PlayDiamondRewardEffect() {
  if (GameObject* fx = daimondRewardFX.Get()) {
    fx->SetActive(false);  // restart when it is still showing
    fx->SetActive(true);
  }
}

}  // namespace kx
