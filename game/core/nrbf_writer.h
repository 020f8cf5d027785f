#pragma once
// Writer of MS-NRBF streams for a fixed schema: one root class object, value-type records
// inline, reference objects (arrays, lists) after the object that first refers to them.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/core/nrbf_format.h"

namespace kx::nrbf {

/// A class as the stream describes it: name, members and their declared types.
struct ClassSchema {
  std::string name;
  bool system = false;  ///< a system class carries no library id
  std::vector<std::string> member_names;
  std::vector<MemberType> member_types;
};

class Writer {
 public:
  /// Writes the stream header; class records of non-system classes belong to `library_name`.
  explicit Writer(std::string library_name);

  /// The id of our library, for `MemberType::library_id` of Class members.
  static constexpr std::int32_t kLibraryId = 2;

  /// Starts a class object: the first one written is the root; later ones are value-type
  /// records written inline (negative ids). The first instance of a class carries its
  /// metadata, later ones point to it. Member values follow in schema order.
  void BeginClass(const ClassSchema& schema);

  void Int32(std::int32_t v);
  void Bool(bool v);
  /// An inline string the first time a text is written, a reference to it afterwards.
  void String(std::string_view text);
  void Null();

  /// Writes a reference to an object written later by `body` (which receives its id), in
  /// the order the references were made.
  void Deferred(std::function<void(Writer&, std::int32_t id)> body);

  /// Inside a deferred body: an array of `count` strings; the caller then writes each with
  /// `String` (or `Null`).
  void BeginStringArray(std::int32_t id, std::size_t count);
  /// Inside a deferred body: a class object with the given id (a list, for instance).
  void BeginClassWithId(const ClassSchema& schema, std::int32_t id);
  /// Inside a deferred body: a one-dimensional array of `count` value-type records of
  /// `element_class`; the caller then writes each element with `BeginClass`.
  void BeginClassArray(std::int32_t id, std::string_view element_class, std::size_t count);

  /// Writes every deferred object and the message end; returns the whole stream.
  std::string Finish();

 private:
  static constexpr std::int32_t kRootId = 1;

  // Looked up by view (most texts and classes repeat), copied only when new.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using TextIds = std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>>;

  void Byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
  /// The id of `key` in `ids`, entered as `value` when missing; whether it was entered.
  static std::pair<std::int32_t, bool> IdOf(TextIds& ids, std::string_view key, std::int32_t value);
  void Raw32(std::int32_t v);
  void Text(std::string_view s);
  void Record(RecordType t) { Byte(static_cast<std::uint8_t>(t)); }
  void ClassRecord(const ClassSchema& schema, std::int32_t id);
  void TypeInfo(const MemberType& t);

  std::string out_;
  std::string library_name_;
  bool library_written_ = false;
  bool root_written_ = false;
  std::int32_t next_id_ = kLibraryId + 1;
  std::int32_t next_value_id_ = -1;
  TextIds strings_;
  TextIds class_ids_;
  std::deque<std::pair<std::int32_t, std::function<void(Writer&, std::int32_t)>>> pending_;
};

}  // namespace kx::nrbf
