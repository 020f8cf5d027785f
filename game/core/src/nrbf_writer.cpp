/*
 * Builds a save stream in the .NET binary serialization format by appending record after record to
 * one string. The constructor writes the header, the first BeginClass writes the root object, and
 * callers must then write the member values in the schema's order. Repeated strings and class
 * descriptions become references to the first one by id. Objects given to Deferred are only
 * referenced at first; Finish writes their bodies, closes the stream and gives the string away, so
 * it is called once, at the end.
 */
#include "game/core/nrbf_writer.h"

namespace kx::nrbf {

Writer::Writer(std::string library_name) : library_name_(std::move(library_name)) {
  out_.reserve(8192);  // a save file's size: written without growing
  Record(RecordType::SerializedStreamHeader);
  Raw32(kRootId);
  Raw32(-1);  // no headers
  Raw32(1);   // major version
  Raw32(0);   // minor version
}

// Little-endian whatever the host's byte order: 1 becomes 01 00 00 00, and -1 becomes four FF
// bytes.
void Writer::Raw32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  const char bytes[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                         static_cast<char>(u >> 24)};
  out_.append(bytes, 4);
}

// Returns the id stored earlier for the key, or stores the offered one; the flag is true for a new
// key.
std::pair<std::int32_t, bool> Writer::IdOf(TextIds& ids, std::string_view key, std::int32_t value) {
  if (auto it = ids.find(key); it != ids.end()) return {it->second, false};
  ids.emplace(std::string(key), value);
  return {value, true};
}

// The length goes first, seven bits per byte with the low group leading and the top bit meaning
// that more follows: 300 gives AC 02. Empty text still writes one zero byte, hence the test at the
// loop's end.
void Writer::Text(std::string_view s) {
  auto n = static_cast<std::uint32_t>(s.size());
  do {
    std::uint8_t b = n & 0x7F;
    n >>= 7;
    if (n) b |= 0x80;
    Byte(b);
  } while (n);
  out_.append(s);
}

void Writer::TypeInfo(const MemberType& t) {
  switch (t.binary) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray: Byte(static_cast<std::uint8_t>(t.primitive)); break;
    case BinaryType::SystemClass: Text(t.class_name); break;
    case BinaryType::Class:
      Text(t.class_name);
      Raw32(t.library_id);
      break;
    default: break;
  }
}

void Writer::ClassRecord(const ClassSchema& schema, std::int32_t id) {
  // Class records name their library by id, so the library record has to precede the first
  // non-system class.
  if (!schema.system && !library_written_) {
    Record(RecordType::BinaryLibrary);
    Raw32(kLibraryId);
    Text(library_name_);
    library_written_ = true;
  }
  auto [metadata, first] = IdOf(class_ids_, schema.name, id);
  if (!first) {
    Record(RecordType::ClassWithId);
    Raw32(id);
    Raw32(metadata);
    return;
  }
  Record(schema.system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
  Raw32(id);
  Text(schema.name);
  Raw32(static_cast<std::int32_t>(schema.member_names.size()));
  for (const auto& name : schema.member_names) Text(name);
  for (const auto& t : schema.member_types) Byte(static_cast<std::uint8_t>(t.binary));
  // The format wants all type tags before the first type detail, so these two loops can't be
  // merged.
  for (const auto& t : schema.member_types) TypeInfo(t);
  if (!schema.system) Raw32(kLibraryId);
}

void Writer::BeginClass(const ClassSchema& schema) {
  if (!root_written_) {
    root_written_ = true;
    ClassRecord(schema, kRootId);
    return;
  }
  ClassRecord(schema, next_value_id_--);
}

void Writer::BeginClassWithId(const ClassSchema& schema, std::int32_t id) { ClassRecord(schema, id); }

void Writer::Int32(std::int32_t v) { Raw32(v); }

void Writer::Bool(bool v) { Byte(v ? 1 : 0); }

void Writer::Null() { Record(RecordType::ObjectNull); }

void Writer::String(std::string_view text) {
  auto [known, first] = IdOf(strings_, text, next_id_);
  if (!first) {
    Record(RecordType::MemberReference);
    Raw32(known);
    return;
  }
  Record(RecordType::BinaryObjectString);
  Raw32(next_id_++);
  Text(text);
}

// The id is reserved now so that the reference can point ahead; the body must write its object
// under that same id.
void Writer::Deferred(std::function<void(Writer&, std::int32_t)> body) {
  const std::int32_t id = next_id_++;
  Record(RecordType::MemberReference);
  Raw32(id);
  pending_.emplace_back(id, std::move(body));
}

void Writer::BeginStringArray(std::int32_t id, std::size_t count) {
  Record(RecordType::ArraySingleString);
  Raw32(id);
  Raw32(static_cast<std::int32_t>(count));
}

void Writer::BeginClassArray(std::int32_t id, std::string_view element_class, std::size_t count) {
  Record(RecordType::BinaryArray);
  Raw32(id);
  Byte(static_cast<std::uint8_t>(BinaryArrayType::Single));
  Raw32(1);  // rank
  Raw32(static_cast<std::int32_t>(count));
  Byte(static_cast<std::uint8_t>(BinaryType::Class));
  Text(element_class);
  Raw32(kLibraryId);
}

std::string Writer::Finish() {
  while (!pending_.empty()) {
    // The entry leaves the queue before its body runs, because a body may defer more objects,
    // which this loop then writes too.
    auto [id, body] = std::move(pending_.front());
    pending_.pop_front();
    body(*this, id);
  }
  Record(RecordType::MessageEnd);
  return std::move(out_);
}

}  // namespace kx::nrbf
