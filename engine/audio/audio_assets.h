#pragma once
// Audio as authored data: "AudioMixer" assets (the mixer's groups and exposed parameters) and
// "AudioClip" assets (a WAV file under data/, read and checked when loaded, decoded when
// first played).
//
//   {"type": "AudioMixer", "name": "Main Mixer",
//    "groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master", "volume": 0}],
//    "parameters": [{"name": "SFXVolume", "group": "SFX"}]}
//   {"type": "AudioClip", "name": "Whistle", "file": "sounds/whistle.wav"}
#include "engine/assets/asset.h"
#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"

namespace kx {

class AssetDatabase;

struct AudioMixerAsset : Asset {
  AudioMixerDef def;
  /// Built when loaded; copies of the asset share it.
  std::shared_ptr<AudioMixer> mixer;
};

struct AudioClipAsset : Asset {
  std::string file;  ///< relative to the data root
  AudioClipPtr clip;
};

/// Registers "AudioMixer" and "AudioClip" (once).
void RegisterAudioAssets(AssetDatabase& db);

}  // namespace kx
