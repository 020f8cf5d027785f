/*
 * Converts records to XML text and back. One Fields overload per record lists its element names
 * and members, and both Writer and Reader walk that list, so the two directions stay in step.
 * Write and Read recurse through records and lists down to scalars, which ToText and FromText
 * convert, throwing XmlError with the field's name on a bad value. Deserialize checks size,
 * encoding and references before parsing, and nesting and value sizes after it, before any record
 * is filled.
 */
#include "game/realtime/record_xml.h"

#include <pugixml.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdio>
#include <limits>
#include <sstream>
#include <type_traits>

namespace kx::realtime::Data {
namespace {

// ---- record shapes: the element name of each type and its fields in declaration order ----

template <class T>
struct Tag {};
// These names appear in the documents, as root elements and as the elements of list items, so
// changing one stops older documents from being read. The empty Tag lets a name be chosen by type
// without an object.
constexpr const char* NameOf(Tag<InitializationData>) { return "InitializationData"; }
constexpr const char* NameOf(Tag<UserData>) { return "UserData"; }
constexpr const char* NameOf(Tag<Player>) { return "Player"; }
constexpr const char* NameOf(Tag<ClanMember>) { return "ClanMember"; }
constexpr const char* NameOf(Tag<Clan>) { return "Clan"; }
constexpr const char* NameOf(Tag<ClansList>) { return "ClansList"; }
constexpr const char* NameOf(Tag<JoinRequest>) { return "JoinRequest"; }
constexpr const char* NameOf(Tag<CharMessage>) { return "CharMessage"; }
constexpr const char* NameOf(Tag<ServerPlayer>) { return "ServerPlayer"; }
constexpr const char* NameOf(Tag<OpponentData>) { return "OpponentData"; }
constexpr const char* NameOf(Tag<PlayerData>) { return "PlayerData"; }

// A type counts as a record exactly when it has a NameOf overload; without one, Write and Read
// would treat it as a scalar.
template <class T>
concept Record = requires {
  NameOf(Tag<T>{});
};
// Only std::vector is treated as a list, and Write and Read need its items to have a NameOf
// overload.
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

// The visitor is called with each element name and a reference to the member. Elements are written
// in this order, but reading looks them up by name, so order matters only for output.
template <class V>
void Fields(V& v, InitializationData& r) {
  v("accountID", r.accountID);
  v("password", r.password);
}
template <class V>
void Fields(V& v, Player& r) {
  v("id", r.id);
  v("level", r.level);
  v("name", r.name);
  v("databaseID", r.databaseID);
  v("boost", r.boost);
  v("speed", r.speed);
  v("trainingTime", r.trainingTime);
  v("isTraining", r.isTraining);
  v("trainTime", r.trainTime);
  v("skinColor", r.skinColor);
}
template <class V>
void Fields(V& v, UserData& r) {
  v("id", r.id);
  v("name", r.name);
  v("diamonds", r.diamonds);
  v("trophies", r.trophies);
  v("nowTime", r.nowTime);
  v("shield", r.shield);
  v("xp", r.xp);
  v("level", r.level);
  v("clanTimer", r.clanTimer);
  v("clanID", r.clanID);
  v("clanRank", r.clanRank);
  v("email", r.email);
  // A list field nests one level deeper: a "players" element holds one "Player" element for each
  // entry.
  v("players", r.players);
}
template <class V>
void Fields(V& v, ClanMember& r) {
  v("id", r.id);
  v("name", r.name);
  v("level", r.level);
  v("xp", r.xp);
  v("rank", r.rank);
  v("trophies", r.trophies);
  v("townHallLevel", r.townHallLevel);
  v("online", r.online);
  v("clanID", r.clanID);
  v("clanRank", r.clanRank);
  v("warID", r.warID);
  v("warPos", r.warPos);
}
template <class V>
void Fields(V& v, Clan& r) {
  v("id", r.id);
  v("name", r.name);
  v("joinType", r.joinType);
  v("level", r.level);
  v("xp", r.xp);
  v("rank", r.rank);
  v("trophies", r.trophies);
  v("minTrophies", r.minTrophies);
  v("pattern", r.pattern);
  v("background", r.background);
  v("patternColor", r.patternColor);
  v("backgroundColor", r.backgroundColor);
  v("members", r.members);
}
template <class V>
void Fields(V& v, ClansList& r) {
  v("page", r.page);
  v("pagesCount", r.pagesCount);
  v("clans", r.clans);
}
template <class V>
void Fields(V& v, JoinRequest& r) {
  v("id", r.id);
  v("accountID", r.accountID);
  v("name", r.name);
  v("level", r.level);
  v("trophies", r.trophies);
  v("time", r.time);
}
template <class V>
void Fields(V& v, CharMessage& r) {
  v("id", r.id);
  v("accountID", r.accountID);
  v("name", r.name);
  v("type", r.type);
  v("globalID", r.globalID);
  v("clanID", r.clanID);
  v("message", r.message);
  v("color", r.color);
  v("time", r.time);
}
template <class V>
void Fields(V& v, ServerPlayer& r) {
  v("level", r.level);
  v("speed", r.speed);
  v("trainCost", r.trainCost);
  v("trainTime", r.trainTime);
  v("gainedXp", r.gainedXp);
}
template <class V>
void Fields(V& v, OpponentData& r) {
  v("id", r.id);
  v("buildings", r.buildings);
}
template <class V>
void Fields(V& v, PlayerData& r) {
  v("p", r.p);
  v("lvl", r.lvl);
  v("n", r.n);
  v("c", r.c);
  v("tts", r.tts);
}

// ---- scalar values as text ----

std::string Fail(const char* field, const char* what) { return std::string("field ") + field + ": " + what; }

std::string ToText(const std::string& v, const char*) { return v; }
// Chosen over the integral template below because a plain function wins an equal match, so a bool
// is written as a word and not as 1 or 0.
std::string ToText(bool v, const char*) { return v ? "true" : "false"; }
// Small integer types are written as numbers too: a byte of 65 gives "65", not "A".
template <std::integral T>
std::string ToText(T v, const char*) {
  return std::to_string(v);
}
std::string ToText(float v, const char*) {
  // Handled before to_chars, which would spell these values "nan" and "inf" instead of the forms
  // FromText looks for.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that reads back to the same float, so
  // 0.1f becomes "0.1".
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}
std::string ToText(DateTime v, const char*) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", v.Year(), v.Month(), v.Day(), v.Hour(),
                v.Minute(), v.Second());
  std::string text = buffer;
  // Padding to seven digits keeps leading zeros: 1200 ticks gives ".0001200", trimmed to ".00012".
  // The trimming loop ends because a fraction other than zero has a nonzero digit. Whole seconds
  // get no fraction, and no zone suffix is written.
  if (const auto fraction = v.ticks() % DateTime::kTicksPerSecond; fraction != 0) {
    std::snprintf(buffer, sizeof buffer, ".%07lld", static_cast<long long>(fraction));
    text += buffer;
    while (text.back() == '0') text.pop_back();
  }
  return text;
}
template <class E>
  requires std::is_enum_v<E> std::string ToText(E v, const char* field) {
    const auto name = EnumName(v);
    // A value outside the named ones stops the write, since FromText reads enumerations by name
    // alone.
    if (name.empty()) throw XmlError(Fail(field, "the value has no name"));
    return std::string(name);
  }

