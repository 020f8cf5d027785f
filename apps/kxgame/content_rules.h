#pragma once
// The whole game's content check: game/core's rules plus those of the modules above it.
#include <iosfwd>

namespace kx {
class AssetDatabase;
/// Loads and checks every asset of `db` (types registered by the caller); 0 when clean.
int RunGameContentCheck(AssetDatabase& db, std::ostream& out);
}  // namespace kx
