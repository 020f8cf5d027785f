#include "game/core/save_json.h"

#include <charconv>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/core/enums.h"
#include "game/core/save_device_file.h"
#include "game/core/src/save_fields.h"

namespace kx {
namespace {

using save_fields::Record;
using save_fields::Visit;
using Json = nlohmann::json;

constexpr std::size_t kMaxJsonDepth = 16;

// ---- writing: straight into the text, as nlohmann's compact dump writes it ----

class TextWriter {
 public:
  std::string out;

  void Write(const std::string& s) {
    if (!save_fields::IsValidUtf8(s)) {
      // Text set by code may hold bad UTF-8; it is replaced the way the JSON library does.
      out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
    }
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      out.append(s, plain, i - plain);
      plain = i + 1;
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        }
      }
    }
    out.append(s, plain, s.size() - plain);
    out += '"';
  }
  void Write(int32_t v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  }
  void Write(bool v) { out += v ? "true" : "false"; }
  template <class E>
    requires std::is_enum_v<E>
  void Write(E v) { Write(EnumNumber(v)); }
  void Write(const StringArray& a) {
    out += '[';
    if (a)
      for (std::size_t i = 0; i < a->size(); ++i) {
        if (i) out += ',';
        Write((*a)[i]);
      }
    out += ']';
  }
  template <class T>
  void Write(const std::vector<T>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out += ',';
      Write(list[i]);
    }
    out += ']';
  }
  template <Record R>
  void Write(const R& r) {
    out += '{';
    bool first = true;
    Visit(r, [&](const char* key, const auto& field) {
      if (!first) out += ',';
      first = false;
      out += '"';
      out += key;  // our own keys: nothing to escape
      out += "\":";
      Write(field);
    });
    out += '}';
  }
};

template <Record R>
std::string Dump(const R& r) {
  TextWriter w;
  w.out.reserve(8192);  // a full record's text: written without growing
  w.Write(r);
  return std::move(w.out);
}

// ---- reading: the parser's events go straight into the record ----

// What a value of each field type accepts. `Value` methods take one scalar event; `Open`
// starts an object or array held by the field. Each returns the reason when the event is of
// the wrong kind (null: accepted).
struct Target;
using Why = const char*;

struct Kind {
  Why (*onNull)(void*);
  Why (*onBool)(void*, bool);
  Why (*onInt)(void*, int64_t, std::string*);
  Why (*onUint)(void*, uint64_t, std::string*);
  Why (*onFloat)(void*);
  Why (*onString)(void*, std::string&);
  /// A container the field holds: 'o' record, 'a' array; null when the field is neither.
  char container;
  /// Record: the field of `key` (null: unknown); array: the next element (null: too many).
  Target (*child)(void*, std::string_view key, std::size_t index, Why* why);
  /// Called when the container starts (to clear it).
  void (*start)(void*);
};

struct Target {
  void* at = nullptr;
  const Kind* kind = nullptr;
};

constexpr char kNotString[] = "expected a string";
constexpr char kNotInteger[] = "expected an integer";
constexpr char kNotBool[] = "expected true or false";
constexpr char kNotArray[] = "expected an array";
constexpr char kNotObject[] = "expected an object";

template <const char* W>
struct Refuse {
  static Why Null(void*) { return W; }
  static Why Bool(void*, bool) { return W; }
  static Why Int(void*, int64_t, std::string*) { return W; }
  static Why Uint(void*, uint64_t, std::string*) { return W; }
  static Why Float(void*) { return W; }
  static Why String(void*, std::string&) { return W; }
};

template <class T>
struct KindOf;

template <>
struct KindOf<std::string> {
  static Why String(void* at, std::string& s) {
    if (s.size() > SaveLimits::kMaxStringBytes) return "string too long";
    static_cast<std::string*>(at)->swap(s);
    return nullptr;
  }
  static constexpr Kind kind = {Refuse<kNotString>::Null,
                                Refuse<kNotString>::Bool,
                                Refuse<kNotString>::Int,
                                Refuse<kNotString>::Uint,
                                Refuse<kNotString>::Float,
                                String,
                                0,
                                nullptr,
                                nullptr};
};

