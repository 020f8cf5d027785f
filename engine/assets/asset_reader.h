#pragma once
// Typed reader over one JSON object of an asset file. Loaders read their fields through it;
// a field left out keeps the asset's default, a field of the wrong kind is an error that
// names the file and the field path ("positions[3].playerToBlock"). Every key of the object
// must be read by the loader: what is left over is reported as an unknown field.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/asset.h"

namespace kx {

/// One load problem: the file (relative to the data root), the field path and what is wrong.
struct AssetError {
  std::string file;
  std::string field;  ///< empty for a problem of the whole file
  std::string message;
  /// "file: field 'x': message" (or "file: message").
  std::string ToString() const;
};

/// Thrown by a reader on the first problem of an asset; the database catches it, records the
/// error and leaves the asset out. Loaders may throw it through `AssetReader::Fail`.
class AssetLoadError : public std::runtime_error {
 public:
  explicit AssetLoadError(AssetError e);
  const AssetError& error() const { return error_; }

 private:
  AssetError error_;
};

class LoadContext;

class AssetReader {
 public:
  AssetReader(const nlohmann::json& object, LoadContext& context, std::string path);
  AssetReader(const AssetReader&) = delete;
  AssetReader& operator=(const AssetReader&) = delete;

  /// The file being read, relative to the data root.
  const std::string& file() const;
  /// The data root the asset's paths are relative to.
  const std::filesystem::path& DataRoot() const;
  /// The full field path of `key` inside this object.
  std::string FieldPath(std::string_view key) const;
  /// Whether the object holds `key` (does not count as reading it).
  bool Has(std::string_view key) const;
  /// Marks `key` as read without reading it (a designer's note, a field kept for later).
  void Skip(std::string_view key);
  /// Reports a problem with `key` (empty: the object itself).
  [[noreturn]] void Fail(std::string_view key, std::string_view message) const;

  // Scalars and plain lists. Each returns true when the key was present; null counts as absent.
  bool Field(std::string_view key, std::string& out);
  bool Field(std::string_view key, bool& out);
  bool Field(std::string_view key, int32_t& out);  ///< an integer in int32 range
  bool Field(std::string_view key, float& out);
  bool Field(std::string_view key, double& out);
  bool Field(std::string_view key, std::vector<std::string>& out);
  bool Field(std::string_view key, std::vector<int32_t>& out);
  bool Field(std::string_view key, std::vector<float>& out);
  /// An array of exactly `count` numbers (a colour, a position).
  bool Floats(std::string_view key, float* out, size_t count);
  template <size_t N>
  bool Field(std::string_view key, std::array<float, N>& out) {
    return Floats(key, out.data(), N);
  }

  /// An enumeration stored by number: an integer from 0 to `count` - 1.
  template <class E>
  bool Enum(std::string_view key, E& out, int count) {
    int n = 0;
    if (!EnumNumber(key, count, n)) return false;
    out = static_cast<E>(n);
    return true;
  }
  template <class E>
  bool EnumList(std::string_view key, std::vector<E>& out, int count) {
    std::vector<int32_t> numbers;
    if (!EnumNumbers(key, count, numbers)) return false;
    out.clear();
    for (int32_t n : numbers) out.push_back(static_cast<E>(n));
    return true;
  }

  /// A file path relative to the data root that must exist and stay inside it.
  bool Path(std::string_view key, std::string& out);

  /// A nested record: `read` gets a reader over the object; its keys are checked too.
  bool Object(std::string_view key, const std::function<void(AssetReader&)>& read);
  /// An array of nested records; `out` is resized to the array first (stable addresses).
  template <class T, class F>
  bool List(std::string_view key, std::vector<T>& out, F read) {
    return Objects(
        key, [&](size_t n) { out.assign(n, T{}); }, [&](AssetReader& r, size_t i) { read(r, out[i]); });
  }

  /// A reference to an asset by name (null or "" is an empty reference), resolved after every
  /// file is read; an unknown name, or an asset of another type, is a load error.
  template <class T>
  bool Ref(std::string_view key, AssetRef<T>& out) {
    return RefName(key, [&](std::string name, std::string field) {
      out = AssetRef<T>();
      out.name = name;
      if (!name.empty()) Bind(std::move(field), std::move(name), typeid(T), Binder<T>(out));
    });
  }
  template <class T>
  bool RefList(std::string_view key, std::vector<AssetRef<T>>& out) {
    return RefNames(
        key, [&](size_t n) { out.assign(n, AssetRef<T>()); },
        [&](size_t i, std::string name, std::string field) {
          out[i].name = name;
          if (!name.empty()) Bind(std::move(field), std::move(name), typeid(T), Binder<T>(out[i]));
        });
  }
  /// Like `Ref`, but the value may also be an inline asset (an object with its own "type"),
  /// which belongs to the referring asset alone and has no name.
  template <class T>
  bool RefOrInline(std::string_view key, AssetRef<T>& out) {
    return RefOrInlineValue(
        key, [&](size_t) { out = AssetRef<T>(); },
        [&](size_t, std::string name, std::string field, Asset* inline_asset) {
          Assign(out, std::move(name), std::move(field), inline_asset);
        },
        false);
  }
  template <class T>
  bool RefOrInlineList(std::string_view key, std::vector<AssetRef<T>>& out) {
    return RefOrInlineValue(
        key, [&](size_t n) { out.assign(n, AssetRef<T>()); },
        [&](size_t i, std::string name, std::string field, Asset* inline_asset) {
          Assign(out[i], std::move(name), std::move(field), inline_asset);
        },
        true);
  }

  /// Reports the first key that no read touched. The database calls it after the loader.
  void CheckAllRead() const;

 private:
  template <class T>
  static std::function<bool(Asset*, bool)> Binder(AssetRef<T>& slot) {
    return [&slot](Asset* a, bool commit) {
      T* t = dynamic_cast<T*>(a);
      if (t && commit) slot.ptr = t;
      return t != nullptr;
    };
  }
  template <class T>
  void Assign(AssetRef<T>& slot, std::string name, std::string field, Asset* inline_asset) {
    if (inline_asset) {
      slot.ptr = dynamic_cast<T*>(inline_asset);
      if (!slot.ptr)
        FailAt(field, "inline asset of type '" + inline_asset->type() + "' is not " + TypeLabel(typeid(T)));
      return;
    }
    slot.name = name;
    if (!name.empty()) Bind(std::move(field), std::move(name), typeid(T), Binder<T>(slot));
  }

  const nlohmann::json* Value(std::string_view key);
  bool EnumNumber(std::string_view key, int count, int& out);
  bool EnumNumbers(std::string_view key, int count, std::vector<int32_t>& out);
  bool Objects(std::string_view key, const std::function<void(size_t)>& begin,
               const std::function<void(AssetReader&, size_t)>& each);
  bool RefName(std::string_view key, const std::function<void(std::string, std::string)>& set);
  bool RefNames(std::string_view key, const std::function<void(size_t)>& begin,
                const std::function<void(size_t, std::string, std::string)>& each);
  bool RefOrInlineValue(std::string_view key, const std::function<void(size_t)>& begin,
                        const std::function<void(size_t, std::string, std::string, Asset*)>& each, bool list);
  void Bind(std::string field, std::string name, const std::type_info& want, std::function<bool(Asset*, bool)> bind);
  std::string TypeLabel(const std::type_info& t) const;
  [[noreturn]] void FailAt(const std::string& field, std::string_view message) const;

  const nlohmann::json& object_;
  LoadContext& context_;
  std::string path_;
  std::set<std::string, std::less<>> read_;
};

}  // namespace kx