// Strips the four XML white space characters from both ends; blank text gives an empty view, which
// the number readers reject.
std::string_view TrimXmlSpace(std::string_view t) {
  const auto first = t.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return t.substr(first, t.find_last_not_of(" \t\r\n") - first + 1);
}

// Strings are not trimmed, unlike the other types, so spaces around a name or message survive.
void FromText(std::string_view t, std::string& v, const char*) { v = std::string(t); }
void FromText(std::string_view t, bool& v, const char* field) {
  t = TrimXmlSpace(t);
  if (t == "true" || t == "1") v = true;
  else if (t == "false" || t == "0") v = false;
  else throw XmlError(Fail(field, "not a boolean"));
}
template <std::integral T>
void FromText(std::string_view t, T& v, const char* field) {
  t = TrimXmlSpace(t);
  // from_chars refuses a leading plus, so one is dropped: "+5" reads as 5, while "+-5" keeps its
  // plus and fails.
  if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
  // Read into a local first, so the caller's value is untouched when the text is rejected.
  T read{};
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), read);
  // The whole text must be used and fit the type: "12a" leaves a character over, and "300" is out
  // of range for a one byte integer.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size())
    throw XmlError(Fail(field, "not a whole number in range"));
  v = read;
}
void FromText(std::string_view t, float& v, const char* field) {
  t = TrimXmlSpace(t);
  if (t == "INF") return void(v = std::numeric_limits<float>::infinity());
  if (t == "-INF") return void(v = -std::numeric_limits<float>::infinity());
  if (t == "NaN") return void(v = std::numeric_limits<float>::quiet_NaN());
  if (t.size() > 1 && t[0] == '+' && t[1] != '-') t.remove_prefix(1);
  float read = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), read, std::chars_format::general);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) throw XmlError(Fail(field, "not a number"));
  v = read;
}

