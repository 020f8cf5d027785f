#pragma once
// The name filter: a whole-word, case-insensitive test of a typed name against the authored
// forbidden-word list, with one retry without a trailing lower-case "s" (plurals).
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_database.h"

namespace re2 {
class RE2;
}

namespace kx {

/// Asset name of the authored forbidden-word list (a text asset, one word per line).
inline constexpr std::string_view kForbiddenWordsAssetName = "Forbidden Words";

class Censor {
 public:
  Censor();
  ~Censor();
  Censor(const Censor&) = delete;
  Censor& operator=(const Censor&) = delete;

  AssetRef<TextAsset> forbiddenWords;  ///< the list, one word per line
  /// The matching pattern: starts as "\b(?:" and is completed by Init.
  std::string forbiddenWordsString = "\\b(?:";
  std::vector<std::string> seperators{"\n"};  ///< line separators of the list
  std::vector<std::string> words;             ///< the words after splitting

  /// Builds the pattern from the list: "\b(?:" word1 "|" word2 ... ")\b". Words are not
  /// escaped (a word may hold pattern syntax); tabs and line ends are removed, and entries left
  /// empty or blank are dropped. A list that does not form a valid pattern is matched word by
  /// word as plain text instead (logged). The pattern is compiled on the first test (a start-up
  /// need not wait for it).
  void Init();
  /// Builds the pattern from `text` as if it were the list's content.
  void InitFromText(std::string_view text);
  /// True when `input` contains a forbidden word as a whole word (case-insensitive), or does so
  /// once a trailing lower-case "s" is removed.
  bool Test(std::string_view input) const;
  /// The retry of Test: drops one trailing lower-case "s" and searches again.
  bool TestWithRemoveEnd(std::string_view input) const;

 private:
  bool Search(std::string_view input) const;
  const re2::RE2* Pattern() const;
  mutable std::unique_ptr<re2::RE2> pattern_;
  mutable std::unique_ptr<std::once_flag> compiled_ = std::make_unique<std::once_flag>();
};

}  // namespace kx
