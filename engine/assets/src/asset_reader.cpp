/*
 * Converts the fields of one JSON object into typed values and remembers which keys were asked
 * for. The typed reads look a key up through Value, which marks it as read, and CheckAllRead later
 * reports a key left over. Nested objects get a reader of their own with a longer field path but
 * the same LoadContext, so references and inline assets from every depth collect in one place.
 * References are only queued here by Bind and get their pointers after the files are read. A
 * problem is thrown as an AssetLoadError, which ends the reading of that file.
 */
#include "engine/assets/asset_reader.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "load_context.h"

namespace kx {

using nlohmann::json;

namespace {

// Floats and integers are told apart so that a message about 2.0 in an integer field makes sense.
const char* KindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::number_float: return "a number";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    default: return "an unsupported value";
  }
}

// A value as an error message may show it: numbers, booleans and short texts in full, longer
// texts cut, arrays and objects by kind only (their text is unbounded and deep to write).
std::string Quoted(const json& v) {
  constexpr std::size_t kMaxQuoted = 64;
  if (v.is_structured()) return KindOf(v);
  // A string is taken as it is, since dump would add its own quotes and escapes. For 2.5 in an
  // integer field the result is "a number 2.5", for the text abc it is "a string 'abc'".
  std::string text = v.is_string() ? v.get<std::string>() : v.dump();
  if (text.size() > kMaxQuoted) text = text.substr(0, kMaxQuoted) + "...";
  return fmt::format("{} {}", KindOf(v), v.is_string() ? "'" + text + "'" : text);
}

// The unsigned case must come first: is_number_integer is also true for unsigned values, and a
// huge one read as int64_t could turn negative and pass. So 3000000000 is refused, -2147483648 is
// accepted, and 2.0 is refused because it is stored as a float. On false, out is unchanged.
bool ToInt32(const json& v, int32_t& out) {
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  if (!v.is_number_integer()) return false;
  auto i = v.get<int64_t>();
  if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(i);
  return true;
}

std::string Index(const std::string& field, size_t i) { return fmt::format("{}[{}]", field, i); }

}  // namespace

std::string AssetError::ToString() const {
  if (field.empty()) return fmt::format("{}: {}", file, message);
  return fmt::format("{}: field '{}': {}", file, field, message);
}

// The base class is initialised before error_, so ToString still sees the full error before it is
// moved.
AssetLoadError::AssetLoadError(AssetError e) : std::runtime_error(e.ToString()), error_(std::move(e)) {}

// The object and the context are held by reference and must outlive the reader.
AssetReader::AssetReader(const json& object, LoadContext& context, std::string path)
    : object_(object), context_(context), path_(std::move(path)) {}

const std::string& AssetReader::file() const { return context_.file(); }

const std::filesystem::path& AssetReader::DataRoot() const { return context_.db().root(); }

// Joins with a dot: path "a" and key "b" give "a.b". An empty key gives the object's own path,
// which is empty at the top of a file, and AssetError::ToString then leaves the field out.
std::string AssetReader::FieldPath(std::string_view key) const {
  if (path_.empty()) return std::string(key);
  if (key.empty()) return path_;
  return path_ + "." + std::string(key);
}

// A key holding null counts as present here, while the Field reads treat it as absent.
bool AssetReader::Has(std::string_view key) const { return object_.contains(key); }

void AssetReader::Skip(std::string_view key) { read_.emplace(key); }

void AssetReader::Fail(std::string_view key, std::string_view message) const { FailAt(FieldPath(key), message); }

void AssetReader::FailAt(const std::string& field, std::string_view message) const {
  throw AssetLoadError(AssetError{context_.file(), field, std::string(message)});
}

