/*
 * Keeps mixer groups in an array where each parent comes before its children, and converts between
 * decibels and linear gain. Create checks a definition and fills the array in order; after that
 * SetFloat changes levels. GroupGain multiplies up to the root on every call, so a changed level
 * counts from the next query.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace kx {

float LinearToDecibels(float value) {
  // The negated test catches NaN as well as zero and negatives.
  if (!(value > 0.f)) return kMinDecibels;
  return std::max(kMinDecibels, 20.f * std::log10(value));
}

float DecibelsToLinear(float db) {
  if (!(db > kMinDecibels)) return 0.f;
  // 20 dB gives 10, 0 dB gives 1 and -20 dB gives 0.1.
  return std::pow(10.f, db / 20.f);
}

std::shared_ptr<AudioMixer> AudioMixer::Create(const AudioMixerDef& def, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioMixer> {
    if (error) *error = why;
    return nullptr;
  };
  // Owned by a shared_ptr from the start, because FindGroup below calls shared_from_this. The
  // private constructor rules out make_shared.
  std::shared_ptr<AudioMixer> m(new AudioMixer());
  if (def.groups.empty()) return fail("mixer: no groups");
  for (std::size_t i = 0; i < def.groups.size(); ++i) {
    const auto& g = def.groups[i];
    if (g.name.empty()) return fail("mixer: group " + std::to_string(i) + " has no name");
    if (m->FindGroup(g.name)) return fail("mixer: group '" + g.name + "' defined twice");
    int parent = -1;
    if (i == 0) {
      if (!g.parent.empty()) return fail("mixer: the first group '" + g.name + "' must be the root");
    } else {
      // Searches only groups already added, so a parent must come earlier. That rules out cycles,
      // and GroupGain's walk ends. An empty parent fails too, as no group has an empty name.
      AudioMixerGroup p = m->FindGroup(g.parent);
      if (!p) return fail("mixer: group '" + g.name + "' has unknown parent '" + g.parent + "'");
      parent = p.index;
    }
    if (!std::isfinite(g.volumeDb)) return fail("mixer: group '" + g.name + "' volume is not a number");
    m->groups_.push_back({g.name, parent, std::clamp(g.volumeDb, kMinDecibels, kMaxDecibels)});
  }
  for (const auto& p : def.parameters) {
    AudioMixerGroup g = m->FindGroup(p.group);
    if (!g) return fail("mixer: parameter '" + p.name + "' names unknown group '" + p.group + "'");
    // A value here means the name is already exposed.
    if (m->GetFloat(p.name)) return fail("mixer: parameter '" + p.name + "' exposed twice");
    m->params_.push_back({p.name, g.index});
  }
  return m;
}

std::vector<AudioMixerGroup> AudioMixer::FindMatchingGroups(std::string_view part) {
  std::vector<AudioMixerGroup> out;
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name.find(part) != std::string::npos) out.push_back({shared_from_this(), static_cast<int>(i)});
  return out;
}

AudioMixerGroup AudioMixer::FindGroup(std::string_view name) {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name == name) return {shared_from_this(), static_cast<int>(i)};
  return {};
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
  // Tested first because clamp would let NaN through; infinities are clamped to the limits.
  if (std::isnan(db)) return false;
  for (const Param& p : params_) {
    if (p.name == parameter) {
      groups_[static_cast<std::size_t>(p.group)].volumeDb = std::clamp(db, kMinDecibels, kMaxDecibels);
      return true;
    }
  }
  return false;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
  for (const Param& p : params_)
    if (p.name == parameter) return groups_[static_cast<std::size_t>(p.group)].volumeDb;
  return std::nullopt;
}

float AudioMixer::GroupGain(int index) const {
  float gain = 1.f;
  // With Master and its child SFX both at -20 dB, SFX gets 0.1 x 0.1 = 0.01. A negative index
  // gives 1.
  for (int i = index; i >= 0; i = groups_.at(static_cast<std::size_t>(i)).parent)
    gain *= DecibelsToLinear(groups_[static_cast<std::size_t>(i)].volumeDb);
  return gain;
}

}  // namespace kx