/// An integer event as a 32-bit value; the reason when it does not fit.
Why FitInt32(int64_t v, int32_t* out) {
  if (v < INT32_MIN || v > INT32_MAX) return "integer outside the 32-bit range";
  *out = static_cast<int32_t>(v);
  return nullptr;
}

template <>
struct KindOf<int32_t> {
  static Why Int(void* at, int64_t v, std::string*) { return FitInt32(v, static_cast<int32_t*>(at)); }
  static Why Uint(void* at, uint64_t v, std::string*) {
    if (v > INT32_MAX) return "integer outside the 32-bit range";
    *static_cast<int32_t*>(at) = static_cast<int32_t>(v);
    return nullptr;
  }
  static constexpr Kind kind = {Refuse<kNotInteger>::Null,
                                Refuse<kNotInteger>::Bool,
                                Int,
                                Uint,
                                Refuse<kNotInteger>::Float,
                                Refuse<kNotInteger>::String,
                                0,
                                nullptr,
                                nullptr};
};

template <>
struct KindOf<bool> {
  static Why Bool(void* at, bool v) {
    *static_cast<bool*>(at) = v;
    return nullptr;
  }
  static constexpr Kind kind = {Refuse<kNotBool>::Null,
                                Bool,
                                Refuse<kNotBool>::Int,
                                Refuse<kNotBool>::Uint,
                                Refuse<kNotBool>::Float,
                                Refuse<kNotBool>::String,
                                0,
                                nullptr,
                                nullptr};
};

template <class E>
  requires std::is_enum_v<E>
struct KindOf<E> {
  static Why Set(void* at, int32_t n, std::string* detail) {
    auto value = EnumFromNumber<E>(n);
    if (!value) {
      *detail = fmt::format("{} is not a value of the enumeration", n);
      return "";
    }
    *static_cast<E*>(at) = *value;
    return nullptr;
  }
  static Why Int(void* at, int64_t v, std::string* detail) {
    int32_t n = 0;
    if (Why why = FitInt32(v, &n)) return why;
    return Set(at, n, detail);
  }
  static Why Uint(void* at, uint64_t v, std::string* detail) {
    if (v > INT32_MAX) return "integer outside the 32-bit range";
    return Set(at, static_cast<int32_t>(v), detail);
  }
  static constexpr Kind kind = {Refuse<kNotInteger>::Null,
                                Refuse<kNotInteger>::Bool,
                                Int,
                                Uint,
                                Refuse<kNotInteger>::Float,
                                Refuse<kNotInteger>::String,
                                0,
                                nullptr,
                                nullptr};
};

template <>
struct KindOf<StringArray> {
  static void Start(void* at) { static_cast<StringArray*>(at)->emplace(); }
  static Target Child(void* at, std::string_view, std::size_t index, Why* why) {
    auto& items = **static_cast<StringArray*>(at);
    if (index >= SaveLimits::kMaxArrayEntries) {
      *why = "array too long";
      return {};
    }
    return {&items.emplace_back(), &KindOf<std::string>::kind};
  }
  static constexpr Kind kind = {Refuse<kNotArray>::Null,
                                Refuse<kNotArray>::Bool,
                                Refuse<kNotArray>::Int,
                                Refuse<kNotArray>::Uint,
                                Refuse<kNotArray>::Float,
                                Refuse<kNotArray>::String,
                                'a',
                                Child,
                                Start};
};

/// One field of a record type: its key, where it lies in the record, its kind.
struct FieldEntry {
  const char* key;
  std::size_t offset;
  const Kind* kind;
};

template <Record R>
struct KindOf<R> {
  static const std::vector<FieldEntry>& Fields() {
    static const std::vector<FieldEntry> fields = [] {
      std::vector<FieldEntry> out;
      R sample{};
      const char* base = reinterpret_cast<const char*>(&sample);
      Visit(sample, [&](const char* key, auto& field) {
        out.push_back({key, static_cast<std::size_t>(reinterpret_cast<const char*>(&field) - base),
                       &KindOf<std::remove_cvref_t<decltype(field)>>::kind});
      });
      return out;
    }();
    return fields;
  }
  static void Start(void* at) { *static_cast<R*>(at) = R{}; }  // a nested record starts from its new value
  static Target Child(void* at, std::string_view key, std::size_t index, Why*) {
    const auto& fields = Fields();
    // Keys mostly come in declaration order: the field after the last one first.
    for (std::size_t n = 0; n < fields.size(); ++n) {
      const FieldEntry& f = fields[(index + n) % fields.size()];
      if (key == f.key) return {static_cast<char*>(at) + f.offset, f.kind};
    }
    return {};
  }
  static constexpr Kind kind = {Refuse<kNotObject>::Null,
                                Refuse<kNotObject>::Bool,
                                Refuse<kNotObject>::Int,
                                Refuse<kNotObject>::Uint,
                                Refuse<kNotObject>::Float,
                                Refuse<kNotObject>::String,
                                'o',
                                Child,
                                Start};
};

