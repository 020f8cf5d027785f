/*
 * Gives the game its sound and switches its effect objects on and off. BuildAudioManager checks
 * the authored data, adds the manager with a generic and a music source, then applies the stored
 * volumes; ConnectMatchAudio later adds a source on the referee for the match. Callers name a
 * sound by its field, looked up through ClipField, while player sources name it by the clip's own
 * name through FindClip. The audio and effects managers both enter themselves in SessionLinks when
 * they awake and withdraw when destroyed.
 */
#include "game/present/audio_manager.h"

#include <cmath>

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_reader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/match/match_scene.h"
#include "game/match/state_manager.h"
#include "game/present/particle_effect.h"

namespace kx {

namespace {

using ClipMember = AudioClipPtr AudioManager::*;
// Ties an authored field name to the member that holds its clip. Loading, lookup by field and
// search by clip name all walk the one table below, so a clip member without a row there can be
// neither loaded nor found by name.
struct ClipFieldEntry {
  std::string_view name;
  ClipMember member;
};
// Field order of AudioManager; the authored asset uses the same names.
constexpr ClipFieldEntry kClipFields[] = {
    {"clickClip", &AudioManager::clickClip},
    {"closeWindowClip", &AudioManager::closeWindowClip},
    {"spendCurrencyClip", &AudioManager::spendCurrencyClip},
    {"mainMenuMusic", &AudioManager::mainMenuMusic},
    {"preGameMusic", &AudioManager::preGameMusic},
    {"choosingPlayMusic", &AudioManager::choosingPlayMusic},
    {"inPlayOffenseMusic", &AudioManager::inPlayOffenseMusic},
    {"inPlayDefenseMusic", &AudioManager::inPlayDefenseMusic},
    {"winMusic", &AudioManager::winMusic},
    {"loseMusic", &AudioManager::loseMusic},
    {"whistleClip", &AudioManager::whistleClip},
    {"hutClip", &AudioManager::hutClip},
    {"hikeClip", &AudioManager::hikeClip},
    {"touchdownClip", &AudioManager::touchdownClip},
    {"interceptionClip", &AudioManager::interceptionClip},
    {"kickBallClip", &AudioManager::kickBallClip},
    {"passClip", &AudioManager::passClip},
    {"catchClip", &AudioManager::catchClip},
    {"diveClip", &AudioManager::diveClip},
    {"speedboostClip", &AudioManager::speedboostClip},
    {"trainClip", &AudioManager::trainClip},
};
constexpr std::string_view kThrownField = "thrownPlayerClips";
constexpr std::string_view kEngageField = "engageClips";

void LoadClips(AssetReader& r, AudioManagerClips& a) {
  // Every field is required: a match that reaches for a clip the data forgot stays silent
  // with no trace, so the gap is a load error instead.
  // Sized first: the reader binds each reference slot by address until names resolve.
  a.clips.assign(std::size(kClipFields), {});
  // Entries keep the order of kClipFields, and each stores its field name so that ApplyClips can
  // find the member again.
  for (std::size_t i = 0; i < std::size(kClipFields); ++i) {
    // Bound by reference: the reader must get the address of the stored slot, not of a local copy.
    auto& [field, ref] = a.clips[i];
    field = std::string(kClipFields[i].name);
    // A reference that reads well but has an empty name counts as missing too.
    if (!r.Ref(kClipFields[i].name, ref) || ref.name.empty()) r.Fail(kClipFields[i].name, "missing clip");
  }
  // Both lists go through the same checks: the field must be present, hold at least one entry, and
  // have no entry with an empty name.
  for (auto [key, list] : {std::pair{kThrownField, &a.thrownPlayerClips}, std::pair{kEngageField, &a.engageClips}}) {
    if (!r.RefList(key, *list) || list->empty()) r.Fail(key, "needs at least one clip");
    for (const auto& ref : *list)
      if (ref.name.empty()) r.Fail(key, "empty clip name");
  }
}

// Null clips are skipped, so the result can be shorter than `clips` and its indexes need not
// match.
std::vector<std::string> ClipNames(const std::vector<AudioClipPtr>& clips) {
  std::vector<std::string> names;
  for (const AudioClipPtr& c : clips)
    if (c) names.push_back(c->name);
  return names;
}

}  // namespace

// Turns a linear volume into decibels: 1 gives 0 dB, 0.5 about -6 dB, 0.1 gives -20 dB. Zero has
// no logarithm, so it returns kSilentDb, which is also the floor for very small values. The
// negated test catches NaN along with zero and negatives; infinity is treated as silence too.
float VolumeToDb(float value) {
  if (!(value > 0.f) || !std::isfinite(value)) return kSilentDb;
  return std::max(kSilentDb, 20.f * std::log10(value));
}

// The clip and mixer types come from RegisterAudioAssets; the check keeps a repeated call from
// registering the clip table twice.
void RegisterAudioManagerAssets(AssetDatabase& db) {
  RegisterAudioAssets(db);
  if (!db.IsRegistered("AudioManagerClips")) db.Register<AudioManagerClips>("AudioManagerClips", LoadClips);
}

// Built on the first call and kept. The views point at the string literals in kClipFields, so they
// stay valid for the whole run.
const std::vector<std::string_view>& AudioManager::ClipFieldNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const ClipFieldEntry& f : kClipFields) out.push_back(f.name);
    return out;
  }();
  return names;
}

