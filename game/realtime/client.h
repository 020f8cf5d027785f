#pragma once
// Transport of the realtime client: one TCP stream and one UDP socket to the realtime
// server. All socket work runs on the client's own I/O thread; received frames reach
// the main thread through `Threading`.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "game/realtime/packet.h"
#include "game/realtime/settings.h"

namespace kx::realtime {

class Client : public Component {
 public:
  /// Size of one socket read and of the socket buffers, bytes.
  static constexpr std::int32_t dataBufferSize = 4096;
  /// How long `ConnectToServer` waits for the TCP connect, milliseconds.
  static constexpr std::int32_t connectTimeout = 5000;

  /// Handler of one received frame, given the packet positioned after the type word.
  using PacketHandler = std::function<void(Packet&)>;

  /// `timeout` bounds the connect wait (tests shorten it).
  explicit Client(std::chrono::milliseconds timeout = std::chrono::milliseconds(connectTimeout));
  ~Client() override;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  /// The recorded instance; when none is recorded, the first `Client` in the current
  /// engine's objects; when there is none, a new object "Client" with one. Initialized
  /// before it is returned. A second client is simply not the recorded instance.
  static Client& instance();
  /// The recorded instance or null.
  static Client* current();

  /// First call only: loads the settings asset (a failure is logged and leaves no
  /// settings), keeps the object across scene loads, and replaces every `Threading`
  /// component with exactly one on this object.
  void Initialize();
  /// Main thread. Does nothing while connected or connecting. Otherwise connects to the
  /// settings' address, waiting at most the connect time-out; a refused, failed or
  /// timed-out connect raises the connection result false before this returns. A connect
  /// that completes after the time-out is closed and reports nothing.
  void ConnectToServer();
  /// Any thread. When connected: marks the client disconnected, closes both sockets and
  /// raises `OnDisconnectedFromServer` on the calling thread. Runs once per connection
  /// whichever thread notices first.
  void Disconnect();
  /// Main thread: stores the handshake values and raises the connection result true.
  void ConnectionResponse(std::int32_t id, std::string sendToken, std::string receiveToken);

  /// Main thread, from the handshake: the client id assigned by the server.
  std::int32_t id() const { return id_; }
  /// "xxxxx" until the handshake, then the 11-character token made here.
  const std::string& sendToken() const { return sendToken_; }
  /// "xxxxx" until the handshake, then the server's token.
  const std::string& receiveToken() const { return receiveToken_; }
  bool isConnected() const { return isConnected_.load(); }
  bool isConnecting() const { return connecting_.load(); }
  /// Main thread: connected, and the handshake of this connection has been dispatched.
  bool isHandshaken() const;
  const std::optional<Settings>& settings() const { return settings_; }
  /// Replaces the settings (tests and tools; the game reads the asset).
  void SetSettings(std::optional<Settings> settings);

  class TCP {
   public:
    /// Copies the packet's bytes and queues them for writing; returns at once. Writes
    /// go out whole and in call order. Without a connection nothing is sent.
    void SendData(const Packet& packet);

   private:
    friend class Client;
    explicit TCP(Client& owner) : owner_(owner) {}
    Client& owner_;
  };

  class UDP {
   public:
    /// Puts the client id in front, then sends the packet as one datagram when the UDP
    /// socket is open. Send errors are logged.
    void SendData(Packet& packet);
    /// Opens the UDP socket on `port` (the TCP socket's local port) toward the server,
    /// starts receiving and says hello with the 4-byte client id.
    void Connect(std::uint16_t port);

   private:
    friend class Client;
    explicit UDP(Client& owner) : owner_(owner) {}
    Client& owner_;
  };

  TCP tcp{*this};
  UDP udp{*this};

  /// Packet type to handler, rebuilt by every connect.
  static const std::map<std::int32_t, PacketHandler>& packetHandlers();
  /// Main thread: the handshake frame of the current connection (`Receiver.Initialization`).
  void Handshake(Packet& packet);
  /// The local port of the TCP socket of the current connection (0 when none).
  std::uint16_t tcpLocalPort() const { return tcpLocalPort_.load(); }
  /// Received frames (and their bytes) waiting for the main thread, of every connection.
  std::size_t HeldFrames() const;
  std::size_t HeldBytes() const;

 protected:
  void Awake() override { Initialize(); }
  /// Also the app quitting: the connection is closed and the disconnect raised.
  void OnDestroy() override { Disconnect(); }
  void AfterDestroy() override;

 private:
  static inline Handle<Client> instance_;
  struct Impl;
  void InstallThreading();
  void DispatchFrame(std::uint64_t generation, std::vector<std::uint8_t>& frame);

  std::chrono::milliseconds timeout_;
  std::int32_t id_ = 0;
  std::string sendToken_ = "xxxxx";
  std::string receiveToken_ = "xxxxx";
  std::atomic<bool> isConnected_{false};
  std::atomic<bool> connecting_{false};
  std::atomic<std::uint16_t> tcpLocalPort_{0};
  bool initialized_ = false;
  bool threadingInstalled_ = false;
  std::optional<Settings> settings_;
  std::uint64_t handshakenGeneration_ = 0;  // main thread
  std::uint64_t dispatchGeneration_ = 0;    // main thread: connection of the frame being dispatched
  std::shared_ptr<Impl> impl_;
};

}  // namespace kx::realtime
