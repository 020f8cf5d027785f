/*
 * Pins the byte layout Packet writes and the rules it follows when reading. The encoding tests
 * compare ToArray() with literal bytes, so a change that writer and reader both made would still
 * fail here. The reading tests start from hand-made bytes and check the read position as well as
 * the value, since a read can peek, advance or fail. The last test follows one packet through
 * appending, resetting and disposal, and its steps depend on the state left by those before.
 */
#include "game/realtime/packet.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kx::realtime {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One row of the encoding table: `write` runs on a fresh Packet, and may also replace it outright,
// as the case built from a type does.
struct EncodeCase {
  const char* name;
  std::function<void(Packet&)> write;
  Bytes expected;
};

TEST(PacketEncoding, EveryWriteFormIsByteExactLittleEndian) {
  const std::vector<EncodeCase> cases = {
      {"byte", [](Packet& p) { p.Write(std::uint8_t{0xAB}); }, {0xAB}},
      {"bool true", [](Packet& p) { p.Write(true); }, {0x01}},
      {"bool false", [](Packet& p) { p.Write(false); }, {0x00}},
      {"short -2", [](Packet& p) { p.Write(std::int16_t{-2}); }, {0xFE, 0xFF}},
      {"int 0x01020304", [](Packet& p) { p.Write(std::int32_t{0x01020304}); }, {0x04, 0x03, 0x02, 0x01}},
      {"int -1", [](Packet& p) { p.Write(std::int32_t{-1}); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"long", [](Packet& p) { p.Write(std::int64_t{0x0102030405060708}); }, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      {"long min", [](Packet& p) { p.Write(std::numeric_limits<std::int64_t>::min()); }, {0, 0, 0, 0, 0, 0, 0, 0x80}},
      {"float 1.0", [](Packet& p) { p.Write(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"double -2.0", [](Packet& p) { p.Write(-2.0); }, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
      {"bytes without count",
       [](Packet& p) {
         // Raw bytes go out with no count in front, unlike text, so a reader has to know the
         // length already. ReadBytes takes it as an argument.
         p.Write(Bytes{9, 8, 7});
       },
       {9, 8, 7}},
      {"text abc", [](Packet& p) { p.Write("abc"); }, {3, 0, 0, 0, 0x61, 0x62, 0x63}},
      {"empty text", [](Packet& p) { p.Write(""); }, {0, 0, 0, 0}},
      {"accented letter", [](Packet& p) { p.Write("\xC3\xA9"); }, {1, 0, 0, 0, '?'}},
      {"three-byte character", [](Packet& p) { p.Write("a\xE2\x82\xAC"); }, {2, 0, 0, 0, 'a', '?'}},
      {"emoji is a surrogate pair", [](Packet& p) { p.Write("\xF0\x9F\x98\x80"); }, {2, 0, 0, 0, '?', '?'}},
      {"malformed UTF-8 byte",
       [](Packet& p) {
         // The literal is split in two because a hex escape takes in every hex digit after it:
         // "\xFFa" would be read as one escape instead of the byte 0xFF and the letter a.
         p.Write(
             "\xFF"
             "a");
       },
       {2, 0, 0, 0, '?', 'a'}},
      {"cut-off sequence", [](Packet& p) { p.Write("\xE2\x82"); }, {2, 0, 0, 0, '?', '?'}},
      {"vector",
       [](Packet& p) {
         // Three floats of four bytes each, x first. 1.0f has the bits 0x3F800000 and so ends in
         // 80 3F, and -2.0f is 0xC0000000, so only its last byte is non-zero.
         p.Write(Vector3{1.0f, 0.0f, -2.0f});
       },
       {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"quaternion",
       [](Packet& p) {
         p.Write(Quaternion{0, 0, 0, 1.0f});
       },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}},
      {"constructed with a type", [](Packet& p) { p = Packet(Packet::ID::STRING); }, {4, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Packet p;
    c.write(p);
    EXPECT_EQ(p.ToArray(), c.expected) << c.name;
    EXPECT_EQ(p.Length(), static_cast<std::int32_t>(c.expected.size())) << c.name;
  }
}

TEST(PacketEncoding, FrontInsertionsReadInReverseOrder) {
  Packet p;
  // The payload is 4 bytes and the id adds 4, so WriteLength puts 8 in front: the length counts
  // the id but not itself. The id has to be set first, because each insertion lands ahead of the
  // one before it.
  p.Write(std::int32_t{0x11223344});
  p.SetID(3);
  p.WriteLength();
  EXPECT_EQ(p.ToArray(), (Bytes{8, 0, 0, 0, 3, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}));
  p.InsertInt(7);  // the client id of a datagram goes in front of the length
  EXPECT_EQ(p.ToArray(), (Bytes{7, 0, 0, 0, 8, 0, 0, 0, 3, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}));
}

TEST(PacketEncoding, ValuesReadBackAsWritten) {
  Packet w;
  w.Write(std::uint8_t{200});
  w.Write(std::int16_t{-12345});
  w.Write(std::int32_t{-7});
  // Needs 41 bits, so a long cut to 32 bits anywhere on the way would come back as 0.
  w.Write(std::int64_t{1} << 40);
  w.Write(3.25f);
  w.Write(-0.125);
  w.Write(true);
  w.Write("hello");
  w.Write(Vector3{1, 2, 3});
  w.Write(Quaternion{0.5f, -0.5f, 0.25f, 1});
  // Nothing in the bytes marks a value's type, so the reads below must follow the order of the
  // writes above exactly.
  Packet r(std::span<const std::uint8_t>(w.ToArray()));
  EXPECT_EQ(r.ReadByte(), 200);
  EXPECT_EQ(r.ReadShort(), -12345);
  EXPECT_EQ(r.ReadInt(), -7);
  EXPECT_EQ(r.ReadLong(), std::int64_t{1} << 40);
  EXPECT_EQ(r.ReadFloat(), 3.25f);
  EXPECT_EQ(r.ReadDouble(), -0.125);
  EXPECT_TRUE(r.ReadBool());
  EXPECT_EQ(r.ReadString(), "hello");
  EXPECT_EQ(r.ReadVector3(), (Vector3{1, 2, 3}));
  EXPECT_EQ(r.ReadQuaternion(), (Quaternion{0.5f, -0.5f, 0.25f, 1}));
  EXPECT_EQ(r.UnreadLength(), 0);
}

TEST(PacketReading, MoveFlagAndSpecialValues) {
  // The int peek sees 2, and the string read takes that same 2 as its count. Its two characters
  // are then 0x00, which is kept, and 0x80, which is outside ASCII and becomes '?'. The expected
  // string is given a length because a plain literal would end at the zero.
  Packet p(Bytes{2, 0, 0, 0, 0, 0x80, 0xFF, 0x41});
  EXPECT_TRUE(p.ReadBool(false)) << "any non-zero byte is true";
  EXPECT_EQ(p.ReadPos(), 0);
  EXPECT_EQ(p.ReadInt(false), 2);
  EXPECT_EQ(p.ReadPos(), 0);
  EXPECT_EQ(p.ReadString(false), std::string("\0?", 2));
  EXPECT_EQ(p.ReadPos(), 4) << "a string's count always advances";

  Packet empty(Bytes{0, 0, 0, 0});
  EXPECT_EQ(empty.ReadString(), "");
  EXPECT_EQ(empty.ReadPos(), 4);

  // The two sides of the ASCII limit: 0xE9 is above it and is replaced, while 0x7F is the last
  // value that passes.
  Packet high(Bytes{2, 0, 0, 0, 0xE9, 0x7F});
  EXPECT_EQ(high.ReadString(), "?\x7F");
}

struct FailCase {
  const char* name;
  Bytes bytes;
  std::function<void(Packet&)> read;
  const char* message;
};

// A failed read must leave the position at 0 even when part of the value was readable. Eleven
// bytes hold two whole floats of a vector, and "string count past the end" has a valid count of 5
// with only 2 bytes behind it.
TEST(PacketReading, FailuresNameTheTypeAndMoveNothing) {
  const std::vector<FailCase> cases = {
      {"byte at end", {}, [](Packet& p) { p.ReadByte(); }, "Could not read value of type 'byte'!"},
      {"bool at end", {}, [](Packet& p) { p.ReadBool(); }, "Could not read value of type 'bool'!"},
      {"short with one byte", {1}, [](Packet& p) { p.ReadShort(); }, "Could not read value of type 'short'!"},
      {"int at end", {}, [](Packet& p) { p.ReadInt(); }, "Could not read value of type 'int'!"},
      {"int with two bytes", {1, 2}, [](Packet& p) { p.ReadInt(); }, "Could not read value of type 'int'!"},
      {"long with seven bytes", Bytes(7, 1), [](Packet& p) { p.ReadLong(); }, "Could not read value of type 'long'!"},
      {"float with three bytes", Bytes(3, 1), [](Packet& p) { p.ReadFloat(); }, "Could not read value of type 'float'!"},
      {"double with four bytes", Bytes(4, 1), [](Packet& p) { p.ReadDouble(); }, "Could not read value of type 'double'!"},
      {"vector with eleven bytes", Bytes(11, 0), [](Packet& p) { p.ReadVector3(); }, "Could not read value of type 'float'!"},
      {"quaternion with fifteen bytes", Bytes(15, 0), [](Packet& p) { p.ReadQuaternion(); },
       "Could not read value of type 'float'!"},
      {"bytes past the end", {1, 2}, [](Packet& p) { p.ReadBytes(3); }, "Could not read value of type 'byte[]'!"},
      {"bytes negative length", {1, 2}, [](Packet& p) { p.ReadBytes(-1); }, "Could not read value of type 'byte[]'!"},
      {"bytes huge length", {1, 2}, [](Packet& p) { p.ReadBytes(0x7FFFFFFF); }, "Could not read value of type 'byte[]'!"},
      {"string without count", {1, 0}, [](Packet& p) { p.ReadString(); }, "Could not read value of type 'string'!"},
      {"string negative count", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, [](Packet& p) { p.ReadString(); }, "Could not read value of type 'string'!"},
      {"string count past the end", {5, 0, 0, 0, 'a', 'b'}, [](Packet& p) { p.ReadString(); }, "Could not read value of type 'string'!"},
      {"string count of 2 GiB", {0xFF, 0xFF, 0xFF, 0x7F}, [](Packet& p) { p.ReadString(); }, "Could not read value of type 'string'!"},
  };
  for (const auto& c : cases) {
    Packet p{Bytes(c.bytes)};
    // Only PacketError is caught, so an exception of another type escapes and fails the test.
    try {
      c.read(p);
      ADD_FAILURE() << c.name << ": read did not fail";
    } catch (const PacketError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
    EXPECT_EQ(p.ReadPos(), 0) << c.name;
  }
}

TEST(PacketReading, ZeroLengthBytesAtTheEndIsEmpty) {
  Packet p(Bytes{1, 2, 3, 4});
  // Moves the position to the end, where a read of one byte would fail but a read of none must
  // succeed.
  p.ReadInt();
  EXPECT_TRUE(p.ReadBytes(0).empty());
}

TEST(PacketBuffer, SetBytesResetAndDispose) {
  Packet p;
  p.SetBytes(Bytes{8, 0, 0, 0});
  EXPECT_EQ(p.ReadInt(), 8);
  p.SetBytes(Bytes{1, 2});
  EXPECT_EQ(p.Length(), 6);
  EXPECT_EQ(p.UnreadLength(), 2) << "appending leaves the read position";
  // Reset(false) keeps the bytes and steps back four, from 4 to 0. The second call would reach -4
  // and has to stop at 0.
  p.Reset(false);
  EXPECT_EQ(p.ReadPos(), 0) << "un-reads the length word";
  p.Reset(false);
  EXPECT_EQ(p.ReadPos(), 0) << "never below the start";
  p.Reset(true);
  EXPECT_EQ(p.Length(), 0);
  EXPECT_EQ(p.ReadPos(), 0);

  // Gives Dispose something to drop, so the zero length afterwards is its doing and not left over
  // from the reset.
  p.Write(std::int32_t{5});
  p.Dispose();
  EXPECT_TRUE(p.disposed());
  EXPECT_EQ(p.Length(), 0);
  p.Dispose();  // harmless
  EXPECT_TRUE(p.disposed());
}

}  // namespace
}  // namespace kx::realtime
