// Hostile and malformed device files: every one is read or rejected cleanly.
#include <random>

#include <gtest/gtest.h>

#include "game/core/nrbf_reader.h"
#include "game/core/save_device_file.h"
#include "game/core/save_json.h"
#include "sample_records.h"

namespace kx {
namespace {

// A small stream assembler for the cases below, apart from the game's writer.
struct Stream {
  std::string b;
  // Only the low eight bits are kept. Like the other builders it returns the stream itself, so
  // records can be written as one chain.
  Stream& Byte(int v) {
    b.push_back(static_cast<char>(v));
    return *this;
  }
  Stream& I32(int32_t v) {
    // Low byte first, as the format stores integers: 500 (0x1F4) becomes F4 01 00 00. The cast to
    // unsigned keeps the shifts well defined for negative values, so -1 becomes four FF bytes.
    for (int i = 0; i < 4; ++i) Byte(static_cast<int>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Stream& Str(const std::string& s) {
    // The length prefix holds seven bits per byte and uses the top bit for "more follows", so this
    // single byte is right only up to 127 characters.
    Byte(static_cast<int>(s.size()));  // short strings only
    b += s;
    return *this;
  }
  // Record type 0, then the root object's id, a header id of -1, and format version 1.0 as major
  // and minor numbers.
  Stream& Header(int32_t root = 1) { return Byte(0).I32(root).I32(-1).I32(1).I32(0); }
  Stream& Library(int32_t id = 2) { return Byte(12).I32(id).Str("Lib"); }
  // A class record with (name, binary type, primitive type or -1) members; Class members
  // name "KX.Thing" in library 2.
  Stream& Class(int32_t id, const std::string& name, std::vector<std::tuple<std::string, int, int>> members,
                int32_t library = 2) {
    // The format groups its columns: first the names, then the type bytes, then the extra type
    // details, hence three passes over the members. Member values are not written here; the caller
    // appends them in the same order right after this call.
    Byte(5).I32(id).Str(name).I32(static_cast<int32_t>(members.size()));
    for (auto& [n, t, p] : members) Str(n);
    for (auto& [n, t, p] : members) Byte(t);
    for (auto& [n, t, p] : members) {
      // Only some types carry details: 0 (primitive) and 7 (primitive array) a primitive code, 3 a
      // system class name, 4 a class name with its library id. Types such as 1 (string), 2
      // (object) and 6 (string array) add nothing, which is why their cases pass -1.
      if (t == 0 || t == 7) Byte(p);
      if (t == 3) Str("Sys");
      if (t == 4) Str("KX.Thing").I32(2);
    }
    return I32(library);
  }
  Stream& End() { return Byte(11); }
};

bool Decodes(const std::string& bytes, GameSave* out = nullptr, std::string* error = nullptr) {
  GameSave s;
  const bool ok = DecodeDeviceFile(bytes, &s, error);
  // Copied even when decoding failed, so callers look at the result before they trust out.
  if (out) *out = s;
  return ok;
}

TEST(NrbfHostile, MinimalStreamReadsAndTheReaderRulesHold) {
  // Leaves off the end record so that a case can append more records, close the stream, or leave
  // it open.
  const auto minimal = [] {
    Stream s;
    s.Header().Library().Class(1, "KX.GameSave", {{"c", 0, 8}}).I32(500);
    return s;
  };
  GameSave out;
  std::string error;
  ASSERT_TRUE(Decodes(minimal().End().b, &out, &error)) << error;
  EXPECT_EQ(out.c, 500);
  EXPECT_EQ(out.aOJS, (std::vector<std::string>{"j0"}));  // missing members keep defaults

  // A library may precede any record, also a member value record.
  Stream lib_before_value;
  lib_before_value.Header().Library().Class(1, "KX.GameSave", {{"cs", 1, -1}}).Library(9).Byte(6).I32(3).Str("X").End();
  ASSERT_TRUE(Decodes(lib_before_value.b, &out, &error)) << error;
  EXPECT_EQ(out.cs, "X");

  struct Case {
    const char* name;
    std::string bytes;
    const char* fragment;
  };
  std::vector<Case> cases;
  // Each build callback fills a fresh stream. Case keeps only the pointers for name and fragment,
  // so both must be string literals or otherwise outlive the table.
  auto with = [&](const char* name, const char* fragment, auto build) {
    Stream s;
    build(s);
    cases.push_back({name, s.b, fragment});
  };
  with("trailing bytes", "after the end", [&](Stream& s) {
    s = minimal();
    s.End().Byte(0);
  });
  with("no message end", "truncated", [&](Stream& s) { s = minimal(); });
  with("version 2", "version", [](Stream& s) { s.Byte(0).I32(1).I32(-1).I32(2).I32(0); });
  // Each of these type bytes is put where a top-level record is expected, and all must give the
  // same message.
  for (int type : {2, 3, 8, 21, 22, 18, 99}) {
    with("unsupported record", "cannot stand", [&](Stream& s) {
      s = minimal();
      s.Byte(type).I32(7).End();
    });
  }
  with("object id twice", "used twice", [&](Stream& s) {
    s = minimal();
    s.Byte(6).I32(5).Str("a").Byte(6).I32(5).Str("b").End();
  });
  with("object id 0", "object id 0", [&](Stream& s) {
    s = minimal();
    s.Byte(6).I32(0).Str("a").End();
  });
  with("undefined reference", "undefined object 99", [](Stream& s) {
    // Record 9 is a reference by id. Objects may be defined after they are referenced, so a
    // missing one can only be known once the whole stream is read.
    s.Header().Library().Class(1, "KX.GameSave", {{"cs", 1, -1}}).Byte(9).I32(99).End();
  });
  with("string member refers to an array", "wrong kind", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"cs", 1, -1}}).Byte(9).I32(5);
    s.Byte(17).I32(5).I32(0).End();
  });
  with("int member declared as string", "wrong kind", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"c", 1, -1}}).Byte(10).End();
  });
  with("int member declared as int64", "wrong kind", [](Stream& s) {
    // Primitive code 9 is a 64-bit integer, and the two I32 calls write its low and high halves.
    // The value 1 would fit an int, yet the declared type alone decides.
    s.Header().Library().Class(1, "KX.GameSave", {{"c", 0, 9}}).I32(1).I32(0).End();
  });
  with("boolean 2", "neither 0 nor 1", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"AV", 0, 1}}).Byte(2).End();
  });
  with("root of another class", "not a KX.GameSave", [](Stream& s) {
    s.Header().Library().Class(1, "Evil.Type", {{"c", 0, 8}}).I32(1).End();
  });
  with("root missing", "root object", [](Stream& s) {
    s.Header(4).Library().Class(1, "KX.GameSave", {{"c", 0, 8}}).I32(1).End();
  });
  with("undeclared library", "library 3", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"c", 0, 8}}, 3).I32(1).End();
  });
  with("class metadata not defined", "metadata 44", [](Stream& s) { s.Header().Library().Byte(1).I32(1).I32(44).End(); });
  with("null run outside an array", "null run outside", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"cs", 1, -1}}).Byte(13).Byte(1).End();
  });
  with("null run longer than the array", "longer than the array", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"cA", 6, -1}}).Byte(9).I32(5);
    // Record 13 is a run of nulls with a one-byte count: four nulls for three slots.
    s.Byte(17).I32(5).I32(3).Byte(13).Byte(4).End();
  });
  with("array length past the limit", "array length", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"cA", 6, -1}}).Byte(9).I32(5);
    s.Byte(17).I32(5).I32(0x7FFFFFFF).End();
  });
  with("negative array length", "array length", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"cA", 6, -1}}).Byte(9).I32(5).Byte(17).I32(5).I32(-1).End();
  });
  with("rank 0 array", "rank 0", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"cA", 6, -1}}).Byte(9).I32(5);
    s.Byte(7).I32(5).Byte(0).I32(0).Byte(1).End();
  });
  with("multi-dimensional array too large", "too large", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"cA", 6, -1}}).Byte(9).I32(5);
    // Each dimension looks modest, but 60,000 x 60,000 is 3,600,000,000, beyond a signed 32-bit
    // integer, so the product has to be checked without wrapping.
    s.Byte(7).I32(5).Byte(2).I32(2).I32(60000).I32(60000).Byte(1).End();
  });
  with("string longer than the bytes left", "truncated", [](Stream& s) {
    // The prefix promises 127 bytes, but only 'a' and the end record follow.
    s.Header().Library().Class(1, "KX.GameSave", {{"cs", 1, -1}}).Byte(6).I32(3).Byte(0x7F).Byte('a').End();
  });
  with("six-byte length prefix", "length prefix", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"cs", 1, -1}}).Byte(6).I32(3);
    // Every 0x80 says another length byte follows. Five bytes of seven bits already cover a 32-bit
    // length, so a sixth is never valid.
    for (int i = 0; i < 6; ++i) s.Byte(0x80);
  });
  with("string not UTF-8", "not UTF-8", [](Stream& s) {
    // C0 AF is an overlong encoding of '/', which UTF-8 forbids.
    s.Header().Library().Class(1, "KX.GameSave", {{"cs", 1, -1}}).Byte(6).I32(3).Str("\xC0\xAF").End();
  });
  with("member count past the bytes left", "member count",
       [](Stream& s) { s.Header().Library().Byte(5).I32(1).Str("KX.GameSave").I32(1000000).End(); });
  with("enumeration number out of range", "24 is not a value", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"pDS", 3, -1}}).Byte(9).I32(5);
    // A list by hand: record 4 is a system class, which has no library id. Its _items (object)
    // refers to array 6 and its _size (primitive 8, a 32-bit integer) is 1. The array that follows
    // holds one element whose p is 24, one past the highest accepted value.
    s.Byte(4).I32(5).Str("L").I32(2).Str("_items").Str("_size").Byte(2).Byte(0).Byte(8).Byte(9).I32(6).I32(1);
    s.Byte(16).I32(6).I32(1).Class(-1, "P", {{"p", 0, 8}}).I32(24).End();
  });
  with("list _size past its items", "_size larger", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"pDS", 3, -1}}).Byte(9).I32(5);
    // The same list shape, but _size claims 2 while the array holds one item.
    s.Byte(4).I32(5).Str("L").I32(2).Str("_items").Str("_size").Byte(2).Byte(0).Byte(8).Byte(9).I32(6).I32(2);
    s.Byte(16).I32(6).I32(1).Class(-1, "P", {{"p", 0, 8}}).I32(1).End();
  });
  with("negative list _size", "valid _size", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"pDS", 3, -1}}).Byte(9).I32(5);
    s.Byte(4).I32(5).Str("L").I32(2).Str("_items").Str("_size").Byte(2).Byte(0).Byte(8).Byte(10).I32(-1).End();
  });
  with("inline records nested too deeply", "too deeply", [](Stream& s) {
    s.Header().Library().Class(1, "KX.GameSave", {{"x", 2, -1}});
    // Each record is the first member value of the one before it, so nothing closes. The depth
    // limit has to trip within these 40 levels, or the stream would end and report truncation
    // instead. Negative ids keep the records distinct.
    for (int i = 0; i < 40; ++i) s.Class(-1 - i, "N", {{"x", 2, -1}});
  });
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(Decodes(c.bytes, nullptr, &why)) << c.name;
    // Checking the reason as well keeps a case from passing because some unrelated rule rejected
    // it.
    EXPECT_NE(why.find(c.fragment), std::string::npos) << c.name << ": " << why;
  }
}