// Reads `count` digits at `at`, advancing it; -1 when they are not all digits.
int Digits(std::string_view t, std::size_t& at, std::size_t count) {
  // On failure the position stays where it was; it moves only after a full run of digits. Callers
  // ask for at most four digits, so the value can't overflow.
  if (at + count > t.size()) return -1;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = t[at + i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}
// Consumes one required character, or leaves the position alone and returns false.
bool Expect(std::string_view t, std::size_t& at, char c) {
  if (at >= t.size() || t[at] != c) return false;
  ++at;
  return true;
}

// yyyy-MM-ddTHH:mm:ss, an optional fraction of up to seven digits, an optional "Z" or
// +hh:mm / -hh:mm offset (read back to UTC).
void FromText(std::string_view t, DateTime& v, const char* field) {
  t = TrimXmlSpace(t);
  std::size_t at = 0;
  // Each step advances the shared position, so these statements must stay in the order of the
  // text. Failures are collected and tested together below instead of after each step.
  const int year = Digits(t, at, 4);
  const bool dashes = Expect(t, at, '-');
  const int month = Digits(t, at, 2);
  const bool dash2 = Expect(t, at, '-');
  const int day = Digits(t, at, 2);
  const bool tee = Expect(t, at, 'T');
  const int hour = Digits(t, at, 2);
  const bool colon = Expect(t, at, ':');
  const int minute = Digits(t, at, 2);
  const bool colon2 = Expect(t, at, ':');
  const int second = Digits(t, at, 2);
  const auto fail = [&] { return XmlError(Fail(field, "not an XML date-time")); };
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || !dashes || !dash2 || !tee || !colon || !colon2)
    throw fail();
  // The digits may still form no real date or time; an empty result from FromParts rejects the
  // text.
  auto parsed = DateTime::FromParts(year, month, day, hour, minute, second);
  if (!parsed) throw fail();
  DateTime::Ticks fraction = 0;
  if (Expect(t, at, '.')) {
    DateTime::Ticks scale = DateTime::kTicksPerSecond;
    std::size_t digits = 0;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
      // With 10,000,000 ticks a second, ".25" adds 2 * 1,000,000 and 5 * 100,000, or 2,500,000
      // ticks. Digits after the seventh are passed over without rounding.
      if (digits++ < 7) fraction += (t[at] - '0') * (scale /= 10);
      ++at;
    }
    // A point must be followed by at least one digit.
    if (digits == 0) throw fail();
  }
  DateTime result = parsed->AddTicks(fraction);
  if (at < t.size()) {
    if (t[at] == 'Z') {
      ++at;
    } else if (t[at] == '+' || t[at] == '-') {
      const int sign = t[at++] == '+' ? 1 : -1;
      const int oh = Digits(t, at, 2);
      const bool c = Expect(t, at, ':');
      const int om = Digits(t, at, 2);
      if (oh < 0 || om < 0 || !c || oh > 14 || om > 59) throw fail();
      // The offset is taken away to reach UTC: 12:00 with "+02:00" subtracts 7200 seconds and
      // gives 10:00. A text without any suffix keeps its time unchanged.
      result = result.AddSeconds(-sign * (oh * 3600.0 + om * 60.0));
    }
  }
  // Anything left after the suffix, such as a second "Z", makes the text invalid.
  if (at != t.size()) throw fail();
  v = result;
}
template <class E>
  requires std::is_enum_v<E>
void FromText(std::string_view t, E& v, const char* field) {
  const auto value = EnumFromName<E>(TrimXmlSpace(t));
  if (!value) throw XmlError(Fail(field, "not a name of its enumeration"));
  v = *value;
}

// ---- tree walk ----

template <class T>
void Write(pugi::xml_node node, T& value, const char* field);

// Adds one child element per field, including fields whose value turns out to be empty.
struct Writer {
  pugi::xml_node node;
  template <class T>
  void operator()(const char* name, T& value) {
    Write(node.append_child(name), value, name);
  }
};