// Returns the address of the member, so callers can fill the slot as well as read it. Null means
// the name is unknown; a known field that has no clip yet gives a valid pointer to a null clip,
// which is a separate case to test for.
AudioClipPtr* AudioManager::ClipField(std::string_view name) {
  for (const ClipFieldEntry& f : kClipFields)
    if (f.name == name) return &(this->*f.member);
  return nullptr;
}

// Copies the clips whose references resolved. A field whose reference did not resolve keeps the
// clip it already had.
void AudioManager::ApplyClips(const AudioManagerClips& clips) {
  for (const auto& [field, ref] : clips.clips)
    if (AudioClipPtr* slot = ClipField(field); slot && ref && ref->clip) *slot = ref->clip;
  // An empty authored list leaves the present clips alone. A list with entries replaces them, and
  // entries that did not resolve are dropped, so the result holds no nulls but may be shorter or
  // even empty.
  auto take = [](const std::vector<AssetRef<AudioClipAsset>>& refs, std::vector<AudioClipPtr>& out) {
    if (refs.empty()) return;
    out.clear();
    for (const auto& ref : refs)
      if (ref && ref->clip) out.push_back(ref->clip);
  };
  take(clips.thrownPlayerClips, thrownPlayerClips);
  take(clips.engageClips, engageClips);
  // The names are derived from the lists, so they must be rebuilt after both have been replaced.
  engageNames_ = ClipNames(engageClips);
  thrownNames_ = ClipNames(thrownPlayerClips);
}

void AudioManager::Awake() { SessionLinks::Get().audio = this; }

// Clears the link only if it still points here, so a manager that has taken it over since is not
// unhooked.
void AudioManager::OnDestroy() {
  if (SessionLinks::Get().audio == this) SessionLinks::Get().audio = nullptr;
}

// Each key serves both as the preference's name and as the mixer parameter's name, so the two must
// stay the same. A volume with no stored value, or a run without preferences, counts as 1, which
// is 0 dB.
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

// Loops the field's clip on `source`. With no clip the source is stopped and emptied, so the
// previous track does not run on into a phase it was not meant for.
bool AudioManager::PlayMusic(AudioSource& source, std::string_view field) {
  AudioClipPtr* slot = ClipField(field);
  if (!slot || !*slot) {
    LogWarning("KX: no music clip \"" + std::string(field) + "\"; music stopped");
    source.Stop();
    source.clip = nullptr;
    return false;
  }
  source.clip = *slot;
  source.loop = true;
  source.Play();
  return true;
}

// Match music and referee sounds share this source. When the referee's handle is empty they go to
// the game music source made by BuildAudioManager.
AudioSource* AudioManager::RefereeSource() const {
  if (AudioSource* source = refereeAudioSource.Get()) return source;
  return gameMusicAudioSource.Get();  // no referee source wired
}