TEST(NrbfHostile, EveryTruncatedPrefixOfAValidFileIsRejected) {
  const std::string bytes = EncodeDeviceFile(test::FullRecord());
  // Stops one byte short of the full length; the complete file is then read as the control.
  for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(Decodes(bytes.substr(0, n))) << n;
  EXPECT_TRUE(Decodes(bytes));
}

// Mutations of a valid input; each must read or be rejected, and whatever reads is within
// the limits and writes again.
std::string Mutate(std::string s, std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 5), byte(0, 255);
  const int edits = 1 + static_cast<int>(rng() % 4);
  // Erasing can empty the string, and the modulo below needs a size above zero, so the loop ends
  // early in that case.
  for (int e = 0; e < edits && !s.empty(); ++e) {
    const std::size_t at = rng() % s.size();
    switch (kind(rng)) {
      case 0: s[at] = static_cast<char>(byte(rng)); break;
      case 1: s[at] = static_cast<char>(s[at] ^ (1 << (rng() % 8))); break;
      // A count that runs past the end is cut to what is left.
      case 2: s.erase(at, 1 + rng() % 8); break;
      case 3: s.insert(at, 1 + rng() % 4, static_cast<char>(byte(rng))); break;
      case 4: {  // an extreme 32-bit value over whatever stood there
        static constexpr uint32_t kValues[] = {0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 1, 0x10000, 255};
        uint32_t v = kValues[rng() % 7];
        // Written low byte first and only over existing bytes, so near the end just part of the
        // value lands and the length stays the same.
        for (int i = 0; i < 4 && at + i < s.size(); ++i) s[at + i] = static_cast<char>(v >> (8 * i));
        break;
      }
      default: {  // copy a chunk elsewhere (duplicated records and ids)
        const std::size_t len = 1 + rng() % 32, from = rng() % s.size();
        // substr makes a separate copy, so inserting into the same string is fine, and it shortens
        // the chunk at the end of the data.
        s.insert(at, s.substr(from, len));
      }
    }
  }
  return s;
}

