/*
 * Feeds byte streams to the assembler in chosen pieces and checks which frames come out, what
 * stays buffered and which result is returned. Frame builds the wire form, Unframed the same bytes
 * without the length word, which is what the sink must receive, and Collector stores whatever the
 * sink is given. The tests cover where reads may be cut, lengths that are discarded or refused,
 * the cap on length and how much is kept between reads. A stream goes through a single assembler
 * in order, since an unfinished frame is carried from one Feed to the next.
 */
#include "game/realtime/frame_assembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kx::realtime {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Framing written out by hand here, apart from the client's Packet.
Bytes Frame(std::int32_t type, const Bytes& body) {
  // The length counts the type word and the body but not itself. Frame(2, {5, 0, 0, 0}) has length
  // 8 and takes 12 bytes: 8 0 0 0, 2 0 0 0, 5 0 0 0.
  const auto length = static_cast<std::uint32_t>(4 + body.size());
  Bytes out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(type) >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes Unframed(std::int32_t type, const Bytes& body) {
  Bytes f = Frame(type, body);
  return Bytes(f.begin() + 4, f.end());
}

// The sink captures this, so the Collector must stay alive and in place while a Feed uses it.
struct Collector {
  std::vector<Bytes> frames;
  FrameAssembler::FrameSink Sink() {
    return [this](Bytes&& f) { frames.push_back(std::move(f)); };
  }
};

TEST(FrameAssembler, EverySplitPointOfAThreeFrameStream) {
  const Bytes a = Frame(4, {0x7B, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'});
  const Bytes b = Frame(2, {5, 0, 0, 0});
  const Bytes c = Frame(3, {});
  Bytes stream = a;
  stream.insert(stream.end(), b.begin(), b.end());
  stream.insert(stream.end(), c.begin(), c.end());
  const std::vector<Bytes> expected = {Unframed(4, {0x7B, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'}), Unframed(2, {5, 0, 0, 0}),
                                       Unframed(3, {})};

  // The stream is 18 + 12 + 8 = 38 bytes, cut into [0, i), [i, j) and [j, end). Since j starts at
  // i and both may reach the end, empty pieces are covered as well as cuts inside a length word, a
  // type word or a body.
  for (std::size_t i = 0; i <= stream.size(); ++i) {
    for (std::size_t j = i; j <= stream.size(); ++j) {
      FrameAssembler assembler;
      Collector out;
      const std::span<const std::uint8_t> s(stream);
      ASSERT_EQ(assembler.Feed(s.subspan(0, i), out.Sink()), FrameAssembler::Result::Ok);
      ASSERT_EQ(assembler.Feed(s.subspan(i, j - i), out.Sink()), FrameAssembler::Result::Ok);
      ASSERT_EQ(assembler.Feed(s.subspan(j), out.Sink()), FrameAssembler::Result::Ok);
      ASSERT_EQ(out.frames, expected) << "split at " << i << " and " << j;
      EXPECT_EQ(assembler.Buffered(), 0u) << "split at " << i << " and " << j;
    }
  }
}

TEST(FrameAssembler, FrameLargerThanTheReadBufferArrivesOnceWhole) {
  // The stream is 12305 + 8 = 12313 bytes, so it takes three reads of 4096 and a last one of 25.
  // The first three must deliver nothing.
  Bytes body(3 * 4096 + 17);
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes stream = Frame(12, body);
  FrameAssembler assembler;
  Collector out;
  for (std::size_t at = 0; at < stream.size(); at += 4096) {
    const std::size_t n = std::min<std::size_t>(4096, stream.size() - at);
    ASSERT_EQ(assembler.Feed(std::span(stream).subspan(at, n), out.Sink()), FrameAssembler::Result::Ok);
    if (at + n < stream.size()) {
      EXPECT_TRUE(out.frames.empty());
    }
  }
  ASSERT_EQ(out.frames.size(), 1u);
  EXPECT_EQ(out.frames[0], Unframed(12, body));
}

TEST(FrameAssembler, ZeroOrNegativeLengthEmptiesTheBufferAndTheStreamGoesOn) {
  // The length is judged as a signed number: four 0xFF bytes are -1 and are treated like zero,
  // giving Ok and an empty buffer, not BadLength.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"zero", {0, 0, 0, 0, 7, 7, 7}},
      {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 1}},
      {"zero alone", {0, 0, 0, 0}},
  };
  for (const auto& [name, discard] : cases) {
    FrameAssembler assembler;
    Collector out;
    Bytes stream = Frame(2, {1, 0, 0, 0});
    stream.insert(stream.end(), discard.begin(), discard.end());
    EXPECT_EQ(assembler.Feed(stream, out.Sink()), FrameAssembler::Result::Ok) << name;
    EXPECT_EQ(assembler.Buffered(), 0u) << name << ": the rest of the read is dropped";
    // The bytes after the bad length went with it, so the next Feed is read from a fresh length
    // word.
    EXPECT_EQ(assembler.Feed(Frame(13, {5, 0, 0, 0, 6, 0, 0, 0}), out.Sink()), FrameAssembler::Result::Ok) << name;
    EXPECT_EQ(out.frames, (std::vector<Bytes>{Unframed(2, {1, 0, 0, 0}), Unframed(13, {5, 0, 0, 0, 6, 0, 0, 0})})) << name;
  }
}

TEST(FrameAssembler, LengthsOutOfRangeAreProtocolErrors) {
  // A length of 3 is positive but cannot hold the four-byte type word. The other two cases send no
  // body at all, so the length must be refused as soon as it is read, not after waiting for the
  // bytes it promises.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"shorter than the type word", {3, 0, 0, 0, 1, 2, 3}},
      {"one above the cap", {0x01, 0x00, 0x80, 0x00}},
      {"two GiB", {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& [name, bad] : cases) {
    FrameAssembler assembler;
    Collector out;
    Bytes stream = Frame(2, {1, 0, 0, 0});
    stream.insert(stream.end(), bad.begin(), bad.end());
    EXPECT_EQ(assembler.Feed(stream, out.Sink()), FrameAssembler::Result::BadLength) << name;
    EXPECT_EQ(out.frames.size(), 1u) << name << ": the good frame before it still arrives";
    EXPECT_EQ(assembler.Buffered(), 0u) << name;
  }
}

TEST(FrameAssembler, LengthAtTheCapIsAccepted) {
  // Four bytes are left for the type word, so the length field, and the frame handed to the sink,
  // are exactly kMaxFrameLength.
  Bytes body(FrameAssembler::kMaxFrameLength - 4, 0x5A);
  FrameAssembler assembler;
  Collector out;
  EXPECT_EQ(assembler.Feed(Frame(3, body), out.Sink()), FrameAssembler::Result::Ok);
  ASSERT_EQ(out.frames.size(), 1u);
  EXPECT_EQ(out.frames[0].size(), static_cast<std::size_t>(FrameAssembler::kMaxFrameLength));
}

TEST(FrameAssembler, TheCapIsTheOneGiven) {
  FrameAssembler assembler(65536);
  Collector out;
  EXPECT_EQ(assembler.Feed(Frame(3, Bytes(65536 - 4)), out.Sink()), FrameAssembler::Result::Ok);
  // One more body byte makes the length 65537, just over the cap given to the constructor.
  EXPECT_EQ(assembler.Feed(Frame(3, Bytes(65537 - 4)), out.Sink()), FrameAssembler::Result::BadLength);
  EXPECT_EQ(out.frames.size(), 1u);
}

TEST(FrameAssembler, BufferHoldsOnlyTheUnfinishedTail) {
  FrameAssembler assembler;
  Collector out;
  const Bytes f = Frame(13, {1, 0, 0, 0, 2, 0, 0, 0});
  // The frame is 16 bytes and the first chunk 21, which leaves the next frame's length word and
  // one byte of its type. The second Feed completes it, so each round delivers two frames and 1000
  // rounds give 2000. A buffer that kept consumed bytes would fail the check on Buffered.
  for (int round = 0; round < 1000; ++round) {
    Bytes chunk = f;
    chunk.insert(chunk.end(), f.begin(), f.begin() + 5);  // a frame and a piece of the next
    assembler.Feed(chunk, out.Sink());
    ASSERT_EQ(assembler.Buffered(), 5u);
    assembler.Feed(std::span(f).subspan(5), out.Sink());
    ASSERT_EQ(assembler.Buffered(), 0u);
  }
  EXPECT_EQ(out.frames.size(), 2000u);
}

}  // namespace
}  // namespace kx::realtime
