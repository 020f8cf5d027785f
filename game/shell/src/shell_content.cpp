/*
 * Collects shell content problems as readable messages instead of stopping at the first: listed
 * pictures must exist and load, and the settings and roster layout assets must be present. An
 * empty result means these checks passed.
 */
#include "game/shell/shell_content.h"

#include "engine/assets/asset_database.h"
#include "engine/render/texture_cache.h"
#include "game/shell/roster_windows.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_ui.h"
#include "game/shell/timeline.h"

namespace kx {

std::vector<std::string> CheckShellContent(const AssetDatabase& db) {
  std::vector<std::string> problems;
  for (const char* name : shell_art::kAll) {
    const ImageAsset* image = db.Get<ImageAsset>(name);
    std::string why;
    // A missing asset record and a picture file that won't load get separate messages.
    if (!image) problems.push_back(std::string("no image asset \"") + name + "\"");
    else if (!LoadSharedTexture(db.root() / image->file_path, &why))
      problems.push_back(std::string("\"") + name + "\": " + why);
  }
  if (!db.Get<ShellSettings>(kShellSettingsAsset))
    problems.push_back(std::string("no \"") + kShellSettingsAsset + "\"");
  if (!db.Get<RosterWindowLayout>(kRosterWindowLayoutAsset))
    problems.push_back(std::string("no \"") + kRosterWindowLayoutAsset + "\"");
  return problems;
}

}  // namespace kx