void ExpectWithinLimits(const GameSave& s) {
  EXPECT_LE(s.pDS.size(), SaveLimits::kMaxRosterEntries);
  EXPECT_LE(s.qD.size(), SaveLimits::kMaxQuestEntries);
  EXPECT_LE(s.cs.size(), SaveLimits::kMaxStringBytes);
  for (const auto& p : s.pDS) {
    // Compared as integers because a bad file could otherwise leave a number in the enumeration
    // that has no enumerator.
    EXPECT_GE(static_cast<int>(p.p), 0);
    EXPECT_LE(static_cast<int>(p.p), 23);
    EXPECT_GE(static_cast<int>(p.c), 0);
    EXPECT_LE(static_cast<int>(p.c), 2);
  }
}

TEST(NrbfHostile, SeededRandomMutationsAreReadOrRejectedCleanly) {
  // A fixed seed gives the same mutations on each run with the same library, so a failure can be
  // reproduced.
  std::mt19937 rng(20261226);
  GameSave seed_record = test::FullRecord();
  seed_record.cA.reset();
  const std::string bytes = EncodeDeviceFile(seed_record);
  int read = 0;
  for (int i = 0; i < 3000; ++i) {
    GameSave s;
    if (!DecodeDeviceFile(Mutate(bytes, rng), &s)) continue;
    ++read;
    ExpectWithinLimits(s);
    GameSave again;
    ASSERT_TRUE(DecodeDeviceFile(EncodeDeviceFile(s), &again));
    // Encoding what was read and decoding it again must give an equal record, so nothing accepted
    // is lost on the next save.
    ASSERT_EQ(again, s);
    GameSaveToJson(s);  // whatever was read can be uploaded
  }
  EXPECT_GT(read, 0);  // some mutations only change values
}

