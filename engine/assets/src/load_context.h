#pragma once
// Per-file load state: the references still to resolve and the inline assets made so far.
// Kept apart so a file with an error leaves nothing behind.
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"

namespace kx {

class LoadContext {
 public:
  struct Pending {
    std::string file;
    std::string field;
    std::string name;
    const std::type_info* want = nullptr;
    std::function<bool(Asset*, bool)> bind;  // (candidate, commit) -> type fits
  };

  LoadContext(AssetDatabase& db, std::string file) : db_(db), file_(std::move(file)) {}

  AssetDatabase& db() { return db_; }
  const std::string& file() const { return file_; }

  /// Makes and reads one asset of the type `object["type"]` (its loader and key check run).
  std::unique_ptr<Asset> Read(const nlohmann::json& object, const std::string& path, bool named);
  /// An inline asset: read, owned by this context until the file is accepted.
  Asset* ReadInline(const nlohmann::json& object, const std::string& path);

  std::vector<Pending> pending;
  std::vector<std::unique_ptr<Asset>> inlines;

 private:
  AssetDatabase& db_;
  std::string file_;
};

}  // namespace kx
