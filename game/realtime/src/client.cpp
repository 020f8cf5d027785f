#include "game/realtime/client.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <deque>
#include <future>
#include <thread>

#include <asio/connect.hpp>
#include <asio/dispatch.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/realtime/frame_assembler.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/receiver.h"
#include "game/realtime/repeated_log.h"
#include "game/realtime/threading.h"
#include "game/realtime/tools.h"

namespace kx::realtime {
namespace {

// How one connect attempt ended; decided once, by whichever of the waiting thread and
// the connect callback gets there first.
enum Attempt : int { kPending, kConnected, kFailed, kAbandoned };

std::map<std::int32_t, Client::PacketHandler>& Handlers() {
  static std::map<std::int32_t, Client::PacketHandler> handlers;
  return handlers;
}

void RebuildHandlers() {
  using ID = Packet::ID;
  auto& h = Handlers();
  h = {
      {static_cast<std::int32_t>(ID::INITIALIZATION), Receiver::Initialization},
      {static_cast<std::int32_t>(ID::NULL_), Receiver::ReceiveNull},
      {static_cast<std::int32_t>(ID::CUSTOM), Receiver::ReceiveCustom},
      {static_cast<std::int32_t>(ID::STRING), Receiver::ReceiveString},
      {static_cast<std::int32_t>(ID::BOOLEAN), Receiver::ReceiveBoolean},
      {static_cast<std::int32_t>(ID::FLOAT), Receiver::ReceiveFloat},
      {static_cast<std::int32_t>(ID::LONG), Receiver::ReceiveLong},
      {static_cast<std::int32_t>(ID::SHORT), Receiver::ReceiveShort},
      {static_cast<std::int32_t>(ID::VECTOR3), Receiver::ReceiveVector3},
      {static_cast<std::int32_t>(ID::QUATERNION), Receiver::ReceiveQuaternion},
      {static_cast<std::int32_t>(ID::BYTE), Receiver::ReceiveByte},
      {static_cast<std::int32_t>(ID::BYTES), Receiver::ReceiveBytes},
      {static_cast<std::int32_t>(ID::INTEGER), Receiver::ReceiveInteger},
  };
}

// The bounds of one connection, taken from the settings when it is made.
struct Limits {
  std::int32_t maxFrameLength = FrameAssembler::kMaxFrameLength;
  std::size_t maxQueuedFrames = 8192;
  std::size_t maxQueuedBytes = 16u << 20;
  std::size_t maxSendBytes = 16u << 20;
  std::chrono::milliseconds writeStall{15000};
};

// Received frames of one connection that wait for the main thread. Past the bound the
// connection stops reading; the main thread restarts it once half has drained.
struct Backlog {
  explicit Backlog(const Limits& l) : limits(l) {}
  const Limits limits;
  std::atomic<std::size_t> frames{0}, bytes{0};
  std::atomic<bool> tcpPaused{false}, udpPaused{false};

  bool Full() const { return frames.load() >= limits.maxQueuedFrames || bytes.load() >= limits.maxQueuedBytes; }
  bool Drained() const {
    return frames.load() * 2 <= limits.maxQueuedFrames && bytes.load() * 2 <= limits.maxQueuedBytes;
  }
};

// One TCP stream and its UDP socket; a connect makes a new one. Touched only on the I/O
// thread, apart from `attempt`, `settled` and `backlog`.
struct Connection {
  Connection(asio::io_context& io, std::uint64_t gen, const Limits& l)
      : tcp(io), udp(io), stall(io), limits(l), assembler(l.maxFrameLength), backlog(std::make_shared<Backlog>(l)), generation(gen) {}