TEST(NrbfHostile, SeededRandomMutationsOfCloudTextAreReadOrRejectedCleanly) {
  std::mt19937 rng(7);
  const std::string text = GameSaveToJson(test::FullRecord());
  int read = 0;
  for (int i = 0; i < 3000; ++i) {
    GameSave s;
    if (!GameSaveFromJson(Mutate(text, rng), &s)) continue;
    ++read;
    ExpectWithinLimits(s);
    GameSave again;
    // The bar here is that the text written from an accepted record can be read again.
    ASSERT_TRUE(GameSaveFromJson(GameSaveToJson(s), &again));
  }
  EXPECT_GT(read, 0);
}

TEST(NrbfHostile, SharedReferencesCannotMultiplyMemory) {
  // One long string referenced from every slot of a big array: refused by the array limit
  // of the record, not copied a hundred thousand times.
  Stream s;
  s.Header().Library().Class(1, "KX.GameSave", {{"cA", 6, -1}}).Byte(9).I32(5);
  // The first slot defines string 6 in place and the other 59,999 refer to it. Expanded, those 100
  // bytes would become 6,000,000.
  s.Byte(17).I32(5).I32(60000).Byte(6).I32(6).Str(std::string(100, 'q'));
  for (int i = 1; i < 60000; ++i) s.Byte(9).I32(6);
  s.End();
  nrbf::Graph graph;
  std::string error;
  EXPECT_TRUE(nrbf::ReadGraph(s.b, &graph, &error)) << error;  // a well-formed stream
  EXPECT_FALSE(Decodes(s.b, nullptr, &error));                 // but not a save record
  // The refusal must come from turning the graph into a record, since the graph itself was just
  // read without error.
  EXPECT_NE(error.find("array too long"), std::string::npos) << error;
}

}  // namespace
}  // namespace kx
