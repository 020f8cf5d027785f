/*
 * Loads asset files from a data folder and keeps the results by type and name. The first pass
 * parses each file and runs its type's loader through an AssetReader; the second connects
 * references by name, so files may refer to one another in either order. A LoadContext holds what
 * one file produced, and LoadFiles takes that over only once the file is accepted. Problems go
 * into the LoadReport and loading carries on with the next file. Types must be registered before
 * loading, since Read looks up the "type" text in types_.
 */
#include "engine/assets/asset_database.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/json_limits.h"
#include "engine/core/log.h"
#include "load_context.h"

namespace kx {

using nlohmann::json;

namespace {

// Our deepest authored files nest a handful of levels; far deeper is not one of ours.
constexpr std::size_t kMaxAssetDepth = 64;
AssetDatabase* g_current = nullptr;

// Reads the bytes unchanged. An empty file is a success with empty text; a failed open or a bad
// stream returns false and leaves out as it was.
bool ReadText(const std::filesystem::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  out = s.str();
  return true;
}
}  // namespace

std::string LoadReport::ToString() const {
  std::string out;
  for (const AssetError& e : errors) out += e.ToString() + "\n";
  return out;
}

// The checks leave by exception, because reader.Fail throws, so the lines after a fail call rely
// on its condition not holding. "type" and "name" are marked as read here; CheckAllRead would
// otherwise report them as unknown. For an inline asset named is false, and a "name" key is then
// left to the loader like other fields.
std::unique_ptr<Asset> LoadContext::Read(const json& object, const std::string& path, bool named) {
  AssetReader reader(object, *this, path);
  auto fail = [&](const char* key, std::string message) { reader.Fail(key, message); };
  auto t = object.find("type");
  if (t == object.end()) fail("type", "missing asset type");
  if (!t->is_string()) fail("type", "asset type must be a string");
  auto type = db_.types_.find(t->get<std::string>());
  if (type == db_.types_.end()) fail("type", fmt::format("unknown asset type '{}'", t->get<std::string>()));
  reader.Skip("type");

  std::unique_ptr<Asset> asset = type->second.create();
  asset->type_ = type->first;
  asset->file_ = file_;
  if (named) {
    auto n = object.find("name");
    if (n == object.end() || !n->is_string() || n->get<std::string>().empty()) fail("name", "missing asset name");
    asset->name_ = n->get<std::string>();
    reader.Skip("name");
  }
  // The object is copied because the parsed file lives only for its turn in LoadFiles. No loader
  // runs and the keys are not checked. The cast relies on RegisterExternal pairing this flag with
  // a create that makes an ExternalAsset.
  if (type->second.external) {
    static_cast<ExternalAsset&>(*asset).document = std::make_shared<const json>(object);
    return asset;
  }
  type->second.load(reader, *asset);
  reader.CheckAllRead();
  return asset;
}

// Read finishes before push_back, and inline assets nested in this one are added while it runs.
// With B inside A the order is B, A, so back() is the asset just read. The pointer outlives growth
// of the vector, which moves only the unique_ptrs.
Asset* LoadContext::ReadInline(const json& object, const std::string& path) {
  inlines.push_back(Read(object, path, false));
  return inlines.back().get();
}

AssetDatabase::AssetDatabase(std::filesystem::path root) : root_(std::move(root)) {
  Register<TextAsset>("Text", [](AssetReader& r, TextAsset& a) {
    if (!r.Path("file", a.file_path)) r.Fail("file", "missing file");
    if (!ReadText(r.DataRoot() / a.file_path, a.text)) r.Fail("file", "cannot read file");
  });
  Register<ImageAsset>("Image", [](AssetReader& r, ImageAsset& a) {
    if (!r.Path("file", a.file_path)) r.Fail("file", "missing file");
  });
}

AssetDatabase::~AssetDatabase() {
  // A database that is not the current one must leave the pointer alone, as another may have been
  // set since.
  if (g_current == this) g_current = nullptr;
}

void AssetDatabase::AddType(std::string name, TypeEntry entry) {
  // The name is copied here first, because the next line moves it away. CloneAsset depends on both
  // maps being filled together.
  type_names_[entry.index] = name;
  types_[std::move(name)] = std::move(entry);
}

void AssetDatabase::RegisterExternal(std::string type_name) {
  TypeEntry e;
  e.index = std::type_index(typeid(ExternalAsset));
  e.create = [] { return std::unique_ptr<Asset>(new ExternalAsset()); };
  e.external = true;
  e.clone = [](const Asset& a) {
    return std::unique_ptr<Asset>(new ExternalAsset(static_cast<const ExternalAsset&>(a)));
  };
  types_[std::move(type_name)] = std::move(e);  // several names share the one C++ type
}

bool AssetDatabase::IsRegistered(std::string_view type_name) const { return types_.find(type_name) != types_.end(); }

std::string AssetDatabase::TypeNameOf(const std::type_info& t) const {
  auto it = type_names_.find(std::type_index(t));
  return it == type_names_.end() ? std::string() : it->second;
}

LoadReport AssetDatabase::LoadAll() {
  std::vector<std::string> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(root_, ec)) {
    LoadReport r;
    r.errors.push_back(AssetError{root_.string(), "", "data folder not found"});
    return r;
  }
  // The listing's paths all start with the root as given: taking it off is text work, where
  // std::filesystem::relative would resolve both paths on disk for every file.
  const std::filesystem::path base = root_.lexically_normal();
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json")
      files.push_back(it->path().lexically_normal().lexically_relative(base).generic_string());
  }
  // Directory order is unspecified. Sorting makes it repeatable which of two duplicates is kept
  // and in what order errors are listed.
  std::sort(files.begin(), files.end());
  LoadReport r = LoadFiles(files);
  if (ec) r.errors.push_back(AssetError{root_.string(), "", "cannot list data folder: " + ec.message()});
  return r;
}