  asio::ip::tcp::socket tcp;
  asio::ip::udp::socket udp;
  asio::steady_timer stall;  // runs while a TCP write makes no progress
  asio::ip::udp::endpoint server;
  asio::ip::udp::endpoint sender;
  const Limits limits;
  FrameAssembler assembler;
  const std::shared_ptr<Backlog> backlog;  // shared with the frames on their way
  std::array<std::uint8_t, Client::dataBufferSize> receiveBuffer{};
  std::vector<std::uint8_t> datagram = std::vector<std::uint8_t>(65536);
  std::deque<std::vector<std::uint8_t>> tcpOut, udpOut;
  std::size_t tcpOutBytes = 0;   // not yet written, of every queued TCP send
  std::size_t tcpOutOffset = 0;  // bytes of the front send already written
  bool tcpWriting = false, udpWriting = false;
  bool udpOpen = false;
  bool closed = false;
  std::atomic<int> attempt{kPending};
  std::promise<void> settled;
  const std::uint64_t generation;
};
using ConnectionPtr = std::shared_ptr<Connection>;

// Opens `socket` on a descriptor made close-on-exec, so a started browser or helper never
// inherits it.
template <typename Socket, typename Protocol>
void OpenCloseOnExec(Socket& socket, const Protocol& protocol, asio::error_code& ec) {
  const int fd = ::socket(protocol.family(), protocol.type() | SOCK_CLOEXEC, protocol.protocol());
  if (fd < 0) {
    ec = asio::error_code(errno, asio::system_category());
    return;
  }
  socket.assign(protocol, fd, ec);
  if (ec) ::close(fd);
}

}  // namespace

struct Client::Impl : std::enable_shared_from_this<Client::Impl> {
  explicit Impl(Client& c) : owner(c), work(asio::make_work_guard(io)) {
    thread = std::thread([this] {
      for (;;) {
        try {
          io.run();
          return;
        } catch (const std::exception& e) {
          LogError(std::string("KX: realtime socket thread error: ") + e.what());
        }
      }
    });
  }

  void Shutdown() {
    asio::post(io, [this] {
      if (current) Close(*current);
      current.reset();
    });
    work.reset();
    thread.join();
  }

  bool OnIoThread() const { return std::this_thread::get_id() == thread.get_id(); }
  bool Live(const ConnectionPtr& c) const { return c == current && !c->closed; }

  static void Close(Connection& c) {
    if (c.closed) return;
    c.closed = true;
    asio::error_code ignored;
    c.tcp.close(ignored);
    c.udp.close(ignored);
    c.stall.cancel();
    c.assembler.Clear();
    c.tcpOut.clear();
    c.udpOut.clear();
  }

  // The connection failed or sent something that cannot be trusted.
  void Lost(const ConnectionPtr& c) {
    if (Live(c)) owner.Disconnect();
  }

  void BeginConnect(const ConnectionPtr& c, const asio::ip::tcp::endpoint& target) {
    if (current) Close(*current);
    current = c;
    if (c->attempt.load() == kAbandoned) return;
    asio::error_code ec;
    OpenCloseOnExec(c->tcp, target.protocol(), ec);
    if (!ec) ReserveUdpPort(*c, target);
    if (!ec) c->tcp.set_option(asio::socket_base::send_buffer_size(dataBufferSize), ec);
    if (!ec) c->tcp.set_option(asio::socket_base::receive_buffer_size(dataBufferSize), ec);
    if (ec) {
      Settle(c, kFailed);
      return;
    }
    c->tcp.async_connect(target, [this, c](const asio::error_code& error) {
      if (error) {
        Settle(c, kFailed);
        return;
      }
      asio::error_code local;
      const auto endpoint = c->tcp.local_endpoint(local);
      int expected = kPending;
      if (local || !c->attempt.compare_exchange_strong(expected, kConnected)) {
        // Too late (the waiting thread gave up) or unusable: close, report nothing here.
        Settle(c, kFailed);
        return;
      }
      owner.tcpLocalPort_.store(endpoint.port());
      owner.connecting_.store(false);
      owner.isConnected_.store(true);
      c->settled.set_value();
      Read(c);
    });
  }

  // The UDP half is bound to the TCP socket's local port. Left to chance, another program
  // (or another client on this machine) may already hold that port for UDP, and the
  // connection would fail after its handshake. So the UDP port is taken first and the TCP
  // socket bound to the same number; when no such pair can be had, the TCP port is left to
  // the system and the UDP half binds it after the handshake, as it would otherwise.
  static void ReserveUdpPort(Connection& c, const asio::ip::tcp::endpoint& target) {
    const auto any = target.address().is_v6() ? asio::ip::address(asio::ip::address_v6::any())
                                              : asio::ip::address(asio::ip::address_v4::any());
    for (int tries = 0; tries < 8; ++tries) {
      asio::error_code ec, ignored;
      c.udp.close(ignored);
      OpenCloseOnExec(c.udp, asio::ip::udp::endpoint(any, 0).protocol(), ec);
      if (!ec) c.udp.bind(asio::ip::udp::endpoint(any, 0), ec);
      const auto reserved = ec ? asio::ip::udp::endpoint() : c.udp.local_endpoint(ec);
      if (!ec) c.tcp.bind(asio::ip::tcp::endpoint(any, reserved.port()), ec);
      if (!ec) return;
    }
    asio::error_code ignored;
    c.udp.close(ignored);
  }

