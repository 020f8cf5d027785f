#pragma once
// The one list of preference keys, backend statistic names, the characters a name may hold
// and the audio-mixer parameter names, and the cleaning of texts against that character set.
#include <string>
#include <string_view>

namespace kx {

struct StaticStrings {
  static constexpr std::string_view _PF_EmailPref = "EMAIL";
  /// Name of the remembered login password in the credential store (never a plain preference).
  static constexpr std::string_view _PF_PasswordPref = "PASSWORD";
  /// Followed by the 4-digit player id.
  static constexpr std::string_view _jsonLocalDataPref = "LOCAL_PLAYER_DATA";
  static constexpr std::string_view Last_DailyReward_SavedTime = "Last_Reward_SavedTime";
  static constexpr std::string_view Next_DailyRewarded_Index = "Next_Reward_Index";
  static constexpr std::string_view Last_RewardedAd_SavedTime = "Last_RewardedAd_SavedTime";
  static constexpr std::string_view Next_RewardedAd_Index = "Next_RewardedAd_Index";
  static constexpr std::string_view Current_Active_Season_Pass_Month = "Current_Active_Season_Pass_Month";
  static constexpr std::string_view _Level = "Level";
  static constexpr std::string_view _Experience = "Experience";
  static constexpr std::string_view _Trophies = "Trophies";
  static constexpr std::string_view _Local_Games_Played = "Local Games Played";
  static constexpr std::string_view _Local_Games_Won = "Local Games Won";
  static constexpr std::string_view _Online_Games_Played = "Online Games Played";
  static constexpr std::string_view _Online_Games_Won = "Online Games Won";
  static constexpr std::string_view _Points_For = "Points For";
  static constexpr std::string_view _Points_Allowed = "Points Allowed";
  static constexpr std::string_view _Touchdowns = "Touchdowns";
  static constexpr std::string_view _Field_Goals_Made = "Field Goals Made";
  static constexpr std::string_view _Field_Goals_Attempted = "Field Goals Attempted";
  static constexpr std::string_view _Longest_Field_Goal = "Longest Field Goal";
  static constexpr std::string_view _Interceptions_Gained = "Interceptions Gained";
  static constexpr std::string_view _Interceptions_Thrown = "Interceptions Thrown";
  static constexpr std::string_view _Rushing_Yards_InGame = "Rushing Yards In A Game";
  static constexpr std::string_view _Passing_Yards_InGame = "Passing Yards In A Game";
  /// The characters a cleaned text may hold.
  static constexpr std::string_view allowedCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@.*_ ";
  static constexpr std::string_view Should_Show_Welcome_Screen = "Should_Show_Welcome_Screen";
  static constexpr std::string_view MIXER_MASTER = "MasterVolume";
  static constexpr std::string_view MIXER_MUSIC = "MusicVolume";
  static constexpr std::string_view MIXER_SFX = "SFXVolume";

  /// `input` (UTF-8) with every 16-bit text unit outside allowedCharacters replaced by "1":
  /// a character outside the basic plane (two units) becomes "11"; an invalid byte becomes "1".
  static std::string ReplaceInvalidCharacters(std::string_view input);
};

}  // namespace kx
