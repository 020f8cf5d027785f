/*
 * Plays the server's side of the protocol over plain POSIX sockets, one listener, one accepted
 * stream and one UDP socket. The helpers at the top build wire bytes, and the Peer methods send
 * and read them, waiting with poll against a deadline. Accept must succeed before any of the
 * stream methods are of use, since they all work on the one accepted connection. Failures come
 * back as false or an empty optional, so the test decides what they mean; only the constructor
 * throws.
 */
#include "peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kx::realtime::test {
namespace {

template <class U>
Bytes Little(U v) {
  Bytes out;
  // Shifting gives the same bytes on any host: 666 is 0x29A and becomes 9A 02 00 00.
  for (std::size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return out;
}

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A closed or failed socket also counts as readable here; the recv that follows tells the
// difference. A time-out or a poll error gives false.
bool WaitReadable(int fd, Ms timeout) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1;
}

std::uint16_t LocalPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// Resetting to -1 makes a second call do nothing, so the destructor can run after any of the Close
// methods.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Bytes Le32(std::int32_t v) { return Little(static_cast<std::uint32_t>(v)); }
Bytes Le16(std::int16_t v) { return Little(static_cast<std::uint16_t>(v)); }
Bytes Le64(std::int64_t v) { return Little(static_cast<std::uint64_t>(v)); }
// Sends the bit pattern, not a converted number: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
Bytes LeFloat(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return Little(bits);
}
// The prefix counts bytes, so "tok" becomes 03 00 00 00 followed by its three characters.
Bytes WireText(const std::string& ascii) {
  Bytes out = Le32(static_cast<std::int32_t>(ascii.size()));
  out.insert(out.end(), ascii.begin(), ascii.end());
  return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The length covers the type word and the body but not itself: a body of 4 bytes gives length 8
// and 12 bytes in all.
Bytes TcpFrame(std::int32_t type, const Bytes& body) {
  return Cat({Le32(static_cast<std::int32_t>(4 + body.size())), Le32(type), body});
}

// The kernel picks the TCP port and UDP then asks for the same number. If that is taken, both
// sockets are closed and, as udp_ is -1 again, the loop tries another port, up to 50 times.
Peer::Peer(int backlog) {
  for (int attempt = 0; attempt < 50 && udp_ < 0; ++attempt) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    auto any = Loopback(0);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 || ::listen(listen_, backlog) != 0)
      throw std::runtime_error("peer: cannot listen");
    port_ = LocalPort(listen_);
    udp_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    auto same = Loopback(port_);
    if (::bind(udp_, reinterpret_cast<sockaddr*>(&same), sizeof same) != 0) {
      CloseFd(udp_);
      CloseFd(listen_);
    }
  }
  if (udp_ < 0) throw std::runtime_error("peer: no port free for both TCP and UDP");
}

Peer::~Peer() {
  CloseFd(conn_);
  CloseFd(listen_);
  CloseFd(udp_);
}

bool Peer::Accept(Ms timeout) {
  if (!WaitReadable(listen_, timeout)) return false;
  // The old connection is dropped only once a new one is waiting, so a time-out leaves it in
  // place.
  CloseFd(conn_);
  sockaddr_in from{};
  socklen_t len = sizeof from;
  conn_ = ::accept(listen_, reinterpret_cast<sockaddr*>(&from), &len);
  clientPort_ = ntohs(from.sin_port);
  return conn_ >= 0;
}

// One deadline covers all the reads, however the bytes are split. Bytes read before a failure are
// lost, so the stream cannot be resumed at a frame boundary afterwards.
std::optional<Bytes> Peer::ReadExact(std::size_t n, Ms timeout) {
  Bytes out(n);
  std::size_t got = 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (got < n) {
    const auto left = std::chrono::duration_cast<Ms>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !WaitReadable(conn_, left)) return std::nullopt;
    const ssize_t r = ::recv(conn_, out.data() + got, n - got, 0);
    if (r <= 0) return std::nullopt;
    got += static_cast<std::size_t>(r);
  }
  return out;
}

std::optional<Bytes> Peer::ReadFrame(Ms timeout) {
  auto head = ReadExact(4, timeout);
  if (!head) return std::nullopt;
  // The top byte is widened to unsigned first, as shifting 0x80 or more by 24 would reach the sign
  // bit of an int.
  const std::uint32_t length = (*head)[0] | (*head)[1] << 8 | (*head)[2] << 16 | static_cast<std::uint32_t>((*head)[3]) << 24;
  // Lengths above 16 MiB are refused before ReadExact allocates a buffer of that size.
  if (length > (1u << 24)) return std::nullopt;
  auto rest = ReadExact(length, timeout);
  if (!rest) return std::nullopt;
  head->insert(head->end(), rest->begin(), rest->end());
  return head;
}

bool Peer::ClientClosed(Ms timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::uint8_t sink[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<Ms>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !WaitReadable(conn_, left)) return false;
    const ssize_t r = ::recv(conn_, sink, sizeof sink, 0);
    // Both an orderly end and a reset count as closed.
    if (r <= 0) return true;
  }
}

bool Peer::Send(const Bytes& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed stream into an error instead of a SIGPIPE that would end the test process.
    const ssize_t r = ::send(conn_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (r <= 0) return false;
    sent += static_cast<std::size_t>(r);
  }
  return true;
}

std::int32_t Peer::Flood(const std::function<Bytes(std::int32_t)>& frame, const std::atomic<bool>& stop) {
  std::int32_t n = 0;
  while (!stop.load()) {
    const Bytes f = frame(n);
    std::size_t sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + Ms(10000);
    while (sent < f.size()) {  // a frame begun is finished, even after the stop
      // A client that takes nothing for too long ends the flood; the unfinished frame is not
      // counted.
      if (std::chrono::steady_clock::now() > deadline) return n;
      pollfd p{conn_, POLLOUT, 0};
      if (::poll(&p, 1, 10) != 1) continue;
      // Without MSG_DONTWAIT the send could block until the whole rest fits, and the deadline
      // would not be checked.
      const ssize_t r = ::send(conn_, f.data() + sent, f.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (r <= 0) return n;
      sent += static_cast<std::size_t>(r);
    }
    ++n;
  }
  return n;
}

void Peer::CloseClient() { CloseFd(conn_); }
void Peer::CloseUdp() { CloseFd(udp_); }
void Peer::CloseListener() { CloseFd(listen_); }

std::optional<Datagram> Peer::ReceiveDatagram(Ms timeout) {
  if (!WaitReadable(udp_, timeout)) return std::nullopt;
  Datagram d;
  // Larger than any UDP payload, so a datagram is never cut short; the buffer is then shrunk to
  // the size received.
  d.bytes.resize(65536);
  sockaddr_in from{};
  socklen_t len = sizeof from;
  const ssize_t r = ::recvfrom(udp_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
  if (r < 0) return std::nullopt;
  d.bytes.resize(static_cast<std::size_t>(r));
  d.fromPort = ntohs(from.sin_port);
  return d;
}

// Goes out from the bound UDP socket, so the client sees the peer's own port as the source.
bool Peer::SendDatagram(const Bytes& bytes, std::uint16_t toPort) {
  const auto to = Loopback(toPort);
  return ::sendto(udp_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
         static_cast<ssize_t>(bytes.size());
}

// The socket is bound but never listens, and closing it gives the port back, so a connect there is
// refused rather than left hanging.
std::uint16_t UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  auto any = Loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
  const std::uint16_t port = LocalPort(fd);
  ::close(fd);
  return port;
}

}  // namespace kx::realtime::test
