/*
 * Loads mixer and clip assets: fields are read into the asset, then the runtime mixer or clip is
 * built from them. RegisterAudioAssets ties each loader to its type name, and loaders report
 * failures through the reader.
 */
#include "engine/audio/audio_assets.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_reader.h"

namespace kx {

namespace {

void LoadMixer(AssetReader& r, AudioMixerAsset& a) {
  r.List("groups", a.def.groups, [](AssetReader& g, AudioMixerDef::Group& group) {
    if (!g.Field("name", group.name)) g.Fail("name", "missing group name");
    g.Field("parent", group.parent);
    g.Field("volume", group.volumeDb);
  });
  r.List("parameters", a.def.parameters, [](AssetReader& p, AudioMixerDef::Parameter& param) {
    if (!p.Field("name", param.name)) p.Fail("name", "missing parameter name");
    if (!p.Field("group", param.group)) p.Fail("group", "missing group");
  });
  std::string error;
  // Create makes the checks that span entries, such as unique names and parents defined first; its
  // reason is passed on without a field name.
  a.mixer = AudioMixer::Create(a.def, &error);
  if (!a.mixer) r.Fail("", error);
}

void LoadClip(AssetReader& r, AudioClipAsset& a) {
  if (!r.Path("file", a.file)) r.Fail("file", "missing file");
  std::string error;
  a.clip = OpenWavFile((r.DataRoot() / a.file).string(), &error);  // checked now, decoded when first played
  if (!a.clip) r.Fail("file", error);
}

}  // namespace

void RegisterAudioAssets(AssetDatabase& db) {
  // Asking first lets this run again on the same database.
  if (!db.IsRegistered("AudioMixer")) db.Register<AudioMixerAsset>("AudioMixer", LoadMixer);
  if (!db.IsRegistered("AudioClip")) db.Register<AudioClipAsset>("AudioClip", LoadClip);
}

}  // namespace kx
