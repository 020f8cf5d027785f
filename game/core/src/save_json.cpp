#include "game/core/save_json.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/core/enums.h"
#include "game/core/save_device_file.h"
#include "game/core/src/save_fields.h"

namespace kx {
namespace {

using save_fields::Record;
using save_fields::Visit;
using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

constexpr std::size_t kMaxJsonDepth = 16;

struct JsonError {
  std::string what;
};

[[noreturn]] void Fail(const std::string& path, std::string_view why) {
  throw JsonError{fmt::format("{}: {}", path, why)};
}

// ---- writing ----

OrderedJson ToJson(const std::string& s) { return s; }
OrderedJson ToJson(int32_t v) { return v; }
OrderedJson ToJson(bool v) { return v; }
template <class E>
  requires std::is_enum_v<E>
OrderedJson ToJson(E v) {
  return EnumNumber(v);
}
OrderedJson ToJson(const StringArray& a) {
  OrderedJson out = OrderedJson::array();
  if (a)
    for (const auto& s : *a) out.push_back(s);
  return out;
}
template <Record R>
OrderedJson ToJson(const R& r);
template <class T>
OrderedJson ToJson(const std::vector<T>& list) {
  OrderedJson out = OrderedJson::array();
  for (const auto& item : list) out.push_back(ToJson(item));
  return out;
}
template <Record R>
OrderedJson ToJson(const R& r) {
  OrderedJson out = OrderedJson::object();
  Visit(r, [&](const char* key, const auto& field) { out.emplace(key, ToJson(field)); });
  return out;
}

std::string Dump(const OrderedJson& j) {
  // Text set by code may hold bad UTF-8; it is replaced rather than thrown over.
  return j.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// ---- reading ----

void ReadString(const Json& j, std::string& out, const std::string& path) {
  if (!j.is_string()) Fail(path, "expected a string");
  const auto& s = j.get_ref<const std::string&>();
  if (s.size() > SaveLimits::kMaxStringBytes) Fail(path, "string too long");
  out = s;
}

void Read(const Json& j, std::string& out, const std::string& path) { ReadString(j, out, path); }

void Read(const Json& j, int32_t& out, const std::string& path) {
  if (!j.is_number_integer()) Fail(path, "expected an integer");
  if (j.is_number_unsigned() ? j.get<uint64_t>() > INT32_MAX
                             : (j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX))
    Fail(path, "integer outside the 32-bit range");
  out = static_cast<int32_t>(j.get<int64_t>());
}

void Read(const Json& j, bool& out, const std::string& path) {
  if (!j.is_boolean()) Fail(path, "expected true or false");
  out = j.get<bool>();
}

template <class E>
  requires std::is_enum_v<E>
void Read(const Json& j, E& out, const std::string& path) {
  int32_t n = 0;
  Read(j, n, path);
  auto value = EnumFromNumber<E>(n);
  if (!value) Fail(path, fmt::format("{} is not a value of the enumeration", n));
  out = *value;
}

void Read(const Json& j, StringArray& out, const std::string& path) {
  if (!j.is_array()) Fail(path, "expected an array");
  if (j.size() > SaveLimits::kMaxArrayEntries) Fail(path, "array too long");
  std::vector<std::string> items(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) ReadString(j[i], items[i], fmt::format("{}[{}]", path, i));
  out = std::move(items);
}

template <Record R>
void ReadRecord(const Json& j, R& out, const std::string& path);

template <class T>
void Read(const Json& j, std::vector<T>& out, const std::string& path) {
  if (!j.is_array()) Fail(path, "expected an array");
  if (j.size() > save_fields::MaxListEntries<T>()) Fail(path, "list too long");
  std::vector<T> items(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) ReadRecord(j[i], items[i], fmt::format("{}[{}]", path, i));
  out = std::move(items);
}

template <Record R>
void Read(const Json& j, R& out, const std::string& path) {
  out = R{};  // a nested record starts from its new value
  ReadRecord(j, out, path);
}

template <Record R>
void ReadRecord(const Json& j, R& out, const std::string& path) {
  if (!j.is_object()) Fail(path, "expected an object");
  Visit(out, [&](const char* key, auto& field) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    Read(*it, field, path.empty() ? std::string(key) : path + "." + key);
  });
}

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

template <Record R>
bool FromJson(std::string_view text, R* record, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (text.size() > SaveLimits::kMaxTextBytes) return fail("text too large");
  if (!NestingWithin(text, kMaxJsonDepth)) return fail("JSON nested too deeply");
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return fail("malformed JSON");
  if (!j.is_object()) return fail("JSON text is not an object");
  R copy = *record;
  try {
    ReadRecord(j, copy, "");
  } catch (const JsonError& e) {
    return fail(e.what);
  }
  *record = std::move(copy);
  return true;
}

}  // namespace

std::string GameSaveToJson(const GameSave& save) { return Dump(ToJson(save)); }

bool GameSaveFromJson(std::string_view text, GameSave* save, std::string* error) {
  GameSave read = *save;
  if (!FromJson(text, &read, error) || !FitsBothForms(read, error)) return false;
  *save = std::move(read);
  return true;
}

std::string LocalSaveDataToJson(const LocalSaveData& data) { return Dump(ToJson(data)); }

bool LocalSaveDataFromJson(std::string_view text, LocalSaveData* data, std::string* error) {
  return FromJson(text, data, error);
}

}  // namespace kx
