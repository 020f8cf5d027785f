#pragma once
// Base of every authored asset and the by-name reference between assets.
#include <string>
#include <string_view>

namespace kx {

/// An authored data asset: a named object loaded from a JSON file under data/.
/// Copying an asset (a clone) keeps its asset name, type and source file.
class Asset {
 public:
  virtual ~Asset() = default;

  /// The asset name: the key of lookups, registries and the save record.
  const std::string& name() const { return name_; }
  /// The registered type name, e.g. "Team"; empty for an asset made by code.
  const std::string& type() const { return type_; }
  /// The source file relative to the data root; empty for an asset made by code.
  const std::string& file() const { return file_; }

  /// Renames the asset (fixtures and clones; loaded assets are named by their file).
  void SetName(std::string name) { name_ = std::move(name); }

 protected:
  Asset() = default;
  Asset(const Asset&) = default;
  Asset& operator=(const Asset&) = default;

 private:
  friend class AssetDatabase;
  friend class LoadContext;
  std::string name_;
  std::string type_;
  std::string file_;
};

/// A reference to another asset by asset name. Loading fills `name` and resolves `ptr`
/// after every file is read; an empty reference has an empty name and no target.
template <class T>
struct AssetRef {
  std::string name;
  T* ptr = nullptr;

  AssetRef() = default;
  /// Points at an existing asset (code and tests; the name follows the target).
  AssetRef(T* target) : name(target ? target->name() : std::string()), ptr(target) {}  // NOLINT

  T* get() const { return ptr; }
  T* operator->() const { return ptr; }
  T& operator*() const { return *ptr; }
  explicit operator bool() const { return ptr != nullptr; }
  bool empty() const { return ptr == nullptr; }
};

}  // namespace kx