template <class T>
void Write(pugi::xml_node node, T& value, const char* field) {
  if constexpr (Record<T>) {
    Writer writer{node};
    Fields(writer, value);
  } else if constexpr (IsList<T>::value) {
    using Item = typename T::value_type;
    // Each item's element is named after its type, while the list's field name travels on for
    // error messages.
    for (auto& item : value) Write(node.append_child(NameOf(Tag<Item>{})), item, field);
  } else {
    const std::string text = ToText(value, field);
    // An empty string leaves its element without text, which Read turns back into an empty string.
    if (!text.empty()) node.text().set(text.c_str());
  }
}

template <class T>
void Read(pugi::xml_node node, T& value, const char* field);

struct Reader {
  pugi::xml_node node;
  template <class T>
  void operator()(const char* name, T& value) {
    // A missing element leaves the member at the default it was created with, and elements that
    // Fields doesn't name are ignored.
    if (const auto child = node.child(name)) Read(child, value, name);
  }
};

template <class T>
void Read(pugi::xml_node node, T& value, const char* field) {
  if constexpr (Record<T>) {
    Reader reader{node};
    Fields(reader, value);
  } else if constexpr (IsList<T>::value) {
    using Item = typename T::value_type;
    // Cleared first, so items already in the list don't mix with those read. Children with another
    // element name are skipped.
    value.clear();
    for (const auto child : node.children(NameOf(Tag<Item>{}))) {
      Item item{};
      Read(child, item, field);
      value.push_back(std::move(item));
    }
  } else {
    // An element without text gives "", which is a valid string but makes a number, boolean, date
    // or enumeration throw.
    FromText(node.child_value(), value, field);
  }
}

template <class T>
const char* RootName() {
  if constexpr (IsList<T>::value) {
    // Static, so the text is built once per type and the returned pointer stays valid after the
    // call; a list of Player gives "ArrayOfPlayer".
    static const std::string name = std::string("ArrayOf") + NameOf(Tag<typename T::value_type>{});
    return name.c_str();
  } else {
    return NameOf(Tag<T>{});
  }
}

// ---- the checks made before and after parsing a document from outside ----

// True when `text` is well-formed UTF-8 without NUL bytes (a UTF-16 text fails here).
bool IsUtf8WithoutNul(std::string_view text) {
  // The first byte tells how many follow and supplies the top bits, and each following byte adds
  // six more. The bytes C3 A9 give 3, then 3 * 64 + 41 = 233, which is U+00E9.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) return false;
    std::size_t more = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, code = c & 0x07;
    } else {
      return false;
    }
    // The last byte of the character would lie at i + more, so a character cut off by the end of
    // the text is refused before it is read.
    if (i + more >= text.size()) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Refuses characters written with more bytes than needed, such as C0 80 for zero, along with
    // surrogates and codes past the end of Unicode.
    if (code < kMin[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// Only the five predefined references and character references are accepted; anything
// else would name an entity, which this reader never defines.
bool HasOnlyPredefinedReferences(std::string_view text) {
  static constexpr std::string_view kNamed[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
  // Works on the raw text before parsing, so a bare ampersand is refused wherever it stands, even
  // inside a CDATA section.
  for (auto at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    const auto rest = text.substr(at + 1);
    bool ok = false;
    for (const auto name : kNamed) ok = ok || rest.starts_with(name);
    if (!ok && rest.starts_with('#')) {
      std::size_t k = 1;
      const bool hex = rest.size() > 1 && rest[1] == 'x';
      if (hex) ++k;
      const std::size_t digits_start = k;
      // At most ten digits are scanned, or nine more after a leading hex digit's x has been
      // counted, and a semicolon must follow: "#233;" stops at index 4 and passes. The number's
      // value isn't judged here; CheckTree looks at the decoded text.
      while (k < rest.size() && k < 12 &&
             (std::isdigit(static_cast<unsigned char>(rest[k])) || (hex && std::isxdigit(static_cast<unsigned char>(rest[k])))))
        ++k;
      ok = k > digits_start && k < rest.size() && rest[k] == ';';
    }
    if (!ok) return false;
  }
  return true;
}

// Walks the tree without recursion, checking nesting and the size of every value.
void CheckTree(const pugi::xml_document& document) {
  // Counts levels below the top, text included: in a document with x inside b inside a, a is at 0,
  // b at 1 and the text at 2.
  std::size_t depth = 0;
  pugi::xml_node node = document.first_child();
  while (node) {
    // Depends on the parse_doctype flag set in Deserialize; without it pugixml leaves document
    // types out of the tree and this test would find nothing.
    if (node.type() == pugi::node_doctype) throw XmlError("document types are not accepted");
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
      const std::string_view value = node.value();
      if (value.size() > XmlLimits::kMaxValueBytes)
        throw XmlError("a text value is over " + std::to_string(XmlLimits::kMaxValueBytes) + " bytes");
      // A character reference can name what UTF-8 cannot carry (a lone surrogate).
      if (!IsUtf8WithoutNul(value)) throw XmlError("document is not UTF-8 text");
    }
    for (const auto attribute : node.attributes()) {
      if (std::char_traits<char>::length(attribute.value()) > XmlLimits::kMaxValueBytes ||
          std::char_traits<char>::length(attribute.name()) > XmlLimits::kMaxValueBytes)
        throw XmlError("an attribute is over " + std::to_string(XmlLimits::kMaxValueBytes) + " bytes");
      if (!IsUtf8WithoutNul(attribute.value())) throw XmlError("document is not UTF-8 text");
    }
    if (node.first_child()) {
      if (++depth > XmlLimits::kMaxDepth)
        throw XmlError("elements nest deeper than " + std::to_string(XmlLimits::kMaxDepth));
      node = node.first_child();
      continue;
    }
    // With no children left, climbs until a node has a next sibling. Reaching the document node
    // ends the walk, and that test comes before the depth is lowered because the document itself
    // was never counted.
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (node.type() == pugi::node_document) return;
      --depth;
    }
    if (node) node = node.next_sibling();
  }
}

// Keeps at most 64 bytes of a name from the document, so an error message can't grow with the
// input.
std::string Clipped(std::string_view text) { return std::string(text.substr(0, 64)) + (text.size() > 64 ? "..." : ""); }

}  // namespace

