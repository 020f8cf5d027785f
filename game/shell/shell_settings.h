#pragma once
// The shell's authored tunables (asset type "ShellSettings", asset "Shell Settings"): the main
// menu's build index, the app version, links, the loading bar's timing, the panel texts and
// the ranges of the settings and quick-play controls.
#include <string>

#include "engine/assets/asset.h"

namespace kx {

class AssetDatabase;

inline constexpr const char* kShellSettingsAsset = "Shell Settings";

/// Range and step of one option control.
struct OptionRange {
  float min = 0, max = 1, step = 1;
  /// `v` clamped into [min, max] and snapped to the nearest step above min.
  float Snap(float v) const;
};

class ShellSettings : public Asset {
 public:
  int32_t gameSceneIndex = 2;      ///< build index of the main menu
  std::string appVersion = "1.0";  ///< a decimal number (compared with the title data's)
  std::string storeURL, otherStoreURL, communityURL;
  std::string loadingMessage = "Loading";
  float minLoadTime = 5;         ///< seconds the loading bar takes at least
  float realLoadPortion = 0.8f;  ///< share of the bar that follows the real load
  float dotsSpeed = 0.5f;        ///< seconds per step of the loading dots
  std::string guestWarningText;
  std::string updateText;
  std::string notAvailableText = "This window is not available yet.";
  std::string newUserText, welcomeText;
  float volumeSliderMin = 0.0001f;          ///< lowest slider value (keeps the logarithm finite)
  OptionRange quarterLength{1, 5, 0.5f};    ///< minutes
  OptionRange playClockTime{10, 40, 1};     ///< seconds
  OptionRange endOfQuarterDelay{0, 10, 1};  ///< seconds
  OptionRange presnapDelay{0, 5, 1};        ///< seconds
  OptionRange windSpeed{0, 20, 1};          ///< wind units of the rules
};

/// Registers "ShellSettings".
void RegisterShellSettingsType(AssetDatabase& db);

}  // namespace kx
