#pragma once
// Audio mixer: a tree of groups, each with a volume in decibels, and exposed parameters that
// name a group's volume ("MasterVolume" -> the "Master" group). Sources route to a group; a
// source's gain is its own volume times the linear gains of its group and every parent.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

/// Lowest level a volume reaches: silence. 20 x log10(0) would be minus infinity.
inline constexpr float kMinDecibels = -80.f;
/// Highest level a group may be set to.
inline constexpr float kMaxDecibels = 20.f;

/// 20 x log10(value) decibels; a value of 0 or below (or not a number) gives kMinDecibels,
/// and no result is below it.
float LinearToDecibels(float value);
/// Linear gain of a level: 10^(db / 20); kMinDecibels and below give exactly 0.
float DecibelsToLinear(float db);

struct AudioMixerDef {
  struct Group {
    std::string name;
    std::string parent;  ///< empty for the root (only the first group may be the root)
    float volumeDb = 0.f;
  };
  struct Parameter {
    std::string name;   ///< e.g. "MasterVolume"
    std::string group;  ///< the group whose volume it sets
  };
  std::vector<Group> groups;
  std::vector<Parameter> parameters;
};

class AudioMixer;

/// A group of one mixer, as an audio source's output.
struct AudioMixerGroup {
  std::shared_ptr<AudioMixer> mixer;
  int index = -1;
  explicit operator bool() const { return mixer && index >= 0; }
};

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
 public:
  /// Checks the definition (group names unique, parents defined before use, one root,
  /// parameters naming groups); returns null and sets `error` when it does not hold.
  static std::shared_ptr<AudioMixer> Create(const AudioMixerDef& def, std::string* error = nullptr);

  /// Groups whose name contains `part` (case-sensitive), in definition order.
  std::vector<AudioMixerGroup> FindMatchingGroups(std::string_view part);
  AudioMixerGroup FindGroup(std::string_view name);
  const std::string& GroupName(int index) const { return groups_.at(static_cast<std::size_t>(index)).name; }
  int GroupCount() const { return static_cast<int>(groups_.size()); }

  /// Sets an exposed parameter, in decibels, clamped to kMinDecibels..kMaxDecibels; false for
  /// a name the mixer does not expose (or a value that is not a number), nothing changed.
  bool SetFloat(std::string_view parameter, float db);
  /// The parameter's level in decibels; nullopt for a name the mixer does not expose.
  std::optional<float> GetFloat(std::string_view parameter) const;
  /// Level of a group in decibels.
  float GroupVolumeDb(int index) const { return groups_.at(static_cast<std::size_t>(index)).volumeDb; }
  /// Linear gain of a group after every parent's level.
  float GroupGain(int index) const;

 private:
  struct Group {
    std::string name;
    int parent = -1;
    float volumeDb = 0.f;
  };
  struct Param {
    std::string name;
    int group = -1;
  };
  AudioMixer() = default;
  std::vector<Group> groups_;
  std::vector<Param> params_;
};

}  // namespace kx