template <class T>
std::string Serialize(const T& record) {
  pugi::xml_document document;
  auto declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-16";
  auto root = document.append_child(RootName<T>());
  root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  Write(root, const_cast<T&>(record), RootName<T>());  // the writer only reads
  std::ostringstream out;
  // Written as UTF-8 with an indent of two spaces, the encoding that Deserialize expects.
  document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return out.str();
}

template <class T>
T Deserialize(std::string_view xml) {
  // The size comes first, so an oversized text is turned away before the two scans and the parser
  // spend time on it.
  if (xml.size() > XmlLimits::kMaxBytes)
    throw XmlError("document of " + std::to_string(xml.size()) + " bytes is over the limit of " +
                   std::to_string(XmlLimits::kMaxBytes));
  if (!IsUtf8WithoutNul(xml)) throw XmlError("document is not UTF-8 text");
  if (!HasOnlyPredefinedReferences(xml)) throw XmlError("entity references are not accepted");
  pugi::xml_document document;
  // Line ends are kept as sent so that text values read back exactly as written.
  const unsigned flags = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single | pugi::parse_doctype;
  // The encoding is given outright, so the name in the XML declaration plays no part in parsing.
  // The single white space flag keeps text made only of spaces when it is an element's sole
  // content.
  const auto result = document.load_buffer(xml.data(), xml.size(), flags, pugi::encoding_utf8);
  if (!result)
    throw XmlError(std::string("malformed XML at byte ") + std::to_string(result.offset) + ": " + result.description());
  // Must come before Read, so that no record is filled from a tree that breaks the limits.
  CheckTree(document);
  const auto root = document.document_element();
  // The root must match the requested type exactly, so a Player document can't be read as a Clan
  // or as a list of players.
  if (std::string_view(root.name()) != RootName<T>())
    throw XmlError(std::string("document is a ") + Clipped(root.name()) + ", not a " + RootName<T>());
  T record{};
  Read(root, record, RootName<T>());
  return record;
}

// The templates are defined in a source file, so other files can link only to the types
// instantiated here, each alone and as a vector.
#define KX_REALTIME_XML_INSTANCE(T)                                      \
  template std::string Serialize<T>(const T&);                           \
  template T Deserialize<T>(std::string_view);                           \
  template std::string Serialize<std::vector<T>>(const std::vector<T>&); \
  template std::vector<T> Deserialize<std::vector<T>>(std::string_view);
// A new record needs an entry in this list as well as its NameOf and Fields overloads above.
KX_REALTIME_XML_RECORDS(KX_REALTIME_XML_INSTANCE)
#undef KX_REALTIME_XML_INSTANCE

}  // namespace kx::realtime::Data
