#pragma once
// The clan and chat windows as interface trees, built hidden from their authored look
// (asset type "RealtimeWindowStyle", data/realtime/window_style.json).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_database.h"
#include "engine/core/object.h"

namespace kx::realtime {

class UI_Chat;
class UI_Clan;

class RealtimeWindowStyle : public Asset {
 public:
  std::vector<AssetRef<ImageAsset>> patternPictures;  ///< a clan's `pattern` indexes them
  std::vector<std::string> backgroundColors;          ///< the form's choices, "RRGGBB"
  std::vector<std::string> patternColors;             ///< the form's choices, "RRGGBB"
  AssetRef<ImageAsset> buttonPicture, panelPicture, inputPicture, rowPicture;
  std::int32_t fontSize = 34;   ///< canvas units
  std::int32_t rowHeight = 64;  ///< canvas units
  std::array<float, 4> backdrop{0.03f, 0.04f, 0.09f, 0.94f};
  std::array<float, 4> ink{0.08f, 0.09f, 0.16f, 1};
  std::int32_t nameCharacterLimit = 20;      ///< clan names, UTF-16 units
  std::int32_t messageCharacterLimit = 120;  ///< chat messages, UTF-16 units
};
inline constexpr std::string_view kRealtimeWindowStyleName = "Realtime Window Style";

/// Registers "RealtimeWindowStyle" (colours checked as six hex digits, at least one pattern
/// picture, positive sizes).
void RegisterRealtimeWindowTypes(AssetDatabase& db);

/// The clan window under `layer` (full size, hidden); its `UI_Clan` is returned.
UI_Clan* BuildClanWindow(GameObject& layer, const RealtimeWindowStyle& style);
/// The chat window under `layer` (full size, hidden); its `UI_Chat` is returned.
UI_Chat* BuildChatWindow(GameObject& layer, const RealtimeWindowStyle& style);

}  // namespace kx::realtime