  // Ends an attempt that did not connect: the socket is closed and the waiting thread woken.
  static void Settle(const ConnectionPtr& c, int outcome) {
    int expected = kPending;
    c->attempt.compare_exchange_strong(expected, outcome);
    Close(*c);
    c->settled.set_value();
  }

  void Read(const ConnectionPtr& c) {
    c->tcp.async_read_some(asio::buffer(c->receiveBuffer), [this, c](const asio::error_code& error, std::size_t n) {
      if (!Live(c)) return;
      if (error || n == 0) {
        Lost(c);
        return;
      }
      const auto result = c->assembler.Feed(std::span(c->receiveBuffer.data(), n),
                                            [&](std::vector<std::uint8_t>&& frame) { Queue(c, std::move(frame)); });
      if (result == FrameAssembler::Result::BadLength) {
        LogWarning("KX: realtime stream sent a frame length out of range; disconnecting");
        Lost(c);
        return;
      }
      if (!Pause(c, c->backlog->tcpPaused)) Read(c);
    });
  }

  // After a read: true when the backlog is full and reading stops until the main thread
  // restarts it. The recheck closes the race with a main thread that drained meanwhile.
  static bool Pause(const ConnectionPtr& c, std::atomic<bool>& paused) {
    if (!c->backlog->Full()) return false;
    paused.store(true);
    if (!c->backlog->Drained()) return true;
    return !paused.exchange(false);  // already cleared: the main thread restarts the read
  }

  // Main thread, as a frame leaves the backlog. The connection is only touched on the I/O
  // thread, so the restart goes there.
  void Release(Backlog& backlog, const std::weak_ptr<Connection>& connection, std::size_t bytes) {
    backlog.frames.fetch_sub(1);
    backlog.bytes.fetch_sub(bytes);
    heldFrames.fetch_sub(1);
    heldBytes.fetch_sub(bytes);
    if (!backlog.Drained()) return;
    const bool tcp = backlog.tcpPaused.exchange(false);
    const bool udp = backlog.udpPaused.exchange(false);
    if (!tcp && !udp) return;
    asio::post(io, [self = shared_from_this(), connection, tcp, udp] {
      const ConnectionPtr c = connection.lock();
      if (!c || !self->Live(c)) return;
      if (tcp) self->Read(c);
      if (udp && c->udpOpen) self->Receive(c);
    });
  }

  void Receive(const ConnectionPtr& c) {
    c->udp.async_receive_from(asio::buffer(c->datagram), c->sender, [this, c](const asio::error_code& error, std::size_t n) {
      if (!Live(c)) return;
      if (error) {
        LogWarning("KX: realtime UDP receive failed (" + error.message() + "); disconnecting");
        Lost(c);
        return;
      }
      if (c->sender != c->server) {  // not the server's: not ours to read
        Receive(c);
        return;
      }
      const std::uint8_t* data = c->datagram.data();
      const std::int32_t length = n >= 4 ? LoadInt32(data) : 0;
      if (n < 4 || length < FrameAssembler::kMinFrameLength || length > c->limits.maxFrameLength ||
          static_cast<std::size_t>(length) > n - 4) {
        LogWarning("KX: realtime datagram shorter than its length; disconnecting");
        Lost(c);
        return;
      }
      Queue(c, std::vector<std::uint8_t>(data + 4, data + 4 + length));
      if (!Pause(c, c->backlog->udpPaused)) Receive(c);
    });
  }

