#pragma once
// What the shell's screens need from the content: their art and their tunables.
#include <string>
#include <vector>

namespace kx {

class AssetDatabase;

/// One message per missing or unusable piece (empty when the screens can be built).
std::vector<std::string> CheckShellContent(const AssetDatabase& db);

}  // namespace kx
