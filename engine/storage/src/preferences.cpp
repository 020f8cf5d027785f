/*
 * Holds the preferences as one JSON object in memory; typed getters look a key up through Find and
 * check its type, and setters change memory only. values_ must stay an object, since access by key
 * throws on other JSON types: the constructor accepts nothing else and DeleteAll puts back an
 * empty object. Save writes the whole object, and the constructor calls it itself after moving a
 * bad file aside.
 */
#include "engine/storage/preferences.h"

#include <cmath>
#include <system_error>

#include "engine/core/json_limits.h"
#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"

namespace kx {
namespace {
constexpr std::size_t kMaxPreferencesBytes = 16u << 20;
// The store holds one object of plain values; anything nested deeper is not ours.
constexpr std::size_t kMaxPreferencesDepth = 8;
}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
  std::string text, error;
  switch (ReadWholeFile(file_, kMaxPreferencesBytes, &text, &error)) {
    // A first start leaves values_ empty and creates no file until Save.
    case ReadStatus::Missing: return;
    case ReadStatus::Ok: {
      auto parsed = ParseJsonBounded(text, kMaxPreferencesDepth, &error);
      if (parsed && parsed->is_object()) {
        values_ = std::move(*parsed);
        return;
      }
      // Covers valid JSON of another shape, such as [1, 2], for which the parser has no error to
      // give.
      if (parsed) error = "not a JSON object";
      break;
    }
    case ReadStatus::Error: break;
  }
  // Keep the bad file for inspection (every one of them), then start over with an empty store.
  std::string aside_error;
  // Must come before Save, which renames a new file over file_ and would destroy the bad content.
  const auto kept = MoveAside(file_, ".corrupt", &aside_error);
  LogError("KX: preferences file " + file_.string() + " is unreadable (" + error + "); " +
           (kept ? "kept as " + kept->string() : aside_error) + ", starting with empty preferences");
  std::string write_error;
  if (!Save(&write_error)) LogError("KX: cannot rewrite preferences: " + write_error);
}

const nlohmann::json* Preferences::Find(std::string_view key) const {
  // The pointer leads into values_, so it must not be kept across a change to the store; the
  // getters copy the value out at once.
  auto it = values_.find(std::string(key));
  return it == values_.end() ? nullptr : &*it;
}

int Preferences::GetInt(std::string_view key, int fallback) const {
  const nlohmann::json* v = Find(key);
  if (!v || !v->is_number_integer()) return fallback;
  const auto n = v->get<std::int64_t>();
  // 3000000000 is a valid JSON integer but exceeds 2147483647, so it gives the fallback instead of
  // a truncated number.
  if (n < INT32_MIN || n > INT32_MAX) return fallback;
  return static_cast<int>(n);
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
  const nlohmann::json* v = Find(key);
  // Integers are not converted: a file holding 1 gives the fallback, while SetFloat's 1.0 is
  // written with its fraction and reads back.
  if (!v || !v->is_number_float()) return fallback;
  return v->get<float>();
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
  const nlohmann::json* v = Find(key);
  if (!v || !v->is_string()) return std::string(fallback);
  return v->get<std::string>();
}

void Preferences::SetInt(std::string_view key, int value) { values_[std::string(key)] = value; }

void Preferences::SetFloat(std::string_view key, float value) {
  // JSON has no NaN or infinity; the library would write null, which no typed getter accepts. A
  // value already stored under the key stays.
  if (!std::isfinite(value)) {
    LogWarning("KX: preference " + std::string(key) + " not set: the value is not a finite number");
    return;
  }
  // Stored as a JSON float so it reads back as a float, not an int.
  values_[std::string(key)] = nlohmann::json(static_cast<double>(value));
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
}

bool Preferences::HasKey(std::string_view key) const { return Find(key) != nullptr; }

// Erasing an absent key does nothing.
void Preferences::DeleteKey(std::string_view key) { values_.erase(std::string(key)); }

void Preferences::DeleteAll() { values_ = nlohmann::json::object(); }

bool Preferences::Save(std::string* error) {
  const std::string text = values_.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Mode 0600 keeps the file private to its owner whatever the umask.
  return WriteFileAtomically(file_, text, error, 0600);
}

}  // namespace kx
