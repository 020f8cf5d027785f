#pragma once
// Reader of MS-NRBF streams into a plain object graph. It creates no types named by the
// stream: classes become name + members, to be mapped onto a fixed schema by the caller.
// Every length, count, null run and reference is checked against the bytes and slots left.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/nrbf_format.h"

namespace kx::nrbf {

struct ReadLimits {
  std::size_t max_depth = 32;               ///< nesting of inline records
  std::size_t max_array_length = 1u << 16;  ///< elements of one array
  std::size_t max_members = 1024;           ///< members of one class
  std::size_t max_total_slots = 1u << 20;   ///< member values and array elements in all
  std::size_t max_string_bytes = 1u << 20;  ///< one string's UTF-8 bytes
};

/// One member value or array element.
struct Value {
  enum class Kind : std::uint8_t { Null, Primitive, Reference };
  Kind kind = Kind::Null;
  PrimitiveType primitive = PrimitiveType::None;
  std::uint64_t bits = 0;  ///< integer and boolean primitives, zero-extended
  std::int32_t ref = 0;    ///< object id for Reference (inline records are stored by id too)
};

struct ClassInfo {
  std::string name;
  std::vector<std::string> member_names;
  std::vector<MemberType> member_types;
};

struct Object {
  enum class Kind : std::uint8_t { String, Class, Array };
  Kind kind = Kind::String;
  std::string text;                       ///< String
  const ClassInfo* class_info = nullptr;  ///< Class
  MemberType element_type;                ///< Array
  std::span<const Value> values;          ///< Class members in declared order, Array elements
  std::uint32_t first_slot = 0;           ///< where `values` starts in `Graph::slots`
};

/// The objects of a stream, kept in a few blocks (a save file has hundreds of small records).
/// Not copyable: the objects' values point into it.
struct Graph {
  std::int32_t root_id = 0;
  std::vector<Object> objects;                                ///< in stream order
  std::vector<std::pair<std::int32_t, std::uint32_t>> index;  ///< (id, object), sorted by id
  std::vector<Value> slots;                                   ///< every object's values
  std::vector<std::unique_ptr<ClassInfo>> classes;

  Graph() = default;
  Graph(Graph&&) = default;
  Graph& operator=(Graph&&) = default;

  /// The object with `id`, or null.
  const Object* Find(std::int32_t id) const;
};

/// Parses a whole stream (header to MessageEnd, nothing after it). False, with the reason in
/// `error`, for any malformed, truncated or over-limit input; `out` is then unspecified.
bool ReadGraph(std::string_view bytes, Graph* out, std::string* error, const ReadLimits& limits = {});

}  // namespace kx::nrbf