// Marks the key even when it is absent or of the wrong kind. A null result means absent or
// explicit null; a caller that must tell them apart asks object_.contains, as RefName does.
const json* AssetReader::Value(std::string_view key) {
  read_.emplace(key);
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

// Looks at this object's own keys only, which is why Object and Objects call it again on each
// nested reader. It stops at the first unknown key, because Fail throws.
void AssetReader::CheckAllRead() const {
  for (auto it = object_.begin(); it != object_.end(); ++it)
    if (!read_.count(it.key())) Fail(it.key(), "unknown field");
}

bool AssetReader::Field(std::string_view key, std::string& out) {
  const json* v = Value(key);
  if (!v) return false;
  if (!v->is_string()) Fail(key, fmt::format("expected a string, found {}", KindOf(*v)));
  out = v->get<std::string>();
  return true;
}

bool AssetReader::Field(std::string_view key, bool& out) {
  const json* v = Value(key);
  if (!v) return false;
  if (!v->is_boolean()) Fail(key, fmt::format("expected a boolean, found {}", KindOf(*v)));
  out = v->get<bool>();
  return true;
}

bool AssetReader::Field(std::string_view key, int32_t& out) {
  const json* v = Value(key);
  if (!v) return false;
  if (!ToInt32(*v, out)) Fail(key, fmt::format("expected a 32-bit integer, found {}", Quoted(*v)));
  return true;
}

// Integers are accepted too, as is_number covers them.
bool AssetReader::Field(std::string_view key, double& out) {
  const json* v = Value(key);
  if (!v) return false;
  if (!v->is_number()) Fail(key, fmt::format("expected a number, found {}", KindOf(*v)));
  out = v->get<double>();
  return true;
}

// The value is checked after narrowing: 1e39 is a valid double but becomes infinite as a float, so
// it is refused.
bool AssetReader::Field(std::string_view key, float& out) {
  double d = 0;
  if (!Field(key, d)) return false;
  if (!std::isfinite(static_cast<float>(d))) Fail(key, "number out of range");
  out = static_cast<float>(d);
  return true;
}

namespace {
// Gathers into a local list, so out is replaced only when every element has converted; an empty
// array therefore clears it. A null element is an error, unlike a null field. The index is put
// into the key, and r.Fail adds the object's path in front: a bad second element of "x" is
// reported as "x[1]".
template <class T, class Convert>
bool ReadArray(AssetReader& r, const json* v, std::string_view key, std::vector<T>& out, const char* what, Convert convert) {
  if (!v) return false;
  if (!v->is_array()) r.Fail(key, fmt::format("expected an array, found {}", KindOf(*v)));
  std::vector<T> values;
  for (size_t i = 0; i < v->size(); ++i) {
    T t{};
    if (!convert((*v)[i], t))
      r.Fail(fmt::format("{}[{}]", key, i), fmt::format("expected {}, found {}", what, KindOf((*v)[i])));
    values.push_back(std::move(t));
  }
  out = std::move(values);
  return true;
}
}  // namespace

bool AssetReader::Field(std::string_view key, std::vector<std::string>& out) {
  return ReadArray(*this, Value(key), key, out, "a string", [](const json& e, std::string& s) {
    if (!e.is_string()) return false;
    s = e.get<std::string>();
    return true;
  });
}

bool AssetReader::Field(std::string_view key, std::vector<int32_t>& out) {
  return ReadArray(*this, Value(key), key, out, "a 32-bit integer", ToInt32);
}

bool AssetReader::Field(std::string_view key, std::vector<float>& out) {
  return ReadArray(*this, Value(key), key, out, "a number", [](const json& e, float& f) {
    if (!e.is_number()) return false;
    f = e.get<float>();
    return std::isfinite(f);
  });
}

// The caller must provide room for count floats. The length is checked before copying, so a list
// that is too short or too long writes nothing to out.
bool AssetReader::Floats(std::string_view key, float* out, size_t count) {
  std::vector<float> values;
  if (!Field(key, values)) return false;
  if (values.size() != count) Fail(key, fmt::format("expected {} numbers, found {}", count, values.size()));
  std::copy(values.begin(), values.end(), out);
  return true;
}

// With a count of 3 the numbers 0 to 2 pass, and 3 fails with the range shown as 0..2. The
// header's Enum casts the result without a further check.
bool AssetReader::EnumNumber(std::string_view key, int count, int& out) {
  int32_t n = 0;
  if (!Field(key, n)) return false;
  if (n < 0 || n >= count) Fail(key, fmt::format("enum number {} out of range 0..{}", n, count - 1));
  out = n;
  return true;
}

bool AssetReader::EnumNumbers(std::string_view key, int count, std::vector<int32_t>& out) {
  std::vector<int32_t> numbers;
  if (!Field(key, numbers)) return false;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] < 0 || numbers[i] >= count)
      Fail(Index(std::string(key), i), fmt::format("enum number {} out of range 0..{}", numbers[i], count - 1));
  out = std::move(numbers);
  return true;
}

bool AssetReader::Path(std::string_view key, std::string& out) {
  std::string p;
  if (!Field(key, p)) return false;
  std::filesystem::path rel(p);
  // A ".." part is refused wherever it stands, even in "a/../b", which would end up inside the
  // folder. The test works on the text alone, before the disk is asked.
  bool escapes = p.empty() || rel.is_absolute();
  for (const auto& part : rel)
    if (part == "..") escapes = true;
  if (escapes) Fail(key, fmt::format("path '{}' must be relative and stay inside the data folder", p));
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined is reported as not found.
  // out keeps the path as written, relative to the data root.
  if (!std::filesystem::is_regular_file(context_.db().root() / rel, ec))
    Fail(key, fmt::format("file '{}' not found", p));
  out = p;
  return true;
}

bool AssetReader::Object(std::string_view key, const std::function<void(AssetReader&)>& read) {
  const json* v = Value(key);
  if (!v) return false;
  if (!v->is_object()) Fail(key, fmt::format("expected an object, found {}", KindOf(*v)));
  // The nested reader starts with an empty set of read keys, so its check must follow the callback
  // that reads them.
  AssetReader sub(*v, context_, FieldPath(key));
  read(sub);
  sub.CheckAllRead();
  return true;
}

