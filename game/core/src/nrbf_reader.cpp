/*
 * Parses a .NET binary-formatter stream into a flat Graph of objects, classes and values.
 * ReadGraph resets the graph and runs Parser, which walks the records once, recursing where one
 * object is stored inside another. Nested objects become references by id, and all values share
 * one slot block. Only after the last record does Run sort the index, point each object at its
 * slots and check the references. Errors are thrown as ParseError and turned into a false return
 * by ReadGraph.
 */
#include "game/core/nrbf_reader.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace kx::nrbf {
namespace {

struct ParseError {
  std::string what;
};

[[noreturn]] void Fail(std::string what) { throw ParseError{std::move(what)}; }

class Parser {
 public:
  Parser(std::string_view bytes, Graph* graph, const ReadLimits& limits)
      : bytes_(bytes), graph_(graph), limits_(limits) {}

  void Run() {
    if (ReadRecordType() != RecordType::SerializedStreamHeader) Fail("missing stream header");
    graph_->root_id = ReadInt32();
    ReadInt32();  // header id
    const std::int32_t major = ReadInt32(), minor = ReadInt32();
    if (major != 1 || minor != 0) Fail(fmt::format("unsupported version {}.{}", major, minor));
    for (;;) {
      // Taken before the type byte is read, so an error names where the record starts.
      const std::size_t at = pos_;
      const RecordType type = ReadRecordType();
      if (type == RecordType::MessageEnd) break;
      if (type == RecordType::BinaryLibrary) {
        ReadLibrary();
        continue;
      }
      // Nulls, references and null runs have meaning only as a value inside an object, so they are
      // refused here.
      if (!DefinesObject(type))
        Fail(fmt::format("record type {} at offset {} cannot stand at top level", static_cast<int>(type), at));
      ReadObject(type, 0);
    }
    if (pos_ != bytes_.size()) Fail(fmt::format("{} bytes after the end of the message", bytes_.size() - pos_));
    auto& index = graph_->index;
    // Sorting brings equal ids side by side for the check below, and Graph::Find needs the order
    // for its binary search.
    std::sort(index.begin(), index.end());
    for (std::size_t i = 1; i < index.size(); ++i)
      if (index[i].first == index[i - 1].first) Fail(fmt::format("object id {} used twice", index[i].first));
    // The slot block moves in memory while it grows, so the spans can be set only now; growing it
    // later would leave them dangling.
    for (Object& o : graph_->objects)
      o.values = std::span<const Value>(graph_->slots).subspan(o.first_slot, o.values.size());
    // Forward references are legal; every one must be resolved by now.
    for (std::int32_t id : references_)
      if (!graph_->Find(id)) Fail(fmt::format("reference to undefined object {}", id));
    if (!graph_->Find(graph_->root_id)) Fail(fmt::format("root object {} not found", graph_->root_id));
  }

 private:
  static bool DefinesObject(RecordType t) {
    switch (t) {
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::BinaryObjectString:
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: return true;
      default: return false;
    }
  }

  std::size_t Left() const { return bytes_.size() - pos_; }

  void Need(std::size_t n) {
    // Compares with what is left rather than adding n to pos_, which could wrap for a huge n.
    if (n > Left()) Fail(fmt::format("truncated at offset {} (need {} bytes, {} left)", pos_, n, Left()));
  }

  std::uint8_t ReadByte() {
    Need(1);
    return static_cast<std::uint8_t>(bytes_[pos_++]);
  }

  std::uint64_t ReadLittle(std::size_t n) {
    Need(n);
    std::uint64_t v = 0;
    // Assembles the number byte by byte, lowest first, so the result does not depend on the
    // machine's byte order: 01 02 gives 0x0201.
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{static_cast<std::uint8_t>(bytes_[pos_ + i])} << (8 * i);
    pos_ += n;
    return v;
  }

