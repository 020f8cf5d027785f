#pragma once
// Asset names of the authored content the game looks up by name (data/core/).
#include <string_view>

namespace kx {

inline constexpr std::string_view kDefaultGameConfigName = "Default Game Config";
inline constexpr std::string_view kQuickPlayGameConfigName = "Quick Play Game Config";
inline constexpr std::string_view kMultiplayerGameConfigName = "Multiplayer Game Config";
inline constexpr std::string_view kSeasonModeGameConfigName = "Season Mode Game Config";
/// The default player profile's team and the quick-play and season opponents.
inline constexpr std::string_view kDefaultPlayerTeamName = "Embertown Lanterns";
inline constexpr std::string_view kPrebuiltTeamsName = "Prebuilt Teams";
inline constexpr std::string_view kSeasonTeamsName = "Season Teams";
inline constexpr std::string_view kHomeStatsName = "Home Team Stats";
inline constexpr std::string_view kAwayStatsName = "Away Team Stats";
inline constexpr std::string_view kDailyRewardsName = "Daily Rewards";
inline constexpr std::string_view kRewardedAdRewardsName = "Rewarded Ad Rewards";
inline constexpr std::string_view kPlayerUpgradeCostsName = "Player Upgrade Costs";
inline constexpr std::string_view kLeagueImagesName = "League Images";
inline constexpr std::string_view kMonthlyUltimateRewardsName = "Monthly Ultimate Rewards";
/// The shared base palette every team sprite is drawn in.
inline constexpr std::string_view kBasePaletteName = "Base Palette";
/// Bundles a new save record owns.
inline constexpr std::string_view kStarterJerseyBundleName = "j0";
inline constexpr std::string_view kStarterLogoBundleName = "l0";
/// Type name of the match's player-state assets, which plays name.
inline constexpr std::string_view kPlayerStateTypeName = "State";

}  // namespace kx