  void OpenUdp(const ConnectionPtr& c, std::uint16_t port) {
    if (!Live(c) || c->udpOpen) return;
    asio::error_code ec;
    const auto local = c->tcp.local_endpoint(ec);
    bool reserved = false;
    if (!ec && c->udp.is_open()) {
      asio::error_code unbound;
      reserved = c->udp.local_endpoint(unbound).port() == port && !unbound;
    }
    if (!ec && !reserved) {
      asio::error_code ignored;
      c->udp.close(ignored);
      OpenCloseOnExec(c->udp, c->server.protocol(), ec);
      if (!ec) c->udp.bind(asio::ip::udp::endpoint(local.address(), port), ec);
    }
    if (!ec) c->udp.connect(c->server, ec);
    if (ec) {
      LogError("KX: realtime UDP socket could not open: " + ec.message());
      Lost(c);
      return;
    }
    c->udpOpen = true;
    Receive(c);
  }

  // A received frame on its way to the main thread; it leaves the backlog when it is
  // dispatched or dropped, whichever way its queued action ends.
  // It holds no socket: it may outlive the client in the static queue.
  struct HeldFrame {
    HeldFrame(std::weak_ptr<Impl> i, const ConnectionPtr& c, std::vector<std::uint8_t>&& f)
        : impl(std::move(i)),
          backlog(c->backlog),
          connection(c),
          generation(c->generation),
          frame(std::move(f)),
          size(frame.size()) {}
    HeldFrame(const HeldFrame&) = delete;
    HeldFrame& operator=(const HeldFrame&) = delete;
    ~HeldFrame() {
      if (auto self = impl.lock()) self->Release(*backlog, connection, size);
    }
    std::weak_ptr<Impl> impl;
    std::shared_ptr<Backlog> backlog;
    std::weak_ptr<Connection> connection;
    const std::uint64_t generation;
    std::vector<std::uint8_t> frame;
    const std::size_t size;
  };

  void Queue(const ConnectionPtr& c, std::vector<std::uint8_t>&& frame) {
    c->backlog->frames.fetch_add(1);
    c->backlog->bytes.fetch_add(frame.size());
    heldFrames.fetch_add(1);
    heldBytes.fetch_add(frame.size());
    auto held = std::make_shared<HeldFrame>(weak_from_this(), c, std::move(frame));
    Threading::ExecuteOnMainThread([held] {
      if (auto self = held->impl.lock()) self->owner.DispatchFrame(held->generation, held->frame);
    });
  }

  void SendTcp(std::vector<std::uint8_t>&& bytes) {
    const ConnectionPtr& c = current;
    if (!c || !Live(c) || c->attempt.load() != kConnected) return;
    if (c->tcpOutBytes + bytes.size() > c->limits.maxSendBytes) {
      LogWarning("KX: the realtime server is not taking data (" + std::to_string(c->tcpOutBytes) +
                 " bytes waiting); disconnecting");
      Lost(c);
      return;
    }
    c->tcpOutBytes += bytes.size();
    c->tcpOut.push_back(std::move(bytes));
    if (!c->tcpWriting) WriteTcp(c);
  }

  // Writes what the kernel takes, piece by piece; the stall timer restarts with every
  // piece and ends the connection when none went out in time.
  void WriteTcp(const ConnectionPtr& c) {
    c->tcpWriting = true;
    ArmStall(c);
    const auto& front = c->tcpOut.front();
    c->tcp.async_write_some(asio::buffer(front.data() + c->tcpOutOffset, front.size() - c->tcpOutOffset),
                            [this, c](const asio::error_code& error, std::size_t n) {
                              c->tcpWriting = false;
                              if (c->closed) return;
                              if (error) {  // the read side notices a broken stream
                                c->stall.cancel();
                                return;
                              }
                              c->tcpOutOffset += n;
                              c->tcpOutBytes -= n;
                              if (c->tcpOutOffset == c->tcpOut.front().size()) {
                                c->tcpOut.pop_front();
                                c->tcpOutOffset = 0;
                              }
                              if (c->tcpOut.empty()) {
                                c->stall.cancel();
                              } else {
                                WriteTcp(c);
                              }
                            });
  }

  void ArmStall(const ConnectionPtr& c) {
    c->stall.expires_after(c->limits.writeStall);
    c->stall.async_wait([this, c](const asio::error_code& error) {
      if (error || !c->tcpWriting || !Live(c)) return;
      LogWarning("KX: a realtime write made no progress for " + std::to_string(c->limits.writeStall.count()) +
                 " ms; disconnecting");
      Lost(c);
    });
  }

  void SendUdp(std::vector<std::uint8_t>&& bytes) {
    const ConnectionPtr& c = current;
    if (!c || !Live(c) || !c->udpOpen) return;
    c->udpOut.push_back(std::move(bytes));
    if (!c->udpWriting) WriteUdp(c);
  }

