#include "game/core/censor.h"

#include <algorithm>
#include <cctype>

#include <re2/re2.h>

#include "engine/core/log.h"

namespace kx {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

// A word character of any script: letters, their marks, digits of any kind, the underscore.
constexpr std::string_view kWordChar = "[\\pL\\pM\\pN_]";
constexpr std::string_view kNonWordChar = "[^\\pL\\pM\\pN_]";

// RE2's \b knows only ASCII letters, so a word inside an accented name would count as
// whole. The outer boundaries become "the text's edge or a non-word character of any
// script"; for a list of words that begin and end with word characters this is the same
// whole-word test. An empty list ("\b(?:)\b") matches wherever a word character is.
std::string UnicodeBoundaries(const std::string& pattern) {
  constexpr std::string_view open = "\\b(?:", close = ")\\b";
  if (pattern == std::string(open) + std::string(close)) return std::string(kWordChar);
  std::string body = pattern.substr(open.size(), pattern.size() - open.size() - close.size());
  return "(?:^|" + std::string(kNonWordChar) + ")(?:" + body + ")(?:" + std::string(kNonWordChar) + "|$)";
}

std::unique_ptr<re2::RE2> Compile(const std::string& pattern) {
  re2::RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(false);  // the texts are lower-cased too; this covers non-ASCII letters
  return std::make_unique<re2::RE2>(UnicodeBoundaries(Lower(pattern)), options);
}

}  // namespace

Censor::Censor() = default;
Censor::~Censor() = default;

void Censor::Init() {
  if (!forbiddenWords) {
    LogError("KX: Censor has no forbidden-word list");
    InitFromText("");
    return;
  }
  InitFromText(forbiddenWords->text);
}

void Censor::InitFromText(std::string_view text) {
  // Split at every separator, dropping empty entries.
  words.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t cut = text.size(), len = 0;
    for (const std::string& sep : seperators) {
      if (sep.empty()) continue;
      size_t at = text.find(sep, start);
      if (at != std::string_view::npos && at < cut) cut = at, len = sep.size();
    }
    std::string word(text.substr(start, cut - start));
    // Line ends and tabs never belong to a word (CR-LF lists); an entry left blank would
    // match at every word boundary and refuse every name, so it is dropped.
    std::erase_if(word, [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
    if (!word.empty() && !Blank(word)) words.push_back(std::move(word));
    if (len == 0) break;
    start = cut + len;
  }

  std::string pattern = "\\b(?:";
  for (size_t i = 0; i < words.size(); ++i) pattern += (i ? "|" : "") + words[i];
  pattern += ")\\b";
  forbiddenWordsString = pattern;
  pattern_.reset();
  compiled_ = std::make_unique<std::once_flag>();
}

const re2::RE2* Censor::Pattern() const {
  if (forbiddenWordsString.size() <= 5) return nullptr;  // not built yet ("\b(?:" only)
  std::call_once(*compiled_, [this] {
    pattern_ = Compile(forbiddenWordsString);
    if (!pattern_->ok()) {
      LogError("KX: Forbidden-word list is not a valid pattern (" + pattern_->error() + "); matching the words as plain text");
      std::string quoted = "\\b(?:";
      for (size_t i = 0; i < words.size(); ++i) quoted += (i ? "|" : "") + re2::RE2::QuoteMeta(words[i]);
      quoted += ")\\b";
      pattern_ = Compile(quoted);
    }
  });
  return pattern_.get();
}

bool Censor::Search(std::string_view input) const {
  const re2::RE2* pattern = Pattern();
  if (!pattern || !pattern->ok()) return false;
  return re2::RE2::PartialMatch(Lower(input), *pattern);
}

bool Censor::Test(std::string_view input) const {
  if (Search(input)) return true;
  return TestWithRemoveEnd(input);
}

bool Censor::TestWithRemoveEnd(std::string_view input) const {
  if (!input.empty() && input.back() == 's') input.remove_suffix(1);
  return Search(input);
}

}  // namespace kx