  std::int32_t ReadInt32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittle(4))); }

  RecordType ReadRecordType() { return static_cast<RecordType>(ReadByte()); }

  // A count that must be non-negative and within `cap`.
  std::size_t ReadCount(const char* what, std::size_t cap) {
    const std::int32_t n = ReadInt32();
    // The sign is tested first, since a negative n would turn into a huge size_t.
    if (n < 0 || static_cast<std::size_t>(n) > cap) Fail(fmt::format("{} {} out of range", what, n));
    return static_cast<std::size_t>(n);
  }

  std::string ReadString() {
    // The length comes in groups of 7 bits, lowest first, and the high bit says that another byte
    // follows: 96 01 gives 22 + 128 = 150.
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
      if (i == 5) Fail("string length prefix longer than 5 bytes");
      const std::uint8_t b = ReadByte();
      // The fifth byte supplies bits 28 to 30 only, which keeps the length below 2^31 and rules
      // out a further byte.
      if (i == 4 && b > 0x07) Fail("string length prefix out of range");
      length |= std::uint32_t{b & 0x7Fu} << (7 * i);
      if (!(b & 0x80)) break;
    }
    if (length > limits_.max_string_bytes) Fail(fmt::format("string of {} bytes over the limit", length));
    Need(length);
    std::string s(bytes_.substr(pos_, length));
    pos_ += length;
    return s;
  }

  // Ids are checked for repeats once all are read (the index is sorted then).
  void AddObject(std::int32_t id, Object object) {
    if (id == 0) Fail("object id 0");
    // The position is the size before the push, so this line has to stay ahead of the next.
    graph_->index.emplace_back(id, static_cast<std::uint32_t>(graph_->objects.size()));
    graph_->objects.push_back(std::move(object));
  }

  // `count` value slots for `object` at the end of the graph's block; their number is held in
  // the span's size until the block stops growing (the span is pointed at it then).
  std::size_t Reserve(Object& object, std::size_t count) {
    // An index, not a pointer, because later records may reallocate the block.
    const std::size_t first = graph_->slots.size();
    graph_->slots.resize(first + count);
    object.first_slot = static_cast<std::uint32_t>(first);
    object.values = std::span<const Value>(static_cast<const Value*>(nullptr), count);
    return first;
  }

  void CountSlots(std::size_t n) {
    // slots_ never exceeds the limit, so the subtraction cannot wrap. Callers count before they
    // Reserve, so a tiny stream that claims many values fails before memory is taken.
    if (n > limits_.max_total_slots - slots_) Fail("too many values in the stream");
    slots_ += n;
  }

  void ReadLibrary() {
    const std::int32_t id = ReadInt32();
    ReadString();
    if (!libraries_.insert(id).second) Fail(fmt::format("library id {} declared twice", id));
  }

  void CheckLibrary(std::int32_t id) {
    if (!libraries_.count(id)) Fail(fmt::format("library {} not declared", id));
  }

  static bool ValidPrimitive(PrimitiveType p) {
    const auto v = static_cast<int>(p);
    return v >= 1 && v <= 16 && v != 4;
  }

  // Reads whatever follows a type code: a primitive code, a class name, a name with a library id,
  // or nothing.
  MemberType ReadTypeInfo(BinaryType binary) {
    MemberType t;
    t.binary = binary;
    switch (binary) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray:
        t.primitive = static_cast<PrimitiveType>(ReadByte());
        if (!ValidPrimitive(t.primitive)) Fail(fmt::format("bad primitive type {}", static_cast<int>(t.primitive)));
        break;
      case BinaryType::SystemClass: t.class_name = ReadString(); break;
      case BinaryType::Class:
        t.class_name = ReadString();
        t.library_id = ReadInt32();
        break;
      case BinaryType::String:
      case BinaryType::Object:
      case BinaryType::ObjectArray:
      case BinaryType::StringArray: break;
      default: Fail(fmt::format("bad member type {}", static_cast<int>(binary)));
    }
    return t;
  }

  // `bits` holds the raw pattern without sign extension: an SByte of -1 is stored as 255, and
  // Single and Double keep their encoded form. Decimal and Char are only read past, so their Value
  // carries the type but no content.
  Value ReadPrimitive(PrimitiveType p) {
    Value v;
    v.kind = Value::Kind::Primitive;
    v.primitive = p;
    switch (p) {
      case PrimitiveType::Boolean:
      case PrimitiveType::Byte:
      case PrimitiveType::SByte: v.bits = ReadLittle(1); break;
      case PrimitiveType::Int16:
      case PrimitiveType::UInt16: v.bits = ReadLittle(2); break;
      case PrimitiveType::Int32:
      case PrimitiveType::UInt32:
      case PrimitiveType::Single: v.bits = ReadLittle(4); break;
      case PrimitiveType::Int64:
      case PrimitiveType::UInt64:
      case PrimitiveType::Double:
      case PrimitiveType::TimeSpan:
      case PrimitiveType::DateTime: v.bits = ReadLittle(8); break;
      case PrimitiveType::Decimal: ReadString(); break;
      case PrimitiveType::Char: {
        const std::uint8_t lead = ReadByte();
        // The UTF-8 lead byte tells how many bytes follow: E2 means two more, 41 none.
        const std::size_t extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        Need(extra);
        pos_ += extra;
        break;
      }
      default: Fail(fmt::format("bad primitive type {}", static_cast<int>(p)));
    }
    return v;
  }

  // A member value or array element stored as a record. `nulls` receives the run length of a
  // null-run record (arrays only; a member gets an error) and stays kNoRun otherwise.
  static constexpr std::size_t kNoRun = SIZE_MAX;

  // Passing null for `nulls` marks the caller as a member, where a null run is an error.
  Value ReadValueRecord(std::size_t depth, std::size_t* nulls) {
    RecordType type = ReadRecordType();
    // A library may be declared just before the value that needs it, so these records are taken in
    // without counting as a value.
    while (type == RecordType::BinaryLibrary) {
      ReadLibrary();
      type = ReadRecordType();
    }
    Value v;
    switch (type) {
      case RecordType::ObjectNull: return v;
      case RecordType::MemberReference:
        v.kind = Value::Kind::Reference;
        v.ref = ReadInt32();
        if (v.ref == 0) Fail("reference to object id 0");
        // The target may come later in the stream, so the id is only noted and Run checks it at
        // the end.
        references_.push_back(v.ref);
        return v;
      case RecordType::ObjectNullMultiple256:
      case RecordType::ObjectNullMultiple: {
        if (!nulls) Fail("null run outside an array");
        *nulls = type == RecordType::ObjectNullMultiple256 ? ReadByte() : ReadCount("null run", limits_.max_array_length);
        return v;
      }
      default:
        if (!DefinesObject(type)) Fail(fmt::format("record type {} not allowed here", static_cast<int>(type)));
        v.kind = Value::Kind::Reference;
        // The nested object is stored in the graph on its own, and the slot keeps just its id,
        // like any other reference.
        v.ref = ReadObject(type, depth + 1);
        return v;
    }
  }

  Value ReadTyped(const MemberType& type, std::size_t depth, std::size_t* nulls) {
    if (type.binary == BinaryType::Primitive) return ReadPrimitive(type.primitive);
    return ReadValueRecord(depth, nulls);
  }

  // Members carry no names or types here; their order and types come from `info`. Primitive
  // members are bare bytes, the others are records.
  void ReadMembers(const ClassInfo& info, Object& object, std::size_t depth) {
    CountSlots(info.member_types.size());
    // All slots are reserved before any member is read, so they stay adjacent and those of nested
    // objects land behind them.
    const std::size_t first = Reserve(object, info.member_types.size());
    for (std::size_t i = 0; i < info.member_types.size(); ++i) {
      const Value v = ReadTyped(info.member_types[i], depth, nullptr);  // may add slots of nested records
      graph_->slots[first + i] = v;
    }
  }

  const ClassInfo* ReadClassInfo(bool with_library, std::int32_t* id) {
    auto info = std::make_unique<ClassInfo>();
    *id = ReadInt32();
    info->name = ReadString();
    // Each member takes at least one byte, so a count above the bytes left cannot be true. This
    // also bounds the reserve below.
    const std::size_t count = ReadCount("member count", std::min(limits_.max_members, Left()));
    info->member_names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) info->member_names.push_back(ReadString());
    std::vector<BinaryType> binaries;
    Need(count);
    for (std::size_t i = 0; i < count; ++i) binaries.push_back(static_cast<BinaryType>(ReadByte()));
    // All type codes come first and their details after, so this needs a second pass in the same
    // order.
    for (BinaryType b : binaries) info->member_types.push_back(ReadTypeInfo(b));
    if (with_library) CheckLibrary(ReadInt32());
    graph_->classes.push_back(std::move(info));
    // The ClassInfo is held through a unique_ptr, so its address survives growth of `classes`;
    // objects and metadata_ keep this plain pointer.
    const ClassInfo* stored = graph_->classes.back().get();
    // Registered before the members are read, so a nested object can already reuse the class, as
    // the next node of a linked list does.
    metadata_[*id] = stored;
    return stored;
  }

  void ReadElements(Object& array, std::size_t length, std::size_t depth) {
    CountSlots(length);
    const std::size_t first = Reserve(array, length);
    // A record fills one slot or, as a null run, several. A run of 0 fills none but still uses up
    // bytes, so the loop ends.
    for (std::size_t filled = 0; filled < length;) {
      std::size_t nulls = kNoRun;
      const Value v = ReadTyped(array.element_type, depth, &nulls);
      if (nulls == kNoRun) {
        graph_->slots[first + filled++] = v;
        continue;
      }
      // With 5 elements and 3 filled, a run of 2 fits and a run of 3 fails.
      if (nulls > length - filled) Fail("null run longer than the array");
      filled += nulls;  // the slots are null already
    }
  }

  std::int32_t ReadObject(RecordType type, std::size_t depth) {
    // Each nested record adds one to the depth, so the limit bounds the recursion and with it the
    // stack.
    if (depth > limits_.max_depth) Fail("records nested too deeply");
    Object object;
    std::int32_t id = 0;
    switch (type) {
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::SystemClassWithMembersAndTypes: {
        const ClassInfo* info = ReadClassInfo(type == RecordType::ClassWithMembersAndTypes, &id);
        object.kind = Object::Kind::Class;
        object.class_info = info;
        ReadMembers(*info, object, depth);
        break;
      }
      case RecordType::ClassWithId: {
        id = ReadInt32();
        // The id of an earlier object whose class layout this one shares; only the values follow.
        const std::int32_t metadata = ReadInt32();
        auto it = metadata_.find(metadata);
        if (it == metadata_.end()) Fail(fmt::format("class metadata {} not defined before use", metadata));
        object.kind = Object::Kind::Class;
        object.class_info = it->second;
        ReadMembers(*it->second, object, depth);
        break;
      }
      case RecordType::BinaryObjectString:
        id = ReadInt32();
        object.kind = Object::Kind::String;
        object.text = ReadString();
        break;
      case RecordType::ArraySingleString:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySinglePrimitive: {
        id = ReadInt32();
        const std::size_t length = ReadCount("array length", limits_.max_array_length);
        object.kind = Object::Kind::Array;
        if (type == RecordType::ArraySinglePrimitive) {
          object.element_type = ReadTypeInfo(BinaryType::Primitive);
          if (object.element_type.primitive == PrimitiveType::Null || object.element_type.primitive == PrimitiveType::String)
            Fail("bad primitive array type");
        } else {
          object.element_type.binary = type == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
        }
        ReadElements(object, length, depth);
        break;
      }
      case RecordType::BinaryArray: {
        id = ReadInt32();
        const auto shape = static_cast<BinaryArrayType>(ReadByte());
        if (shape > BinaryArrayType::RectangularOffset) Fail("bad array shape");
        const std::size_t rank = ReadCount("array rank", 32);
        if (rank == 0) Fail("array rank 0");
        // All dimensions are multiplied into one flat length; neither the rank nor the single
        // lengths are kept in the object.
        std::size_t length = 1;
        for (std::size_t i = 0; i < rank; ++i) {
          const std::size_t n = ReadCount("array length", limits_.max_array_length);
          // Dividing avoids an overflowing product: with a limit of 1000, lengths 50 and 30 fail
          // because 50 > 33. The zero test guards the division.
          if (n != 0 && length > limits_.max_array_length / n) Fail("array too large");
          length *= n;
        }
        // The bounds are not kept but must be read to reach the element type behind them.
        if (shape >= BinaryArrayType::SingleOffset)
          for (std::size_t i = 0; i < rank; ++i) ReadInt32();  // lower bounds
        object.kind = Object::Kind::Array;
        object.element_type = ReadTypeInfo(static_cast<BinaryType>(ReadByte()));
        ReadElements(object, length, depth);
        break;
      }
      default: Fail(fmt::format("record type {} not allowed here", static_cast<int>(type)));
    }
    // Added after its contents, so nested objects come before the one that holds them.
    AddObject(id, std::move(object));
    return id;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
  Graph* graph_;
  // A reference, so the limits must outlive the parser; ReadGraph uses it within a single
  // statement.
  const ReadLimits& limits_;
  std::size_t slots_ = 0;
  std::unordered_set<std::int32_t> libraries_;
  std::unordered_map<std::int32_t, const ClassInfo*> metadata_;
  std::vector<std::int32_t> references_;
};

}  // namespace