// Warns only about an unknown field name. A known field with an empty slot comes back without a
// log.
AudioClipPtr* AudioManager::MatchClip(std::string_view clip) {
  AudioClipPtr* c = ClipField(clip);
  if (!c) LogWarning("KX: no clip field \"" + std::string(clip) + "\"");
  return c;
}

void AudioManager::PlayMusic(std::string_view clip) {
  if (AudioSource* source = RefereeSource()) PlayMusic(*source, clip);
}

void AudioManager::StopMusic() {
  if (AudioSource* source = RefereeSource()) source->Stop();
}

// Plays as a one-shot, leaving the generic source's own clip and loop setting as they are, unlike
// PlayGenericClip.
void AudioManager::PlayClip(std::string_view clip) {
  if (AudioClipPtr* c = MatchClip(clip)) PlayOnce(*c);
}

void AudioManager::StopGenericAudio() {
  if (AudioSource* source = genericAudioSource.Get()) source->Stop();
}

// Makes the clip the generic source's own, replacing the one set before. A missing clip returns
// early, before the source is touched, so whatever it is playing goes on.
void AudioManager::PlayGenericClip(std::string_view clip) {
  AudioClipPtr* c = MatchClip(clip);
  AudioSource* source = genericAudioSource.Get();
  if (!c || !*c || !source) return;
  source->clip = *c;
  source->loop = false;
  source->Play();
}

// A one-shot, because the same source may be carrying the match music as its own clip.
void AudioManager::PlayRefereeClip(std::string_view clip) {
  AudioClipPtr* c = MatchClip(clip);
  if (AudioSource* source = RefereeSource(); source && c) source->PlayOneShot(*c);
}

// The scene context takes both pointers even when null, while the presentation keeps what it had
// unless a manager is given. The referee's source is reused when there is one, so connecting again
// does not stack a second.
void ConnectMatchAudio(MatchScene& scene, AudioManager* audio, FXManager* effects) {
  scene.context().audio = audio;
  scene.context().effects = effects;
  if (audio) scene.presentation().audio = audio;
  if (effects) scene.presentation().effects = effects;
  if (!audio || !scene.referee) return;
  GameObject* referee = scene.referee->gameObject();
  AudioSource* source = referee->GetComponent<AudioSource>();
  if (!source) source = referee->AddComponent<AudioSource>();
  // Sounds from PlayRefereeClip go through this source as well, so they follow the music volume,
  // not the effects volume.
  source->output = audio->Group("Music");
  audio->refereeAudioSource = source;
}

// Searches by the clip's own name, not by field name. Single fields come first in table order,
// then the thrown-player list, then the engage list; when two clips share a name the first one
// found wins.
AudioClipPtr AudioManager::FindClip(std::string_view clipName) const {
  if (clipName.empty()) return nullptr;
  for (const ClipFieldEntry& f : kClipFields)
    if (const AudioClipPtr& c = this->*f.member; c && c->name == clipName) return c;
  for (const auto* list : {&thrownPlayerClips, &engageClips})
    for (const AudioClipPtr& c : *list)
      if (c && c->name == clipName) return c;
  return nullptr;
}

// Takes the first match when several groups fit `part`. Without a mixer or a match it returns a
// default group.
AudioMixerGroup AudioManager::Group(std::string_view part) const {
  if (!audioMixer) return {};
  std::vector<AudioMixerGroup> groups = audioMixer->FindMatchingGroups(part);
  return groups.empty() ? AudioMixerGroup{} : groups.front();
}

// Adds a new source on each call without looking for an earlier one, so call it once per player.
PlayerAudio* AudioManager::CreateSource(StateManager& player) {
  auto* source = player.gameObject()->AddComponent<PlayerAudioSource>();
  source->output = Group("SFX");
  return source;
}

