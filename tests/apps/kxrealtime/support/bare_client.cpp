/*
 * Talks to the server over a plain blocking loopback socket, so tests can send both proper
 * requests and broken bytes. The constructor connects, reads the server's hello and, if asked,
 * sends its token back. Send wraps a request and writes it; ReadSome receives bytes and queues the
 * whole frames found in them, and Await picks an answer from that queue. Login, Sync and Result
 * are pairs of Send and Await. There is no reading thread, so bytes are taken in only while a
 * caller waits.
 */
#include "tests/apps/kxrealtime/support/bare_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kx::rtserver::test {

using realtime::Packet;
using realtime::RequestsID;

// Nothing is thrown when the connection is refused: the descriptor is set to -1, and later sends
// and reads do nothing. With reply false the handshake is left unanswered.
BareClient::BareClient(std::uint16_t port, bool reply) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  const auto until = std::chrono::steady_clock::now() + Ms(5000);
  while (frames_.empty() && std::chrono::steady_clock::now() < until && ReadSome(Ms(100))) {
  }
  if (frames_.empty()) return;
  Packet hello(std::move(frames_.front()));
  frames_.pop_front();
  if (hello.ReadInt() != 1) return;
  clientID_ = hello.ReadInt();
  token_ = hello.ReadString();
  if (reply) {
    Packet answer(Packet::ID::INITIALIZATION);
    answer.Write(token_);
    answer.WriteLength();
    SendRaw(answer.ToArray());
  }
}

BareClient::~BareClient() {
  if (fd_ >= 0) ::close(fd_);
}

void BareClient::SendRaw(const std::vector<std::uint8_t>& bytes) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error, where a SIGPIPE would end the test process.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void BareClient::Send(Packet request) {
  request.SetID(static_cast<std::int32_t>(Packet::ID::CUSTOM));
  // The length is written last, once the packet is complete.
  request.WriteLength();
  SendRaw(request.ToArray());
}

// False once the stream has ended.
bool BareClient::ReadSome(Ms timeout) {
  if (fd_ < 0 || eof_) return false;
  pollfd p{fd_, POLLIN, 0};
  // A quiet timeout also returns true, since the stream is still open.
  if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return true;
  std::uint8_t buffer[65536];
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  // An orderly end and a receive error both count as the end, and the flag keeps it so for later
  // calls.
  if (n <= 0) return !(eof_ = true);
  const auto result = assembler_.Feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)),
                                      [this](std::vector<std::uint8_t>&& f) { frames_.push_back(std::move(f)); });
  if (result != realtime::FrameAssembler::Result::Ok) throw std::runtime_error("the server sent a bad frame length");
  return true;
}

std::optional<Packet> BareClient::Await(RequestsID id, Ms timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Frames with another id stay queued, so a later Await can still find them.
    for (auto it = frames_.begin(); it != frames_.end(); ++it) {
      Packet p{std::span<const std::uint8_t>(*it)};
      if (p.ReadInt() != static_cast<std::int32_t>(Packet::ID::CUSTOM)) continue;
      if (p.ReadInt() != static_cast<std::int32_t>(id)) continue;
      frames_.erase(it);
      return p;
    }
    if (std::chrono::steady_clock::now() >= until || !ReadSome(Ms(50))) return std::nullopt;
  }
}

bool BareClient::ClosedWithin(Ms timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until)
    if (!ReadSome(Ms(50))) return true;
  return false;
}

realtime::Data::InitializationData BareClient::Login(const std::string& device, const std::string& password,
                                                     const std::string& username, Ms timeout) {
  Send(realtime::Requests::Auth(device, password, username));
  auto answer = Await(RequestsID::AUTH, timeout);
  if (!answer) throw std::runtime_error("no login answer");
  return realtime::Requests::ReadAuthAnswer(*answer);
}

realtime::Data::UserData BareClient::Sync(const std::string& device) {
  Send(realtime::Requests::Sync(device));
  auto answer = Await(RequestsID::SYNC);
  if (!answer) throw std::runtime_error("no sync answer");
  return realtime::Requests::ReadSyncAnswer(*answer);
}

std::int32_t BareClient::Result(Packet request, RequestsID id) {
  Send(std::move(request));
  auto answer = Await(id);
  if (!answer) throw std::runtime_error("no answer");
  return realtime::Requests::ReadResult(*answer);
}

}  // namespace kx::rtserver::test