const Object* Graph::Find(std::int32_t id) const {
  // A position of 0 sorts no later than any entry with this id, so lower_bound lands on it if it
  // exists. The index must be sorted, which holds only once Run has read all records.
  auto it = std::lower_bound(index.begin(), index.end(), std::pair<std::int32_t, std::uint32_t>(id, 0));
  return it == index.end() || it->first != id ? nullptr : &objects[it->second];
}

// After a false return `out` may be partly filled, with spans not yet set, and must not be used.
// Only ParseError is caught; other exceptions, such as a failed allocation, reach the caller.
bool ReadGraph(std::string_view bytes, Graph* out, std::string* error, const ReadLimits& limits) {
  *out = Graph();
  // Room for a save file's records at once; what the stream holds beyond is added as it comes.
  out->objects.reserve(std::min<std::size_t>(bytes.size() / 24, 4096));
  out->index.reserve(out->objects.capacity());
  // Only a starting size: a 48,000-byte stream reserves room for 12,000 values if the limit
  // allows.
  out->slots.reserve(std::min<std::size_t>(bytes.size() / 4, limits.max_total_slots));
  try {
    Parser(bytes, out, limits).Run();
    return true;
  } catch (const ParseError& e) {
    if (error) *error = e.what;
    return false;
  }
}

}  // namespace kx::nrbf