template <class T>
struct KindOf<std::vector<T>> {
  static void Start(void* at) { static_cast<std::vector<T>*>(at)->clear(); }
  static Target Child(void* at, std::string_view, std::size_t index, Why* why) {
    auto& items = *static_cast<std::vector<T>*>(at);
    if (index >= save_fields::MaxListEntries<T>()) {
      *why = "list too long";
      return {};
    }
    return {&items.emplace_back(), &KindOf<T>::kind};
  }
  static constexpr Kind kind = {Refuse<kNotArray>::Null,
                                Refuse<kNotArray>::Bool,
                                Refuse<kNotArray>::Int,
                                Refuse<kNotArray>::Uint,
                                Refuse<kNotArray>::Float,
                                Refuse<kNotArray>::String,
                                'a',
                                Child,
                                Start};
};

/// The parser's event handler: a stack of the containers being filled. The first mapping
/// error is kept and the rest of the text only checked, so malformed text is reported as such
/// whatever it holds before the fault.
class RecordReader final : public nlohmann::json_sax<Json> {
 public:
  explicit RecordReader(Target root) : root_(root) { stack_.reserve(kMaxJsonDepth + 2); }

  bool malformed = false;
  bool notObject = false;
  std::string error;  ///< the first mapping error, with its path

  bool null() override {
    return Scalar([](const Target& t) { return t.kind->onNull(t.at); }, true);
  }
  bool boolean(bool v) override {
    return Scalar([&](const Target& t) { return t.kind->onBool(t.at, v); });
  }
  bool number_integer(number_integer_t v) override {
    return Scalar([&](const Target& t) { return t.kind->onInt(t.at, v, &detail_); });
  }
  bool number_unsigned(number_unsigned_t v) override {
    return Scalar([&](const Target& t) { return t.kind->onUint(t.at, v, &detail_); });
  }
  bool number_float(number_float_t, const string_t&) override {
    return Scalar([](const Target& t) { return t.kind->onFloat(t.at); });
  }
  bool string(string_t& v) override {
    return Scalar([&](const Target& t) { return t.kind->onString(t.at, v); });
  }
  bool binary(binary_t&) override {
    return Scalar([](const Target&) -> Why { return kNotString; });
  }

  bool start_object(std::size_t) override { return Open('o'); }
  bool start_array(std::size_t) override { return Open('a'); }
  bool key(string_t& k) override {
    Frame& f = stack_.back();
    f.key = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    malformed = true;
    return false;
  }

 private:
  struct Frame {
    Target container;      ///< null kind: skipped (unknown key, or after an error)
    std::string key;       ///< record: the key of the value that comes next
    std::size_t next = 0;  ///< array: index of the next element; record: fields seen
    std::string label;     ///< this container's own part of the path
  };

  /// Where the next value goes; `skip` when nowhere (an unknown key or a failed reader).
  Target Next(Why* why, bool* skip) {
    *skip = false;
    if (stack_.empty()) return {};
    Frame& f = stack_.back();
    if (!f.container.kind || !error.empty()) {
      *skip = true;
      return {};
    }
    Target t = f.container.kind->child(f.container.at, f.key, f.next, why);
    if (!t.kind && !*why) *skip = true;  // a key no field has: its value is skipped
    return t;
  }

  std::string PathOf(const Frame& f, bool element) const {
    std::string path;
    for (std::size_t i = 1; i < stack_.size(); ++i) path += stack_[i].label;
    if (element) path += fmt::format("[{}]", f.next);
    else path += path.empty() ? f.key : "." + f.key;
    return path;
  }

