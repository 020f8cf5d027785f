/*
 * Converts a GameSave to and from the .NET binary serialization format. Writing walks the fields
 * through Visit, picks a Write overload by each field's type, and passes arrays and lists to the
 * writer as deferred bodies. Reading first parses the bytes into a graph of objects; Mapper then
 * matches members by name, follows references and throws MapError at the first mismatch.
 * DecodeDeviceFile catches that error and replaces the caller's record only after the new one has
 * also passed FitsBothForms, which measures the cloud text as well. Class descriptions are built
 * once per type and kept in function-local statics.
 */
#include "game/core/save_device_file.h"

#include <cstring>

#include <fmt/format.h>

#include "game/core/enums.h"
#include "game/core/nrbf_reader.h"
#include "game/core/nrbf_writer.h"
#include "game/core/save_json.h"
#include "game/core/src/save_fields.h"

namespace kx {
namespace {

using nrbf::BinaryType;
using nrbf::MemberType;
using nrbf::PrimitiveType;
using save_fields::Record;
using save_fields::Visit;

// ---- class names of the stream ----

template <class T>
struct ClassName;
// The primary template has no body, so a type without a specialization fails to compile instead of
// being written under a wrong name. This name is also what DecodeDeviceFile demands of the root
// object.
template <>
struct ClassName<GameSave> {
  static constexpr const char* value = "KX.GameSave";
};
template <>
struct ClassName<PlayerData> {
  // The plus sign is .NET's notation for a nested class: PlayerData inside TeamManager.
  static constexpr const char* value = "KX.TeamManager+PlayerData";
};
template <>
struct ClassName<SeasonData::Stats> {
  static constexpr const char* value = "KX.SeasonData+Stats";
};
template <>
struct ClassName<QuestData> {
  static constexpr const char* value = "KX.Quest+QuestData";
};
template <>
struct ClassName<QuestGoalData> {
  static constexpr const char* value = "KX.Quest+QuestGoalData";
};
template <>
struct ClassName<Position> {
  static constexpr const char* value = "KX.Position";
};
template <>
struct ClassName<SkinColor> {
  static constexpr const char* value = "KX.SkinColor";
};

template <class T>
std::string ListClassName() {
  // The backquote and 1 are .NET's mark for one type parameter; the double brackets hold the
  // element's class name followed by its library.
  return fmt::format("System.Collections.Generic.List`1[[{}, {}]]", ClassName<T>::value, kSaveLibraryName);
}

// ---- declared member types ----

MemberType Primitive(PrimitiveType p) { return {BinaryType::Primitive, p, {}, 0}; }
MemberType OfClass(std::string name) {
  // The library id ties the class to the library named when the writer was created. Lists are
  // declared as system classes instead and carry 0.
  return {BinaryType::Class, PrimitiveType::None, std::move(name), nrbf::Writer::kLibraryId};
}

// These overloads go by the field's C++ type and ignore its value, which is why SchemaOf can call
// them on a default-constructed sample.
MemberType TypeOf(const std::string&) { return {BinaryType::String}; }
MemberType TypeOf(const StringArray&) { return {BinaryType::StringArray}; }
MemberType TypeOf(const int32_t&) { return Primitive(PrimitiveType::Int32); }
MemberType TypeOf(const bool&) { return Primitive(PrimitiveType::Boolean); }
template <class T>
MemberType TypeOf(const std::vector<T>&) {
  return {BinaryType::SystemClass, PrimitiveType::None, ListClassName<T>(), 0};
}
// Enumerations are declared as classes too, because Write stores them as small records of their
// own and not as bare integers.
template <class T>
  requires(Record<T> || std::is_enum_v<T>)
MemberType TypeOf(const T&) { return OfClass(ClassName<T>::value); }

template <Record R>
const nrbf::ClassSchema& SchemaOf() {
  // Built on first use by the same Visit that Write uses for the values, so member names, types
  // and values stay in one order. A field added to Visit reaches all three.
  static const nrbf::ClassSchema schema = [] {
    nrbf::ClassSchema s;
    s.name = ClassName<R>::value;
    const R sample{};
    Visit(sample, [&](const char* name, const auto& field) {
      s.member_names.emplace_back(name);
      s.member_types.push_back(TypeOf(field));
    });
    return s;
  }();
  return schema;
}

template <class E>
const nrbf::ClassSchema& EnumSchema() {
  // `value__` is the name .NET gives the integer field inside an enumeration; Mapper looks for it
  // when reading.
  static const nrbf::ClassSchema schema{ClassName<E>::value, false, {"value__"}, {Primitive(PrimitiveType::Int32)}};
  return schema;
}

template <class T>
const nrbf::ClassSchema& ListSchema() {
  // These are the private fields of .NET's List. The list overload of Write must emit its three
  // values in this order.
  static const nrbf::ClassSchema schema{
      ListClassName<T>(),
      true,
      {"_items", "_size", "_version"},
      {OfClass(std::string(ClassName<T>::value) + "[]"), Primitive(PrimitiveType::Int32), Primitive(PrimitiveType::Int32)}};
  return schema;
}

// ---- writing ----

// Text set by code may hold bad UTF-8, which the reader refuses; it is replaced so the file
// stays readable (as the cloud text does).
void WriteText(nrbf::Writer& w, const std::string& s) {
  if (save_fields::IsValidUtf8(s)) w.String(s);
  else w.String(save_fields::ReplaceInvalidUtf8(s));
}
void Write(nrbf::Writer& w, const std::string& s) { WriteText(w, s); }
void Write(nrbf::Writer& w, int32_t v) { w.Int32(v); }
void Write(nrbf::Writer& w, bool v) { w.Bool(v); }
void Write(nrbf::Writer& w, const StringArray& a) {
  // A missing array is written as null and read back as missing, so it stays distinct from an
  // empty one. The cloud text writes both as [].
  if (!a) {
    w.Null();
    return;
  }
  // The body holds a reference to the items, not a copy, so the record must stay alive and
  // unchanged until the writer has run it. EncodeDeviceFile's save lasts through Finish.
  w.Deferred([&items = *a](nrbf::Writer& out, int32_t id) {
    out.BeginStringArray(id, items.size());
    for (const auto& s : items) WriteText(out, s);
  });
}
template <class E>
  requires std::is_enum_v<E>
void Write(nrbf::Writer& w, E v) {
  w.BeginClass(EnumSchema<E>());
  w.Int32(EnumNumber(v));
}
// Declared ahead because records contain lists and list elements are records, so each template
// calls the other.
template <class T>
void Write(nrbf::Writer& w, const std::vector<T>& list);
template <Record R>
void Write(nrbf::Writer& w, const R& r) {
  w.BeginClass(SchemaOf<R>());
  // Supplies exactly one value per schema member, in the schema's order; the values carry no names
  // of their own.
  Visit(r, [&](const char*, const auto& field) { Write(w, field); });
}
template <class T>
void Write(nrbf::Writer& w, const std::vector<T>& list) {
  w.Deferred([&list](nrbf::Writer& out, int32_t id) {
    out.BeginClassWithId(ListSchema<T>(), id);
    // Stands in for the `_items` member, with the array's content written under its own id. A list
    // of 3 thus gives the items reference, then 3, then 0. The array has no spare slots, so its
    // length equals `_size`.
    out.Deferred([&list](nrbf::Writer& items, int32_t items_id) {
      items.BeginClassArray(items_id, ClassName<T>::value, list.size());
      for (const T& item : list) Write(items, item);
    });
    out.Int32(static_cast<int32_t>(list.size()));
    out.Int32(0);  // _version
  });
}

// ---- reading ----

struct MapError {
  // Path and reason, joined by Fail; DecodeDeviceFile returns it as its error text.
  std::string what;
};

/// Where a value sits in the record, spelled out only when an error names it.
struct Where {
  enum class Kind : std::uint8_t { Root, Field, Element, Suffix };
  // Points at the caller's own Where, usually a local or a temporary, so a path is valid only
  // during the call it is passed to and must not be stored.
  const Where* parent = nullptr;
  Kind kind = Kind::Root;
  const char* key = nullptr;  ///< Field: the member's name; Suffix: text appended
  std::size_t index = 0;      ///< Element

