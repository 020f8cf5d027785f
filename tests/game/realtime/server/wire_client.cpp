/*
 * Plays the second player with plain socket calls on the test's own thread. Connect comes first:
 * it reads the server's opening frame and sends its token back. After that Request writes one
 * frame, and Await reads until the wanted id turns up. Incoming bytes pass through Frame, which
 * gathers them in `inbox_` until a whole frame is there, and Reader then decodes the values from
 * left to right.
 */
#include "wire_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace kx::realtime::test {

// Least significant byte first: 07 00 00 00 gives 7 and FF FF FF FF gives -1. The sum is built
// unsigned so that shifting into the top bit is well defined, and at() throws when the bytes run
// out.
std::int32_t Reader::I32() {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b.at(at++)) << (8 * i);
  return static_cast<std::int32_t>(v);
}

std::int64_t Reader::I64() {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(b.at(at++)) << (8 * i);
  return static_cast<std::int64_t>(v);
}

bool Reader::Bool() { return b.at(at++) != 0; }

std::string Reader::Str() {
  const auto n = static_cast<std::size_t>(I32());
  std::string s(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
  at += n;
  return s;
}

WireClient::~WireClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool WireClient::Connect(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
  auto hello = Frame(Ms(5000));
  // Three words of four bytes, the length, the type and the client id, stand before the token.
  if (!hello || hello->size() < 12) return false;
  Reader r{*hello};
  r.I32();
  if (r.I32() != 1) return false;
  r.I32();  // client id
  const std::string token = r.Str();
  const Bytes reply = TcpFrame(1, WireText(token));
  return ::send(fd_, reply.data(), reply.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply.size());
}

bool WireClient::Request(std::int32_t id, const Bytes& body) {
  const Bytes frame = TcpFrame(3, Cat({Le32(id), body}));
  return ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
}

// Returns one frame with its length word still in front. TCP may deliver half a frame or several
// at once, so bytes beyond the frame stay in `inbox_` for the next call. The length counts what
// follows the word: 20 means 24 bytes in all.
std::optional<Bytes> WireClient::Frame(Ms timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (inbox_.size() >= 4) {
      Reader r{inbox_};
      const auto length = static_cast<std::size_t>(r.I32());
      if (inbox_.size() >= 4 + length) {
        Bytes frame(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(4 + length));
        inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(4 + length));
        return frame;
      }
    }
    const auto left = std::chrono::duration_cast<Ms>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) != 1) return std::nullopt;
    std::uint8_t buf[8192];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    // Zero means that the server closed the connection, a negative value an error; both end the
    // wait early.
    if (n <= 0) return std::nullopt;
    inbox_.insert(inbox_.end(), buf, buf + n);
  }
}

// One deadline covers all the frames passed over. Those are thrown away, so a push that arrives
// while another id is awaited cannot be fetched later.
std::optional<Answer> WireClient::Await(std::int32_t id, Ms timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<Ms>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto frame = Frame(left);
    if (!frame) return std::nullopt;
    Reader r{*frame};
    r.I32();
    if (r.I32() != 3) continue;
    Answer a;
    a.id = r.I32();
    if (a.id != id) continue;
    a.body.assign(frame->begin() + 12, frame->end());
    return a;
  }
}

}  // namespace kx::realtime::test