  void Failed(Why why, bool atContainer) {
    if (!error.empty()) return;
    const Frame& f = stack_.back();
    std::string path;
    if (atContainer) {  // the container itself is at fault (too many entries)
      for (std::size_t i = 1; i < stack_.size(); ++i) path += stack_[i].label;
    } else {
      path = PathOf(f, f.container.kind->container == 'a');
    }
    error = fmt::format("{}: {}", path, *why ? why : detail_.c_str());
  }

  template <class F>
  bool Scalar(F apply, bool isNull = false) {
    if (stack_.empty()) {
      notObject = true;
      return false;
    }
    Why why = nullptr;
    bool skip = false;
    Target t = Next(&why, &skip);
    Frame& f = stack_.back();
    if (why) {
      Failed(why, true);
    } else if (!skip) {
      // A null field keeps its value; a null element is of the wrong kind.
      bool record = f.container.kind->container == 'o';
      if (!(isNull && record))
        if (Why w = apply(t)) Failed(w, false);
    }
    ++f.next;
    return true;
  }

  bool Open(char container) {
    if (stack_.empty()) {
      if (container != 'o') {
        notObject = true;
        return false;
      }
      stack_.push_back({root_, {}, 0, {}});
      return true;
    }
    Why why = nullptr;
    bool skip = false;
    Target t = Next(&why, &skip);
    Frame& f = stack_.back();
    Frame child;
    if (why) {
      Failed(why, true);
    } else if (!skip) {
      if (t.kind->container != container) {
        Failed(t.kind->container == 'o'               ? kNotObject
               : t.kind->container == 'a'             ? kNotArray
               : t.kind == &KindOf<std::string>::kind ? kNotString
               : t.kind == &KindOf<bool>::kind        ? kNotBool
                                                      : kNotInteger,
               false);
      } else {
        t.kind->start(t.at);
        child.container = t;
      }
    }
    bool element = f.container.kind && f.container.kind->container == 'a';
    if (child.container.kind)
      child.label = element ? fmt::format("[{}]", f.next) : (stack_.size() == 1 ? f.key : "." + f.key);
    ++f.next;
    stack_.push_back(std::move(child));
    return true;
  }

  bool Close() {
    stack_.pop_back();
    return true;
  }

  Target root_;
  std::vector<Frame> stack_;
  std::string detail_;  ///< the reason when it needs the value (an enumeration number)
};

// Nesting is checked before parsing so hostile text cannot exhaust the stack anywhere.
bool NestingWithin(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false, escaped = false;
  for (char ch : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (ch == '\\') escaped = true;
      else if (ch == '"') in_string = false;
      continue;
    }
    if (ch == '"') in_string = true;
    else if (ch == '[' || ch == '{') {
      if (++depth > limit) return false;
    } else if ((ch == ']' || ch == '}') && depth > 0) --depth;
  }
  return true;
}

/// Reads `text` onto `*record` (left half-read on failure: callers read onto a copy).
template <Record R>
bool FromJson(std::string_view text, R* record, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (text.size() > SaveLimits::kMaxTextBytes) return fail("text too large");
  if (!NestingWithin(text, kMaxJsonDepth)) return fail("JSON nested too deeply");
  RecordReader reader({record, &KindOf<R>::kind});
  Json::sax_parse(text, &reader, nlohmann::detail::input_format_t::json, /*strict=*/true);
  if (reader.notObject && !reader.malformed) {
    // Text that is not an object is still reported malformed when it is not JSON at all.
    if (!Json::accept(text)) return fail("malformed JSON");
    return fail("JSON text is not an object");
  }
  if (reader.malformed) return fail("malformed JSON");
  if (!reader.error.empty()) return fail(reader.error);
  return true;
}

}  // namespace

std::string GameSaveToJson(const GameSave& save) { return Dump(save); }

bool GameSaveFromJson(std::string_view text, GameSave* save, std::string* error) {
  GameSave read = *save;
  if (!FromJson(text, &read, error) || !FitsBothForms(read, error)) return false;
  *save = std::move(read);
  return true;
}

std::string LocalSaveDataToJson(const LocalSaveData& data) { return Dump(data); }

bool LocalSaveDataFromJson(std::string_view text, LocalSaveData* data, std::string* error) {
  LocalSaveData read = *data;
  if (!FromJson(text, &read, error)) return false;
  *data = std::move(read);
  return true;
}

}  // namespace kx
