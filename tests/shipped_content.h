#pragma once
// The shipped content under data/ with every asset type the game registers, for tests. The
// caller checks `report` (most tests assert it is clean).
#include "apps/kxgame/asset_types.h"
#include "engine/assets/asset_database.h"

namespace kx::test {

/// One load of the shipped content.
struct ShippedContent {
  AssetDatabase db{KX_DATA_DIR};
  LoadReport report;
  ShippedContent() : report((RegisterGameAssetTypes(db), db.LoadAll())) {}
  ShippedContent(const ShippedContent&) = delete;
  ShippedContent& operator=(const ShippedContent&) = delete;
};

/// A load of its own that is the current database (AssetDatabase::Current()) while it lives,
/// as the running game's is.
struct CurrentShippedContent : ShippedContent {
  CurrentShippedContent() { AssetDatabase::SetCurrent(&db); }
  ~CurrentShippedContent() { AssetDatabase::SetCurrent(nullptr); }
};

/// The content loaded once for the whole test program (tests must not change it).
inline ShippedContent& SharedShippedContent() {
  static ShippedContent* content = new ShippedContent();
  return *content;
}

}  // namespace kx::test