bool AssetReader::Objects(std::string_view key, const std::function<void(size_t)>& begin,
                          const std::function<void(AssetReader&, size_t)>& each) {
  const json* v = Value(key);
  if (!v) return false;
  if (!v->is_array()) Fail(key, fmt::format("expected an array, found {}", KindOf(*v)));
  // All elements are checked before begin resizes the caller's list. A null element is refused
  // here, where the reference lists take it as empty.
  for (size_t i = 0; i < v->size(); ++i)
    if (!(*v)[i].is_object())
      FailAt(Index(FieldPath(key), i), fmt::format("expected an object, found {}", KindOf((*v)[i])));
  // The list gets its final size before an element is read. Binders keep references to slots
  // inside the elements, and a later resize could leave them dangling.
  begin(v->size());
  for (size_t i = 0; i < v->size(); ++i) {
    AssetReader sub((*v)[i], context_, Index(FieldPath(key), i));
    each(sub, i);
    sub.CheckAllRead();
  }
  return true;
}

bool AssetReader::RefName(std::string_view key, const std::function<void(std::string, std::string)>& set) {
  const json* v = Value(key);
  if (v && !v->is_string()) Fail(key, fmt::format("expected an asset name, found {}", KindOf(*v)));
  if (!v) {
    // Value gives null for both cases. An absent key keeps the default reference, while an
    // explicit null must clear it and counts as present.
    if (!object_.contains(key)) return false;
    set(std::string(), FieldPath(key));  // explicit null: an empty reference
    return true;
  }
  set(v->get<std::string>(), FieldPath(key));
  return true;
}

// A null in place of the whole list counts as absent and leaves the caller's list alone, whereas a
// null element becomes an empty reference. As in Objects, begin runs once, before the first slot
// is handed out for binding.
bool AssetReader::RefNames(std::string_view key, const std::function<void(size_t)>& begin,
                           const std::function<void(size_t, std::string, std::string)>& each) {
  const json* v = Value(key);
  if (!v) return false;
  if (!v->is_array()) Fail(key, fmt::format("expected an array of asset names, found {}", KindOf(*v)));
  for (size_t i = 0; i < v->size(); ++i)
    if (!(*v)[i].is_string() && !(*v)[i].is_null())
      FailAt(Index(FieldPath(key), i), fmt::format("expected an asset name, found {}", KindOf((*v)[i])));
  begin(v->size());
  for (size_t i = 0; i < v->size(); ++i)
    each(i, (*v)[i].is_null() ? std::string() : (*v)[i].get<std::string>(), Index(FieldPath(key), i));
  return true;
}

bool AssetReader::RefOrInlineValue(std::string_view key, const std::function<void(size_t)>& begin,
                                   const std::function<void(size_t, std::string, std::string, Asset*)>& each, bool list) {
  const json* v = Value(key);
  if (!v) {
    // For a single reference, null clears the slot: begin already resets it, so no further call is
    // needed. A null list is treated as absent.
    if (!list && object_.contains(key)) {
      begin(1);
      return true;
    }
    return false;
  }
  // Sorts one value into empty, named or inline. An inline object is loaded completely by
  // ReadInline before its pointer is passed on, and the header's Assign then checks that its type
  // fits the slot. The field serves as the inline asset's path, so an error inside it reads like
  // "x[0].file".
  auto one = [&](const json& e, size_t i, const std::string& field) {
    if (e.is_null()) return each(i, std::string(), field, nullptr);
    if (e.is_string()) return each(i, e.get<std::string>(), field, nullptr);
    if (e.is_object()) return each(i, std::string(), field, context_.ReadInline(e, field));
    FailAt(field, fmt::format("expected an asset name or an inline asset, found {}", KindOf(e)));
  };
  if (!list) {
    begin(1);
    one(*v, 0, FieldPath(key));
    return true;
  }
  if (!v->is_array()) Fail(key, fmt::format("expected an array, found {}", KindOf(*v)));
  begin(v->size());
  for (size_t i = 0; i < v->size(); ++i) one((*v)[i], i, Index(FieldPath(key), i));
  return true;
}

// The binder refers to a slot in an asset still being read, so it must run only while that asset
// lives; LoadFiles takes the queue over together with the asset and drops both when the file
// fails. Keeping the address of want is fine, since type_info objects last until the program ends.
void AssetReader::Bind(std::string field, std::string name, const std::type_info& want, std::function<bool(Asset*, bool)> bind) {
  context_.pending.push_back(LoadContext::Pending{context_.file(), std::move(field), std::move(name), &want, std::move(bind)});
}

// Falls back to general wording when the C++ type has no registered name.
std::string AssetReader::TypeLabel(const std::type_info& t) const {
  std::string n = context_.db().TypeNameOf(t);
  return n.empty() ? std::string("of the expected type") : "a '" + n + "'";
}

}  // namespace kx