  void WriteUdp(const ConnectionPtr& c) {
    c->udpWriting = true;
    c->udp.async_send(asio::buffer(c->udpOut.front()), [this, c](const asio::error_code& error, std::size_t) {
      c->udpWriting = false;
      if (c->closed) return;
      c->udpOut.pop_front();
      if (error) LogError("Error sending data to server via UDP: " + error.message());
      if (!c->udpOut.empty()) WriteUdp(c);
    });
  }

  Client& owner;
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::thread thread;
  ConnectionPtr current;                                 // I/O thread only
  std::atomic<std::uint64_t> generation{0};              // of the newest connection
  std::atomic<std::size_t> heldFrames{0}, heldBytes{0};  // received, not yet dispatched
  RepeatedLog receiveLog;                                // bad frames: a peer can send them at will
};

Client::Client(std::chrono::milliseconds timeout) : timeout_(timeout), impl_(std::make_shared<Impl>(*this)) {}

Client::~Client() {
  Disconnect();
  impl_->Shutdown();
}

void Client::AfterDestroy() {
  if (instance_.Refers(this)) instance_.reset();
}

Client* Client::current() { return instance_.Get(); }

Client& Client::instance() {
  if (!instance_) {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("the realtime client needs a running engine");
    Client* found = engine->FindObjectOfType<Client>();
    instance_ = found ? found : engine->CreateObject("Client")->AddComponent<Client>();
  }
  instance_->Initialize();
  return *instance_;
}

void Client::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  settings_ = FindSettings();
  InstallThreading();
}

void Client::InstallThreading() {
  if (!gameObject() || threadingInstalled_) return;
  threadingInstalled_ = true;
  Engine& e = engine();
  e.DontDestroyOnLoad(gameObject());
  for (Threading* t : e.FindObjectsOfType<Threading>(true)) kx::Destroy(t);
  gameObject()->AddComponent<Threading>();
}

void Client::SetSettings(std::optional<Settings> settings) {
  settings_ = std::move(settings);
  initialized_ = true;
  InstallThreading();
}

const std::map<std::int32_t, Client::PacketHandler>& Client::packetHandlers() { return Handlers(); }

void Client::ConnectToServer() {
  if (isConnected_.load() || connecting_.load()) return;
  if (impl_->OnIoThread()) {
    LogError("KX: a realtime connect cannot wait on the socket thread; call it from the main thread");
    return;
  }
  connecting_.store(true);
  RebuildHandlers();

  std::optional<asio::ip::tcp::endpoint> target;
  if (settings_) {
    asio::error_code ec;
    const auto address = asio::ip::make_address(settings_->ip(), ec);
    if (!ec && settings_->port() > 0 && settings_->port() <= 65535)
      target.emplace(address, static_cast<std::uint16_t>(settings_->port()));
  }
  if (!target) {
    LogError("KX: the realtime server address is not set");
    connecting_.store(false);
    RealtimeNetworking::OnConnectingToServerResult.Raise(false);
    return;
  }

  Limits limits;
  limits.maxFrameLength = settings_->maxFrameLength();
  limits.maxQueuedFrames = static_cast<std::size_t>(std::max(1, settings_->maxQueuedFrames()));
  limits.maxQueuedBytes = static_cast<std::size_t>(std::max(1, settings_->maxQueuedBytes()));
  limits.maxSendBytes = static_cast<std::size_t>(std::max(1, settings_->maxSendBytes()));
  limits.writeStall = std::chrono::milliseconds(std::max(1, settings_->writeStallMs()));
  Threading::SetBudget(std::chrono::milliseconds(std::max(1, settings_->dispatchBudgetMs())));
  auto c = std::make_shared<Connection>(impl_->io, impl_->generation.fetch_add(1) + 1, limits);
  c->server = asio::ip::udp::endpoint(target->address(), target->port());
  auto settled = c->settled.get_future();
  asio::post(impl_->io, [impl = impl_, c, endpoint = *target] { impl->BeginConnect(c, endpoint); });

  if (settled.wait_for(timeout_) != std::future_status::ready) {
    int expected = kPending;
    if (c->attempt.compare_exchange_strong(expected, kAbandoned)) {
      asio::post(impl_->io, [c] { Impl::Close(*c); });
    } else {
      settled.wait();  // settled at the deadline
    }
  }
  if (c->attempt.load() == kConnected) return;
  connecting_.store(false);
  RealtimeNetworking::OnConnectingToServerResult.Raise(false);
}