  // Recurses up to the root and appends on the way back: Field qD, Element 0, Field n spell
  // "qD[0].n". The first field gets no leading dot because the root's text is empty.
  std::string Text() const {
    if (kind == Kind::Root) return {};
    std::string at = parent->Text();
    if (kind == Kind::Element) return fmt::format("{}[{}]", at, index);
    if (kind == Kind::Suffix) return at + key;
    return at.empty() ? std::string(key) : at + "." + key;
  }
  Where Field(const char* name) const { return {this, Kind::Field, name, 0}; }
  Where Element(std::size_t i) const { return {this, Kind::Element, nullptr, i}; }
  Where Suffix(const char* text) const { return {this, Kind::Suffix, text, 0}; }
};

[[noreturn]] void Fail(const Where& path, std::string_view why) {
  throw MapError{fmt::format("{}: {}", path.Text(), why)};
}

class Mapper {
 public:
  explicit Mapper(const nrbf::Graph& graph) : graph_(graph) {}

  // The object must be of kind Class, since `class_info` is dereferenced at once; callers check
  // that first. Members that match no field are ignored, and fields without a member keep the
  // value `out` already had.
  template <Record R>
  void ReadRecord(const nrbf::Object& object, R& out, const Where& path) const {
    const nrbf::ClassInfo& info = *object.class_info;
    const std::size_t members = info.member_names.size();
    std::size_t hint = 0;
    Visit(out, [&](const char* name, auto& field) {
      // Our own files list the members in the fields' order: the one after the last first.
      for (std::size_t n = 0; n < members; ++n) {
        // The search starts after the last match and wraps round: with 5 members and hint 4 it
        // tries 4, 0, 1, 2, 3. Files in field order match at the first try, others still match by
        // name.
        const std::size_t i = (hint + n) % members;
        if (info.member_names[i] != name) continue;
        // Names, types and values are parallel: index i means the same member in all three.
        Read(info.member_types[i], object.values[i], field, path.Field(name));
        hint = i + 1;
        return;
      }
    });
  }

