#pragma once
// The asset database: C++ types register a loader per type name, then every JSON file under
// the data root is read (one asset per file: {"type": ..., "name": ..., fields...}) and the
// references between assets are resolved by name in a second pass.
#include <filesystem>
#include <functional>
#include <map>

#include <nlohmann/json_fwd.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_reader.h"

namespace kx {

/// The outcome of a load: how many assets were added and every problem found.
struct LoadReport {
  size_t loaded = 0;
  std::vector<AssetError> errors;
  bool ok() const { return errors.empty(); }
  /// One line per error.
  std::string ToString() const;
};

/// A text file under the data root (type "Text", field "file").
class TextAsset : public Asset {
 public:
  std::string file_path;  ///< relative to the data root
  std::string text;
};

/// An image file under the data root (type "Image", field "file"): a sprite or a palette.
/// Only the path is kept; decoding belongs to the renderer.
class ImageAsset : public Asset {
 public:
  std::string file_path;  ///< relative to the data root
};

/// An asset whose fields another loader reads (see AssetDatabase::RegisterExternal): the
/// database knows its type and name, so references to it resolve, and keeps its document.
class ExternalAsset : public Asset {
 public:
  std::shared_ptr<const nlohmann::json> document;  ///< the whole file
};

class AssetDatabase {
 public:
  /// `root`: the data folder; asset files and the paths they name are relative to it.
  explicit AssetDatabase(std::filesystem::path root);
  ~AssetDatabase();
  AssetDatabase(const AssetDatabase&) = delete;
  AssetDatabase& operator=(const AssetDatabase&) = delete;

  const std::filesystem::path& root() const { return root_; }

  /// Registers type `T` (default-constructible and copyable) under `type_name`.
  template <class T>
  void Register(std::string type_name, std::function<void(AssetReader&, T&)> load) {
    TypeEntry e;
    e.index = std::type_index(typeid(T));
    e.create = [] { return std::unique_ptr<Asset>(new T()); };
    e.load = [load = std::move(load)](AssetReader& r, Asset& a) { load(r, static_cast<T&>(a)); };
    e.clone = [](const Asset& a) { return std::unique_ptr<Asset>(new T(static_cast<const T&>(a))); };
    AddType(std::move(type_name), std::move(e));
  }
  /// Registers `type_name` as read by another module's loader: its files are accepted
  /// without a field check and kept as ExternalAsset (type, name and the document).
  void RegisterExternal(std::string type_name);
  bool IsRegistered(std::string_view type_name) const;
  /// The registered type name of `T`, or empty.
  template <class T>
  std::string TypeName() const {
    return TypeNameOf(typeid(T));
  }

  /// Reads every *.json file below the root (sorted by path), then resolves references.
  LoadReport LoadAll();
  /// Reads the given files (relative to the root), then resolves references.
  LoadReport LoadFiles(const std::vector<std::string>& relative_paths);

  /// The asset of type `T` (or derived) named `name`; null when none.
  template <class T>
  T* Get(std::string_view name) const {
    for (Asset* a : Named(name))
      if (T* t = dynamic_cast<T*>(a)) return t;
    return nullptr;
  }
  /// The asset of the registered type `type_name` named `name`; null when none.
  Asset* Find(std::string_view type_name, std::string_view name) const;
  /// Every named asset of type `T` (or derived), ordered by asset name.
  template <class T>
  std::vector<T*> All() const {
    std::vector<T*> out;
    for (Asset* a : AllAssets())
      if (T* t = dynamic_cast<T*>(a)) out.push_back(t);
    return out;
  }
  /// Every named asset, ordered by type name then asset name.
  std::vector<Asset*> AllAssets() const;

  /// A new copy of the named asset that keeps its asset name; null when none.
  template <class T>
  std::unique_ptr<T> Clone(std::string_view name) const {
    T* a = Get<T>(name);
    return a ? CloneOf(*a) : nullptr;
  }
  /// A new copy of `asset` (of its full registered type) that keeps its asset name.
  template <class T>
  std::unique_ptr<T> CloneOf(const T& asset) const {
    std::unique_ptr<Asset> copy = CloneAsset(asset);
    return std::unique_ptr<T>(dynamic_cast<T*>(copy.release()));
  }

  /// The database the running game loads from (set by the app; null in most tests).
  static AssetDatabase* Current();
  static void SetCurrent(AssetDatabase* db);

 private:
  friend class LoadContext;
  friend class AssetReader;
  struct TypeEntry {
    std::type_index index = std::type_index(typeid(void));
    std::function<std::unique_ptr<Asset>()> create;
    std::function<void(AssetReader&, Asset&)> load;
    std::function<std::unique_ptr<Asset>(const Asset&)> clone;
    bool external = false;
  };
  void AddType(std::string name, TypeEntry entry);
  std::string TypeNameOf(const std::type_info& t) const;
  std::vector<Asset*> Named(std::string_view name) const;
  std::unique_ptr<Asset> CloneAsset(const Asset& a) const;

  std::filesystem::path root_;
  std::map<std::string, TypeEntry, std::less<>> types_;
  std::map<std::type_index, std::string> type_names_;
  // type name -> asset name -> asset
  std::map<std::string, std::map<std::string, std::unique_ptr<Asset>, std::less<>>, std::less<>> assets_;
  std::multimap<std::string, Asset*, std::less<>> by_name_;
  std::vector<std::unique_ptr<Asset>> inline_assets_;  // owned by their referring assets
};

}  // namespace kx
