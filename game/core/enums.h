#pragma once
// The game's shared enumerations. Their numbers are stored in saves and authored data:
// never reorder or renumber a value. A stored number comes back through EnumFromNumber,
// which refuses a number that is not a declared value.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kx {

/// Offence 0..10, defence 11..21, special teams 22 and 23.
enum class Position : int32_t {
  LT = 0,
  LG = 1,
  C = 2,
  RG = 3,
  RT = 4,
  TE = 5,
  RB = 6,
  WR1 = 7,
  WR2 = 8,
  WR3 = 9,
  QB = 10,
  LDE = 11,
  LDT = 12,
  RDT = 13,
  RDE = 14,
  LLB = 15,
  MLB = 16,
  RLB = 17,
  LC = 18,
  LS = 19,
  RS = 20,
  RC = 21,
  K = 22,
  KR = 23
};
enum class SideOfBall : int32_t { Offense = 0, Defense = 1, Special = 2 };
enum class PlayType : int32_t { Run = 0, Pass = 1, Special = 2 };
enum class Controller : int32_t { Player1 = 0, Player2 = 1, AI = 2 };
enum class FacingDirection : int32_t { Right = 0, Left = 1 };
enum class HomeAway : int32_t { Home = 0, Away = 1 };
enum class SkinColor : int32_t { Light = 0, Dark = 1, Random = 2 };
enum class WeatherCondition : int32_t {
  clearCalm = 0,
  clearMed = 1,
  clearFast = 2,
  rainCalm = 3,
  rainMed = 4,
  rainFast = 5,
  snowCalm = 6,
  snowMed = 7,
  snowFast = 8
};
enum class GameType : int32_t { Exhibition = 0, SeasonMode = 1, FriendlyChallenge = 2, Multiplayer = 3 };
/// Only the two declared currencies are valid; no third one is used.
enum class CurrencyType : int32_t { Credits = 0, Diamonds = 1 };
enum class RewardType : int32_t {
  Credits = 0,
  Diamonds = 1,
  SeasonChallengeXP = 2,
  JerseySet = 3,
  Logo = 4,
  RecoveryJuice = 5,
  TrainingSpace = 6,
  Playbook = 7
};
enum class QuestType : int32_t {
  MonthlyChallenge = 0,
  ChallengeFreeReward = 1,
  Achievement = 2,
  DailyChallenge = 3,
  ChallengeGoldReward = 4
};
/// The value's name is the league's text shown to the player, underscores included.
enum class League : int32_t {
  Biddy = 0,
  Junior_High = 1,
  Freshman = 2,
  JV = 3,
  Varsity = 4,
  Division3 = 5,
  Division2 = 6,
  Division1 = 7,
  Semi_Pro = 8,
  Pro = 9,
  All_Pro = 10,
  Legends = 11
};
enum class ProfileType : int32_t { Local = 0, Network = 1, Default = 2 };
enum class TeamInfoType : int32_t {
  SchoolCity = 0,
  Mascot = 1,
  Location = 2,
  HeadCoach = 3,
  UserDisplayName = 4,
  PlayerName = 5
};
/// 3 is not a value.
enum class ShopItemType : int32_t { JerseySet = 0, Logo = 1, Playbook = 2, RecoveryJuice = 4, TrainingSpace = 5 };
enum class ImageType : int32_t { PNG = 0, JPG = 1 };

template <class E>
struct EnumEntry {
  E value;
  std::string_view name;
};

/// The declared values of E with their names, in declaration order (specialised per enum).
template <class E>
struct EnumTable;

/// Every declared value of E, in declaration order.
template <class E>
constexpr std::span<const EnumEntry<E>> EnumEntries() {
  return std::span<const EnumEntry<E>>(EnumTable<E>::entries);
}
/// How many values E declares.
template <class E>
constexpr int EnumCount() {
  return static_cast<int>(EnumEntries<E>().size());
}
/// The value stored as `number`, or nothing when `number` is not a declared value.
template <class E>
constexpr std::optional<E> EnumFromNumber(int64_t number) {
  for (const auto& e : EnumEntries<E>())
    if (static_cast<int64_t>(e.value) == number) return e.value;
  return std::nullopt;
}
/// The value named `name` exactly (case included), or nothing.
template <class E>
constexpr std::optional<E> EnumFromName(std::string_view name) {
  for (const auto& e : EnumEntries<E>())
    if (e.name == name) return e.value;
  return std::nullopt;
}
/// The declared name of `value`; empty for a number that is not a value.
template <class E>
constexpr std::string_view EnumName(E value) {
  for (const auto& e : EnumEntries<E>())
    if (e.value == value) return e.name;
  return {};
}
/// The stored number of `value`.
template <class E>
constexpr int32_t EnumNumber(E value) {
  return static_cast<int32_t>(value);
}