 private:
  // A null value also fails here, as it is not a reference. Readers that accept null must test for
  // it before calling.
  const nrbf::Object& Deref(const nrbf::Value& v, nrbf::Object::Kind kind, const Where& path) const {
    if (v.kind != nrbf::Value::Kind::Reference) Fail(path, "expected an object");
    const nrbf::Object* o = graph_.Find(v.ref);
    if (!o || o->kind != kind) Fail(path, "reference to the wrong kind of record");
    return *o;
  }

  // Checks the declared type and the value actually present, so that `bits` is read only from a
  // primitive of the expected type.
  static void ExpectPrimitive(const MemberType& t, const nrbf::Value& v, PrimitiveType p, const Where& path) {
    if (t.binary != BinaryType::Primitive || t.primitive != p || v.kind != nrbf::Value::Kind::Primitive)
      Fail(path, "member of the wrong kind");
  }

  static bool IsClass(const MemberType& t) {
    return t.binary == BinaryType::Class || t.binary == BinaryType::SystemClass;
  }

  // Null becomes an empty string, so the difference between the two is lost on reading.
  std::string Text(const nrbf::Value& v, const Where& path) const {
    if (v.kind == nrbf::Value::Kind::Null) return {};
    const std::string& s = Deref(v, nrbf::Object::Kind::String, path).text;
    if (s.size() > SaveLimits::kMaxStringBytes) Fail(path, "string too long");
    if (!save_fields::IsValidUtf8(s)) Fail(path, "string is not UTF-8");
    return s;
  }

  void Read(const MemberType& t, const nrbf::Value& v, std::string& out, const Where& path) const {
    // A member declared as a plain object may hold a string as well; Text still insists that the
    // record it refers to is one.
    if (t.binary != BinaryType::String && t.binary != BinaryType::Object) Fail(path, "member of the wrong kind");
    out = Text(v, path);
  }

  void Read(const MemberType& t, const nrbf::Value& v, int32_t& out, const Where& path) const {
    ExpectPrimitive(t, v, PrimitiveType::Int32, path);
    // Goes through the unsigned 32-bit value to recover the sign: 0xFFFFFFFF becomes -1.
    out = static_cast<int32_t>(static_cast<uint32_t>(v.bits));
  }

  void Read(const MemberType& t, const nrbf::Value& v, bool& out, const Where& path) const {
    ExpectPrimitive(t, v, PrimitiveType::Boolean, path);
    if (v.bits > 1) Fail(path, "boolean neither 0 nor 1");
    out = v.bits == 1;
  }

