#include "game/core/enums.h"

namespace kx {
// The tables live in the header; these checks keep the stored numbers from drifting.
static_assert(EnumCount<Position>() == 24 && EnumNumber(Position::QB) == 10 && EnumNumber(Position::KR) == 23);
static_assert(EnumCount<League>() == 12 && EnumNumber(League::Legends) == 11);
static_assert(!EnumFromNumber<ShopItemType>(3).has_value());
}  // namespace kx