LoadReport AssetDatabase::LoadFiles(const std::vector<std::string>& relative_paths) {
  LoadReport report;
  std::vector<LoadContext::Pending> pending;
  for (const std::string& rel : relative_paths) {
    std::string text;
    if (!ReadText(root_ / rel, text)) {
      report.errors.push_back(AssetError{rel, "", "cannot read asset file"});
      continue;
    }
    // Measured on the raw text, before a tree is built. Nested records and inline assets recurse
    // through their loaders, so this also bounds that recursion: a depth of 64 passes, 65 is
    // refused.
    if (JsonNestingDepth(text, kMaxAssetDepth) > kMaxAssetDepth) {
      report.errors.push_back(AssetError{rel, "", fmt::format("nested deeper than {} levels", kMaxAssetDepth)});
      continue;
    }
    json doc;
    try {
      doc = json::parse(text);
    } catch (const json::exception& e) {  // syntax, or a number too large for a double
      report.errors.push_back(AssetError{rel, "", std::string("malformed JSON: ") + e.what()});
      continue;
    }
    if (!doc.is_object()) {
      report.errors.push_back(AssetError{rel, "", "an asset file must hold one JSON object"});
      continue;
    }
    LoadContext context(*this, rel);
    std::unique_ptr<Asset> asset;
    try {
      asset = context.Read(doc, "", true);
      // Duplicates are judged by type and name together, against earlier calls too; the asset
      // already stored stays. An Image and a Text may share a name.
      if (Find(asset->type(), asset->name())) {
        Asset* other = Find(asset->type(), asset->name());
        throw AssetLoadError(AssetError{
            rel, "name", fmt::format("duplicate {} '{}' (also in {})", asset->type(), asset->name(), other->file())});
      }
    } catch (const AssetLoadError& e) {
      report.errors.push_back(e.error());
      continue;
    } catch (const std::exception& e) {  // a loader's own fault: still a load error, not a crash
      report.errors.push_back(AssetError{rel, "", std::string("cannot load: ") + e.what()});
      continue;
    }
    // From here the file is accepted. Moving the unique_ptrs leaves the assets at their addresses,
    // which the pending binders need: they hold references to slots inside them. Inline assets get
    // no entry in by_name_, so references cannot reach them by name.
    Asset* raw = asset.get();
    by_name_.emplace(raw->name(), raw);
    assets_[raw->type()][raw->name()] = std::move(asset);
    for (auto& i : context.inlines) inline_assets_.push_back(std::move(i));
    for (auto& p : context.pending) pending.push_back(std::move(p));
    ++report.loaded;
  }

  // Second pass: every name now has its asset, wherever it was read.
  for (LoadContext::Pending& p : pending) {
    // Calling bind with false only tests the type; the slot is written once exactly one candidate
    // fits. With an Image and a Text both named 'stone', a slot for Text has one fit, while a slot
    // for their common base has two and is reported as ambiguous. On an error the referring asset
    // stays loaded.
    std::vector<Asset*> fits;
    for (Asset* a : Named(p.name))
      if (p.bind(a, false)) fits.push_back(a);
    std::string want = TypeNameOf(*p.want);
    if (fits.empty()) {
      bool other = !Named(p.name).empty();
      report.errors.push_back(AssetError{
          p.file, p.field,
          other ? fmt::format("asset '{}' is not {}", p.name, want.empty() ? "of the expected type" : "a '" + want + "'")
                : fmt::format("unresolved name '{}'{}", p.name, want.empty() ? "" : " (" + want + ")")});
    } else if (fits.size() > 1) {
      report.errors.push_back(AssetError{p.file, p.field, fmt::format("ambiguous name '{}'", p.name)});
    } else {
      p.bind(fits.front(), true);
    }
  }
  return report;
}

std::vector<Asset*> AssetDatabase::Named(std::string_view name) const {
  std::vector<Asset*> out;
  auto range = by_name_.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
  return out;
}

Asset* AssetDatabase::Find(std::string_view type_name, std::string_view name) const {
  auto t = assets_.find(type_name);
  if (t == assets_.end()) return nullptr;
  auto a = t->second.find(name);
  return a == t->second.end() ? nullptr : a->second.get();
}

// Lists the named assets only; inline ones are kept in inline_assets_. The pointers remain owned
// by the database.
std::vector<Asset*> AssetDatabase::AllAssets() const {
  std::vector<Asset*> out;
  for (const auto& [type, named] : assets_)
    for (const auto& [name, asset] : named) out.push_back(asset.get());
  return out;
}

// Goes from the object's dynamic type to its registered name and from there to the entry's clone
// function. A type without a registered name gives null.
std::unique_ptr<Asset> AssetDatabase::CloneAsset(const Asset& a) const {
  auto it = type_names_.find(std::type_index(typeid(a)));
  if (it == type_names_.end()) return nullptr;
  return types_.find(it->second)->second.clone(a);
}

AssetDatabase* AssetDatabase::Current() { return g_current; }
void AssetDatabase::SetCurrent(AssetDatabase* db) { g_current = db; }

}  // namespace kx
