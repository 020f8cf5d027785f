// The server's wire code against the game's Packet: each writes what the other reads.
#include <gtest/gtest.h>

#include "apps/kxrealtime/wire.h"
#include "game/realtime/packet.h"

namespace kx::rtserver {
namespace {

using realtime::Packet;

// Copies the packet's bytes into a string, so that they compare directly with what the server's
// classes give and take.
std::string Bytes(const Packet& p) {
  const auto& b = p.ToArray();
  return std::string(b.begin(), b.end());
}

TEST(ServerWire, FramesMatchTheGamesPacketByteForByte) {
  Packet game(Packet::ID::CUSTOM);
  game.Write(std::int32_t{7});
  game.Write(std::int64_t{-5});
  game.Write(true);
  game.Write("abc");
  game.Write("");
  game.WriteLength();
  EXPECT_EQ(std::move(FrameWriter(PacketType::Custom).Int32(7).Int64(-5).Bool(true).String("abc").String("")).Finish(),
            Bytes(game));
}

TEST(ServerWire, TextOutsideAsciiTravelsAsOneQuestionMarkPerUtf16Unit) {
  // UTF-16 needs one unit for U+00E9 and U+20AC but two for U+1F3C8, so the samples cover both
  // single units and a surrogate pair.
  for (const char* text : {"caf\xC3\xA9", "\xF0\x9F\x8F\x88 go", "\xE2\x82\xAC", "plain"}) {
    Packet game;
    game.Write(text);
    std::string ours = std::move(FrameWriter(PacketType::Custom).String(text)).Finish();
    // Finish puts a 4-byte length and a 4-byte type in front, which a Packet made without an id
    // lacks; the comparison starts after them.
    EXPECT_EQ(ours.substr(8), Bytes(game)) << text;
  }
}

TEST(ServerWire, ReadsWhatTheGameWritesAndRefusesWhatRunsShort) {
  Packet game;
  game.Write(std::int32_t{-2});
  game.Write(std::int64_t{1} << 40);
  game.Write(false);
  game.Write("hi");
  const std::string body = Bytes(game);
  FrameReader r(body);
  EXPECT_EQ(r.Int32(), -2);
  EXPECT_EQ(r.Int64(), std::int64_t{1} << 40);
  EXPECT_FALSE(r.Bool());
  EXPECT_EQ(r.String(16), "hi");
  EXPECT_EQ(r.Left(), 0u);
  EXPECT_THROW(r.Int32(), WireError);

  const std::string high = std::string("\x01\x00\x00\x00", 4) + "\xE9";
  EXPECT_EQ(FrameReader(high).String(4), "?") << "a byte past 7 bits reads as ?";
  const std::string negative("\xFF\xFF\xFF\xFF", 4);
  EXPECT_THROW(FrameReader(negative).String(4), WireError);
  // All five bytes are there, so only the bound of 4 can refuse this one. The next string fits its
  // bound of 16 but has two bytes of the five it promises.
  const std::string longer = std::string("\x05\x00\x00\x00", 4) + "hello";
  EXPECT_THROW(FrameReader(longer).String(4), WireError) << "past the bound";
  const std::string cut = std::string("\x05\x00\x00\x00", 4) + "he";
  EXPECT_THROW(FrameReader(cut).String(16), WireError) << "past the end";
}

TEST(ServerWire, CutterJoinsSplitFramesAndRefusesBadLengths) {
  Packet one(Packet::ID::CUSTOM);
  one.Write(std::int32_t{1});
  one.WriteLength();
  Packet two(Packet::ID::CUSTOM);
  two.Write("second");
  two.WriteLength();
  const std::string stream = Bytes(one) + Bytes(two);
  FrameCutter cutter(1024);
  std::vector<std::string> frames;
  std::string frame;
  for (char c : stream) {  // one byte per read: the worst split
    cutter.Feed(&c, 1);
    while (cutter.Next(frame)) frames.push_back(frame);
  }
  ASSERT_EQ(frames.size(), 2u);
  // Next leaves out the 4-byte length, so a cut frame begins with its type.
  EXPECT_EQ(frames[0], Bytes(one).substr(4));
  EXPECT_EQ(frames[1], Bytes(two).substr(4));
  EXPECT_EQ(cutter.Buffered(), 0u);

  // 3 is too short for the 4-byte type and 1025 is one past the cutter's limit. The length alone
  // must be enough to refuse a frame, as no body is fed.
  for (std::int32_t length : {0, 3, -1, 1025}) {
    FrameCutter bad(1024);
    bad.Feed(reinterpret_cast<const char*>(&length), 4);
    EXPECT_THROW(bad.Next(frame), WireError) << length;
  }
}

}  // namespace
}  // namespace kx::rtserver
