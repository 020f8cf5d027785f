/*
 * Flattens an enum's entry table into one string of number:name pairs and compares it with a
 * literal, so a renumbered, renamed, reordered, added or dropped entry fails a test. The remaining
 * tests run the conversions between numbers, names and values. Numbers or names that match no
 * entry must convert to an empty result, and an undeclared value must give an empty name.
 */
#include "game/core/enums.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kx {
namespace {

// Every declared value in order: the numbers are stored in saves and authored data.
template <class E>
std::string Listing() {
  std::string out;
  // The space after each pair also follows the last one, so the expected literals must end with a
  // space, as in "0:PNG 1:JPG ".
  for (const auto& e : EnumEntries<E>()) out += std::to_string(EnumNumber(e.value)) + ":" + std::string(e.name) + " ";
  return out;
}

TEST(EnumsTest, NumbersAndNamesAreFixed) {
  EXPECT_EQ(Listing<Position>(),
            "0:LT 1:LG 2:C 3:RG 4:RT 5:TE 6:RB 7:WR1 8:WR2 9:WR3 10:QB 11:LDE 12:LDT 13:RDT 14:RDE "
            "15:LLB 16:MLB 17:RLB 18:LC 19:LS 20:RS 21:RC 22:K 23:KR ");
  EXPECT_EQ(Listing<SideOfBall>(), "0:Offense 1:Defense 2:Special ");
  EXPECT_EQ(Listing<PlayType>(), "0:Run 1:Pass 2:Special ");
  EXPECT_EQ(Listing<Controller>(), "0:Player1 1:Player2 2:AI ");
  EXPECT_EQ(Listing<FacingDirection>(), "0:Right 1:Left ");
  EXPECT_EQ(Listing<HomeAway>(), "0:Home 1:Away ");
  EXPECT_EQ(Listing<SkinColor>(), "0:Light 1:Dark 2:Random ");
  EXPECT_EQ(Listing<WeatherCondition>(),
            "0:clearCalm 1:clearMed 2:clearFast 3:rainCalm 4:rainMed 5:rainFast 6:snowCalm 7:snowMed 8:snowFast ");
  EXPECT_EQ(Listing<GameType>(), "0:Exhibition 1:SeasonMode 2:FriendlyChallenge 3:Multiplayer ");
  EXPECT_EQ(Listing<CurrencyType>(), "0:Credits 1:Diamonds ");
  EXPECT_EQ(Listing<RewardType>(),
            "0:Credits 1:Diamonds 2:SeasonChallengeXP 3:JerseySet 4:Logo 5:RecoveryJuice 6:TrainingSpace 7:Playbook ");
  EXPECT_EQ(Listing<QuestType>(),
            "0:MonthlyChallenge 1:ChallengeFreeReward 2:Achievement 3:DailyChallenge 4:ChallengeGoldReward ");
  EXPECT_EQ(Listing<League>(),
            "0:Biddy 1:Junior_High 2:Freshman 3:JV 4:Varsity 5:Division3 6:Division2 7:Division1 "
            "8:Semi_Pro 9:Pro 10:All_Pro 11:Legends ");
  EXPECT_EQ(Listing<ProfileType>(), "0:Local 1:Network 2:Default ");
  EXPECT_EQ(Listing<TeamInfoType>(), "0:SchoolCity 1:Mascot 2:Location 3:HeadCoach 4:UserDisplayName 5:PlayerName ");
  // Number 3 is unused here, and RecoveryJuice is 4 while RewardType has it at 5, so a number of
  // one enum must not be read as the other.
  EXPECT_EQ(Listing<ShopItemType>(), "0:JerseySet 1:Logo 2:Playbook 4:RecoveryJuice 5:TrainingSpace ");
  EXPECT_EQ(Listing<ImageType>(), "0:PNG 1:JPG ");
}

TEST(EnumsTest, StoredNumbersConvertOnlyToDeclaredValues) {
  EXPECT_EQ(EnumFromNumber<Position>(23), Position::KR);
  EXPECT_EQ(EnumFromNumber<SkinColor>(2), SkinColor::Random);
  // -1 lies just below the first entry and 24 just past KR at 23. 1 << 40 has all its low 32 bits
  // clear, so narrowing it before the lookup would wrongly yield 0, which is LT.
  for (int64_t bad : {-1LL, 24LL, 1LL << 40}) EXPECT_FALSE(EnumFromNumber<Position>(bad)) << bad;
  EXPECT_FALSE(EnumFromNumber<ShopItemType>(3));  // the gap is not a value
  EXPECT_EQ(EnumFromNumber<ShopItemType>(4), ShopItemType::RecoveryJuice);
  EXPECT_FALSE(EnumFromNumber<CurrencyType>(2));
  EXPECT_FALSE(EnumFromNumber<League>(12));
}

TEST(EnumsTest, NamesAreTheDeclaredTexts) {
  EXPECT_EQ(EnumName(League::Junior_High), "Junior_High");
  EXPECT_EQ(EnumFromName<League>("Semi_Pro"), League::Semi_Pro);
  EXPECT_FALSE(EnumFromName<League>("semi_pro"));
  EXPECT_EQ(EnumName(static_cast<Position>(99)), "");
}

}  // namespace
}  // namespace kx
