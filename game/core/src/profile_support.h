#pragma once
// Small helpers shared by the profile's and the session hub's sources.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/content.h"
#include "game/core/date_time.h"
#include "game/core/enums.h"

namespace kx {

struct ToastColor {
  float r, g, b, a;
};
inline constexpr ToastColor kToastRed{1, 0, 0, 1};
inline constexpr ToastColor kToastGreen{0, 1, 0, 1};
inline constexpr ToastColor kToastYellow{1, 0.92156863f, 0.015686275f, 1};
inline constexpr ToastColor kToastWhite{1, 1, 1, 1};

/// Shows a toast when the toast channel exists.
void ShowToast(const std::string& message, ToastColor color);
/// The device's local time now.
DateTime DeviceLocalNow();
/// League of a trophy count (Biddy while the league table is absent).
League LeagueOf(int32_t trophies);
/// The registry's jersey sets listed by the jersey bundle of that asset name, in order;
/// names the registry does not know are skipped.
std::vector<JerseySet*> JerseySetsOfBundle(std::string_view bundleName);
/// The logos of the logo bundle of that asset name that the logo registry holds, in order.
std::vector<SpriteAsset*> LogosOfBundle(std::string_view bundleName);

namespace profile_detail {

/// a + b, held inside the int32 range instead of overflowing.
inline int32_t AddSaturated(int32_t a, int64_t b) {
  int64_t sum = int64_t{a} + b;
  sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(sum);
}

inline void AppendUnique(std::vector<std::string>& list, const std::string& name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

/// Removes the first entry equal to `name`, if any.
inline void Remove(std::vector<std::string>& list, const std::string& name) {
  auto it = std::find(list.begin(), list.end(), name);
  if (it != list.end()) list.erase(it);
}

}  // namespace profile_detail
}  // namespace kx