#define KX_ENUM_TABLE(E, ...)                                \
  template <>                                                \
  struct EnumTable<E> {                                      \
    using enum E;                                            \
    static constexpr EnumEntry<E> entries[] = {__VA_ARGS__}; \
  };
#define KX_E(v) \
  EnumEntry<decltype(v)> { v, #v }

KX_ENUM_TABLE(Position, KX_E(LT), KX_E(LG), KX_E(C), KX_E(RG), KX_E(RT), KX_E(TE), KX_E(RB), KX_E(WR1), KX_E(WR2),
              KX_E(WR3), KX_E(QB), KX_E(LDE), KX_E(LDT), KX_E(RDT), KX_E(RDE), KX_E(LLB), KX_E(MLB), KX_E(RLB),
              KX_E(LC), KX_E(LS), KX_E(RS), KX_E(RC), KX_E(K), KX_E(KR))
KX_ENUM_TABLE(SideOfBall, KX_E(Offense), KX_E(Defense), KX_E(Special))
KX_ENUM_TABLE(PlayType, KX_E(Run), KX_E(Pass), KX_E(Special))
KX_ENUM_TABLE(Controller, KX_E(Player1), KX_E(Player2), KX_E(AI))
KX_ENUM_TABLE(FacingDirection, KX_E(Right), KX_E(Left))
KX_ENUM_TABLE(HomeAway, KX_E(Home), KX_E(Away))
KX_ENUM_TABLE(SkinColor, KX_E(Light), KX_E(Dark), KX_E(Random))
KX_ENUM_TABLE(WeatherCondition, KX_E(clearCalm), KX_E(clearMed), KX_E(clearFast), KX_E(rainCalm), KX_E(rainMed),
              KX_E(rainFast), KX_E(snowCalm), KX_E(snowMed), KX_E(snowFast))
KX_ENUM_TABLE(GameType, KX_E(Exhibition), KX_E(SeasonMode), KX_E(FriendlyChallenge), KX_E(Multiplayer))
KX_ENUM_TABLE(CurrencyType, KX_E(Credits), KX_E(Diamonds))
KX_ENUM_TABLE(RewardType, KX_E(Credits), KX_E(Diamonds), KX_E(SeasonChallengeXP), KX_E(JerseySet), KX_E(Logo),
              KX_E(RecoveryJuice), KX_E(TrainingSpace), KX_E(Playbook))
KX_ENUM_TABLE(QuestType, KX_E(MonthlyChallenge), KX_E(ChallengeFreeReward), KX_E(Achievement), KX_E(DailyChallenge),
              KX_E(ChallengeGoldReward))
KX_ENUM_TABLE(League, KX_E(Biddy), KX_E(Junior_High), KX_E(Freshman), KX_E(JV), KX_E(Varsity), KX_E(Division3),
              KX_E(Division2), KX_E(Division1), KX_E(Semi_Pro), KX_E(Pro), KX_E(All_Pro), KX_E(Legends))
KX_ENUM_TABLE(ProfileType, KX_E(Local), KX_E(Network), KX_E(Default))
KX_ENUM_TABLE(TeamInfoType, KX_E(SchoolCity), KX_E(Mascot), KX_E(Location), KX_E(HeadCoach), KX_E(UserDisplayName),
              KX_E(PlayerName))
KX_ENUM_TABLE(ShopItemType, KX_E(JerseySet), KX_E(Logo), KX_E(Playbook), KX_E(RecoveryJuice), KX_E(TrainingSpace))
KX_ENUM_TABLE(ImageType, KX_E(PNG), KX_E(JPG))

#undef KX_E
#undef KX_ENUM_TABLE

}  // namespace kx