  void Read(const MemberType& t, const nrbf::Value& v, StringArray& out, const Where& path) const {
    if (t.binary != BinaryType::StringArray && t.binary != BinaryType::ObjectArray)
      Fail(path, "member of the wrong kind");
    if (v.kind == nrbf::Value::Kind::Null) {
      out.reset();
      return;
    }
    const nrbf::Object& array = Deref(v, nrbf::Object::Kind::Array, path);
    if (array.values.size() > SaveLimits::kMaxArrayEntries) Fail(path, "array too long");
    std::vector<std::string> items;
    items.reserve(array.values.size());
    // Each entry passes through Text, so null entries turn into empty strings and an object array
    // holding anything but strings is refused.
    for (std::size_t i = 0; i < array.values.size(); ++i) items.push_back(Text(array.values[i], path.Element(i)));
    out = std::move(items);
  }

  template <class E>
    requires std::is_enum_v<E>
  void Read(const MemberType& t, const nrbf::Value& v, E& out, const Where& path) const {
    int32_t n = 0;
    // Two forms are accepted: a bare Int32, or the record with the single member `value__` that
    // Write produces. Both end in the int32 overload, which checks the primitive type.
    if (t.binary == BinaryType::Primitive) {
      Read(t, v, n, path);
    } else {
      if (!IsClass(t)) Fail(path, "member of the wrong kind");
      const nrbf::Object& boxed = Deref(v, nrbf::Object::Kind::Class, path);
      const nrbf::ClassInfo& info = *boxed.class_info;
      if (info.member_names.size() != 1 || info.member_names[0] != "value__")
        Fail(path, "enumeration record without value__");
      Read(info.member_types[0], boxed.values[0], n, path);
    }
    auto value = EnumFromNumber<E>(n);
    if (!value) Fail(path, fmt::format("{} is not a value of the enumeration", n));
    out = *value;
  }

  template <Record R>
  void Read(const MemberType& t, const nrbf::Value& v, R& out, const Where& path) const {
    if (!IsClass(t)) Fail(path, "member of the wrong kind");
    // Reset first, so a null reference or a member absent from the file leaves default values and
    // nothing from before.
    out = R{};
    if (v.kind == nrbf::Value::Kind::Null) return;
    ReadRecord(Deref(v, nrbf::Object::Kind::Class, path), out, path);
  }

  template <class T>
  void Read(const MemberType& t, const nrbf::Value& v, std::vector<T>& out, const Where& path) const {
    if (!IsClass(t)) Fail(path, "member of the wrong kind");
    out.clear();
    if (v.kind == nrbf::Value::Kind::Null) return;
    const nrbf::Object& list = Deref(v, nrbf::Object::Kind::Class, path);
    const nrbf::ClassInfo& info = *list.class_info;
    const nrbf::Value* items = nullptr;
    // Stays -1 if the file has no `_size`, so a missing size and a negative one fail the same
    // check below.
    int32_t size = -1;
    for (std::size_t i = 0; i < info.member_names.size(); ++i) {
      if (info.member_names[i] == "_items") {
        if (info.member_types[i].binary == BinaryType::Primitive) Fail(path, "list items of the wrong kind");
        items = &list.values[i];
      } else if (info.member_names[i] == "_size") {
        Read(info.member_types[i], list.values[i], size, path.Suffix("._size"));
      }
    }
    if (size < 0) Fail(path, "list without a valid _size");
    // The limit is tested before the resize, so a huge `_size` cannot cause a huge allocation.
    if (static_cast<std::size_t>(size) > save_fields::MaxListEntries<T>()) Fail(path, "list too long");
    // An empty list returns before `_items` is looked at, so it may be null or missing.
    if (size == 0) return;
    if (!items) Fail(path, "list without _items");
    const nrbf::Object& array = Deref(*items, nrbf::Object::Kind::Array, path.Suffix("._items"));
    // The array may be longer than the list, since a .NET List keeps spare capacity: size 3 with 4
    // slots reads the first 3 and ignores the last. A shorter array is an error.
    if (static_cast<std::size_t>(size) > array.values.size()) Fail(path, "_size larger than the items array");
    out.resize(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < out.size(); ++i) {
      const Where item = path.Element(i);
      // A null element within the size is refused by Deref, unlike a null record field, which
      // becomes a default record.
      ReadRecord(Deref(array.values[i], nrbf::Object::Kind::Class, item), out[i], item);
    }
  }