// Relies on Int leaving out its upper bound: with three clips, Int(0, 3) has to give 0, 1 or 2. It
// draws from the engine's shared random stream, so a pick advances that stream; an empty list
// draws nothing.
AudioClipPtr AudioManager::Pick(const std::vector<AudioClipPtr>& clips) {
  if (clips.empty()) return nullptr;
  return clips[static_cast<std::size_t>(gameObject()->engine().random().Int(0, static_cast<int>(clips.size())))];
}

// The name is resolved through the manager at the moment of playing, so the source keeps no clips
// itself. No manager or an unknown name means silence.
void PlayerAudioSource::PlayOneShot(std::string_view clipName) {
  const AudioManager* audio = AudioManager::instance();
  if (AudioClipPtr c = audio ? audio->FindClip(clipName) : nullptr) AudioSource::PlayOneShot(c);
}

// Both assets are checked before anything is added, so a failure leaves `object` unchanged. These
// checks also come before the test for a running manager, so missing data gives null even when one
// exists.
AudioManager* BuildAudioManager(GameObject& object, const AssetDatabase& db, Preferences* preferences, std::string* error) {
  auto fail = [&](std::string message) -> AudioManager* {
    if (error) *error = std::move(message);
    return nullptr;
  };
  const AudioMixerAsset* mixer = db.Get<AudioMixerAsset>(kMainMixerAsset);
  if (!mixer || !mixer->mixer) return fail(std::string("no audio mixer \"") + kMainMixerAsset + "\"");
  const AudioManagerClips* clips = db.Get<AudioManagerClips>(kAudioManagerClipsAsset);
  if (!clips) return fail(std::string("no audio clips \"") + kAudioManagerClipsAsset + "\"");
  // The manager of the whole run stays; a reloaded scene builds no second one.
  if (AudioManager* running = AudioManager::instance()) return running;
  Engine& engine = object.engine();
  auto* audio = object.AddComponent<AudioManager>();
  // Must be set before the Group calls below, which return a default group without a mixer.
  audio->audioMixer = mixer->mixer;
  audio->preferences = preferences;
  audio->ApplyClips(*clips);
  auto* generic = engine.CreateObject("Generic Audio Source", &object)->AddComponent<AudioSource>();
  generic->output = audio->Group("SFX");
  audio->genericAudioSource = generic;
  auto* music = engine.CreateObject("Game Music Audio Source", &object)->AddComponent<AudioSource>();
  music->output = audio->Group("Music");
  audio->gameMusicAudioSource = music;
  audio->LoadVolumeSettingsControls();
  return audio;
}

// True means the effect's object was found and switched on. A bad index or an empty handle gives
// false and changes nothing.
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

void FXManager::PlayRewardEffect(const Handle<GameObject>& effect) {
  if (GameObject* fx = effect.Get()) {
    fx->SetActive(false);  // restart when it is still showing
    fx->SetActive(true);
  }
}

void FXManager::PlayDiamondRewardEffect() { PlayRewardEffect(daimondRewardFX); }

namespace {

// A copy of an effect template playing under the player; it removes itself when done.
void SpawnUnder(const Handle<GameObject>& effect, StateManager& player) {
  // The template supplies the look; if it is gone or has no ParticleEffect, no object is created.
  GameObject* source = effect.Get();
  const ParticleEffect* look = source ? source->GetComponent<ParticleEffect>() : nullptr;
  if (!look) return;
  GameObject* o = player.engine().CreateObject(source->name(), player.gameObject());
  o->SetActive(false);  // starts once it has its look
  auto* copy = o->AddComponent<ParticleEffect>();
  copy->def = look->def;
  copy->texture = look->texture;
  copy->seed = look->seed;
  o->SetActive(true);
}

}  // namespace

void FXManager::SpawnSpeedBoost(StateManager& player) { SpawnUnder(speedBoostSFX, player); }
void FXManager::SpawnPlowTruck(StateManager& player) { SpawnUnder(plowTruckSFX, player); }

void FXManager::Awake() { SessionLinks::Get().effects = this; }

void FXManager::OnDestroy() {
  if (SessionLinks::Get().effects == this) SessionLinks::Get().effects = nullptr;
}

}  // namespace kx