void Client::Disconnect() {
  if (!isConnected_.exchange(false)) return;
  asio::dispatch(impl_->io, [impl = impl_] {
    if (impl->current) Impl::Close(*impl->current);
  });
  try {
    RealtimeNetworking::OnDisconnectedFromServer.Raise();
  } catch (const std::exception& e) {
    LogError(std::string("KX: a disconnect subscriber failed: ") + e.what());
  }
}

void Client::ConnectionResponse(std::int32_t id, std::string sendToken, std::string receiveToken) {
  id_ = id;
  sendToken_ = std::move(sendToken);
  receiveToken_ = std::move(receiveToken);
  RealtimeNetworking::OnConnectingToServerResult.Raise(true);
}

std::size_t Client::HeldFrames() const { return impl_->heldFrames.load(); }

std::size_t Client::HeldBytes() const { return impl_->heldBytes.load(); }

bool Client::isHandshaken() const {
  return isConnected_.load() && impl_ && handshakenGeneration_ != 0 && handshakenGeneration_ == impl_->generation.load();
}

void Client::DispatchFrame(std::uint64_t generation, std::vector<std::uint8_t>& frame) {
  // A connection that has gone says nothing more, whatever it sent before it went.
  if (generation != impl_->generation.load() || !isConnected_.load()) return;
  Packet packet(std::move(frame));
  struct DisposeAfter {
    Packet& p;
    ~DisposeAfter() { p.Dispose(); }
  } dispose{packet};
  std::int32_t type = 0;
  try {
    type = packet.ReadInt();
    const auto& handlers = Handlers();
    const auto handler = handlers.find(type);
    if (handler == handlers.end()) throw PacketError("no handler for realtime packet type " + std::to_string(type));
    dispatchGeneration_ = generation;
    handler->second(packet);
  } catch (const PacketError& e) {  // our own fixed texts, no frame content in them
    impl_->receiveLog.Error(std::to_string(type) + e.what(), std::string("KX: a realtime frame was dropped: ") + e.what());
  } catch (const nlohmann::json::exception& e) {
    // Its text quotes the input: only the error number is logged.
    impl_->receiveLog.Error("json", "KX: a realtime frame of type " + std::to_string(type) +
                                        " was dropped: JSON error " + std::to_string(e.id));
  } catch (const std::exception&) {
    impl_->receiveLog.Error("handler " + std::to_string(type),
                            "KX: a realtime frame of type " + std::to_string(type) + " was dropped: its handler failed");
  }
}

void Client::Handshake(Packet& packet) {
  const std::int32_t id = packet.ReadInt();
  std::string serverToken = packet.ReadString();
  const std::uint64_t generation = dispatchGeneration_;
  if (generation != impl_->generation.load() || !isConnected_.load() || handshakenGeneration_ == generation) {
    LogWarning("KX: ignored a realtime handshake that does not belong to the open connection");
    return;
  }
  handshakenGeneration_ = generation;
  ConnectionResponse(id, Tools::GenerateToken(), serverToken);

  Packet reply(Packet::ID::INITIALIZATION);
  reply.Write(serverToken);
  reply.WriteLength();
  tcp.SendData(reply);

  udp.Connect(tcpLocalPort());
  Packet hello;
  udp.SendData(hello);
}

void Client::TCP::SendData(const Packet& packet) {
  asio::post(owner_.impl_->io,
             [impl = owner_.impl_, bytes = packet.ToArray()]() mutable { impl->SendTcp(std::move(bytes)); });
}

void Client::UDP::SendData(Packet& packet) {
  packet.InsertInt(owner_.id_);
  asio::post(owner_.impl_->io,
             [impl = owner_.impl_, bytes = packet.ToArray()]() mutable { impl->SendUdp(std::move(bytes)); });
}

void Client::UDP::Connect(std::uint16_t port) {
  asio::post(owner_.impl_->io, [impl = owner_.impl_, port] {
    if (impl->current) impl->OpenUdp(impl->current, port);
  });
}

}  // namespace kx::realtime
