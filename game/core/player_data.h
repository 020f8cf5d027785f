#pragma once
// One roster player as the save record and the team assets store it (the roster's record).
// The short field names are the save keys.
#include <cstdint>
#include <string>

#include "game/core/enums.h"

namespace kx {

struct PlayerData {
  Position p = Position::LT;       ///< the position the player fills
  int32_t lvl = 0;                 ///< the player's level
  std::string n;                   ///< the player's name
  SkinColor c = SkinColor::Light;  ///< skin tone
  std::string tts;                 ///< date-time text when running training ends; empty when not training

  bool operator==(const PlayerData&) const = default;
};

}  // namespace kx