  // Borrowed: the graph must outlive the Mapper.
  const nrbf::Graph& graph_;
};

// ---- an upper bound of both forms' sizes ----
//
// Every string byte counted as a six-byte escape (the longest the cloud text writes; the device
// file stores it as one, or as three when replaced), every field with its name twice and
// framing, every record, list and enumeration value with a whole class description of its own
// (the device file writes one per class).
constexpr std::size_t kRecordBound = 512;
constexpr std::size_t kFieldBound = 32;

// Six bytes per character byte plus 16 for quotes or framing: a 10-byte string counts as 76.
std::size_t SizeBound(const std::string& s) { return 6 * s.size() + 16; }
// The longest int32 text, -2147483648, takes 11 characters, so 16 covers it.
std::size_t SizeBound(int32_t) { return 16; }
std::size_t SizeBound(bool) { return 16; }
template <class E>
  requires std::is_enum_v<E> std::size_t SizeBound(E) { return kRecordBound; }
std::size_t SizeBound(const StringArray& a) {
  std::size_t n = kRecordBound;
  if (a)
    for (const auto& s : *a) n += SizeBound(s);
  return n;
}
template <class T>
std::size_t SizeBound(const std::vector<T>& list);
template <Record R>
std::size_t SizeBound(const R& r) {
  std::size_t n = kRecordBound;
  // A three-letter key on an int32 field adds 2 * 3 + 32 + 16 = 54.
  Visit(r, [&](const char* key, const auto& field) { n += 2 * std::strlen(key) + kFieldBound + SizeBound(field); });
  return n;
}
template <class T>
std::size_t SizeBound(const std::vector<T>& list) {
  // Two record allowances: one for the list object, one for its separate items array.
  std::size_t n = 2 * kRecordBound;
  for (const T& item : list) n += SizeBound(item);
  return n;
}

}  // namespace

std::string EncodeDeviceFile(const GameSave& save) {
  nrbf::Writer w(kSaveLibraryName);
  Write(w, save);
  return w.Finish();
}

// On failure `*save` is left untouched and the reason goes to `error`, which may be null.
bool DecodeDeviceFile(std::string_view bytes, GameSave* save, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (bytes.size() > SaveLimits::kMaxTextBytes) return fail("file too large");
  nrbf::Graph graph;
  std::string parse_error;
  if (!nrbf::ReadGraph(bytes, &graph, &parse_error)) return fail(parse_error);
  const nrbf::Object* root = graph.Find(graph.root_id);
  // The kind is tested first because `class_info` is read only for class objects.
  if (root->kind != nrbf::Object::Kind::Class || root->class_info->name != ClassName<GameSave>::value)
    return fail("the root object is not a KX.GameSave");
  // Starts from defaults and not from `*save`, so fields missing from the file do not inherit the
  // caller's values. GameSaveFromJson differs: it reads onto a copy of the caller's record.
  GameSave record;
  try {
    Mapper(graph).ReadRecord(*root, record, Where{});
  } catch (const MapError& e) {
    return fail(e.what);
  }
  // The per-field limits allow more text than the text limit (escapes in the cloud text):
  // what does not fit is refused here rather than when it comes back.
  if (!FitsBothForms(record, error)) return false;
  *save = std::move(record);
  return true;
}

bool FitsBothForms(const GameSave& save, std::string* error) {
  if (SizeBound(save) <= SaveLimits::kMaxTextBytes) return true;  // nearly always: no need to write them
  const char* too_large = nullptr;
  // Reached only when the estimate is over the limit. The estimate is generous, so the real
  // encodings decide, and a record is refused only if one of them is too large. The cloud text is
  // not built if the device file already exceeds the limit.
  if (EncodeDeviceFile(save).size() > SaveLimits::kMaxTextBytes) {
    too_large = "its device file";
  } else if (GameSaveToJson(save).size() > SaveLimits::kMaxTextBytes) {
    too_large = "its cloud text";
  }
  if (!too_large) return true;
  if (error)
    *error = fmt::format("the record is too large: {} would exceed {} bytes", too_large, SaveLimits::kMaxTextBytes);
  return false;
}

}  // namespace kx
