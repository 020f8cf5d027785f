/*
 * Runs the clan and chat server: a TCP listener whose connections each become a session, plus a
 * UDP socket on the same port. Bytes read are cut into frames, queued in the session's inbox and
 * handled one at a time by Pump and Handle, which call the state and queue the answers in the
 * outbox. The session table, the online index and the database calls belong to the one network
 * thread. Credential hashing goes to a thread pool, and its result is posted back before the
 * session's next frame is handled. A session must log in before other requests are served.
 */
#include "apps/kxrealtime/server.h"

#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <asio/write.hpp>
#include <nlohmann/json.hpp>

#include <sodium.h>

#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <unordered_map>

#include "apps/kxrealtime/answer_xml.h"
#include "apps/kxrealtime/database.h"
#include "apps/kxrealtime/realtime_state.h"
#include "apps/kxrealtime/request_ids.h"
#include "apps/kxrealtime/wire.h"
#include "engine/core/log.h"

namespace kx::rtserver {
namespace {

using asio::ip::tcp;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

// Bounds of the strings a request may carry.
constexpr std::size_t kDeviceMax = 128;
constexpr std::size_t kSecretMax = 128;
constexpr std::size_t kNameMax = 64;
constexpr std::size_t kEmailMax = 256;
constexpr std::size_t kClanTextMax = 256;
constexpr std::size_t kChatTextMax = 1024;
// The shifts give 524288 for the roster and 4194304 for the save copy.
constexpr std::size_t kRosterMax = 512 << 10;
constexpr std::size_t kSaveCopyMax = 4 << 20;
constexpr const char* kKickedText = "You were kicked from the clan.";

// Wall clock time, handed to the state as its clock. Session timings use the steady Clock instead,
// so setting the system clock does not disturb rate limits or the login deadline.
std::int64_t UnixMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Draws 11 characters from the 36 of the alphabet. The minus 1 drops the array's closing NUL: 37
// bytes, so the index runs from 0 to 35.
std::string HandshakeToken() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string token(11, 'a');
  for (char& c : token) c = kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
  return token;
}

// Accepts exactly 32 lowercase hex digits; uppercase digits fail the check.
bool IsDigest(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

FrameWriter Answer(RequestId id) {
  FrameWriter w(PacketType::Custom);
  w.Int32(static_cast<std::int32_t>(id));
  return w;
}

// One TCP connection and its queues. Each pending handler holds a shared pointer to it, so the
// object outlives its removal from the session table until the last handler has run.
struct Session {
  explicit Session(tcp::socket s, std::size_t maxFrame) : socket(std::move(s)), cutter(maxFrame) {}
  tcp::socket socket;
  std::int32_t id = 0;
  std::string token;
  asio::ip::address peer;
  std::array<char, 4096> readBuffer{};
  FrameCutter cutter;
  std::deque<std::string> inbox;
  bool busy = false;  // a hash is running for it: its frames wait, in order
  // The front frame is the one being written, so it must stay in place until its write completes.
  std::deque<std::string> outbox;
  std::size_t outBytes = 0;
  bool writing = false;
  bool closed = false;
  double allowance = 0;
  Clock::time_point lastFrame = Clock::now();
  // Set once per connection and not renewed by a login, so the login deadline counts from the
  // connect.
  Clock::time_point opened = Clock::now();
  int failedLogins = 0;
  // 0 means not logged in; Handle, SetOnline and Sweep all rely on that.
  std::int64_t account = 0;
  std::string device;
};
using SessionPtr = std::shared_ptr<Session>;

}  // namespace

// Handlers run on the thread that calls Run, so the members need no lock. Pool threads run just
// the work given to Offload and post back to io_.
class Server::Impl {
 public:
  // Binding happens here, so a port that cannot be had throws from the constructor and port() is
  // usable before Run. A hashThreads of 0 or less still gives one pool thread.
  Impl(const ServerOptions& o, const Censor& censor)
      : options_(o),
        db_(o.database),
        state_(db_, censor, o.joinGapMs, UnixMs),
        acceptor_(io_),
        udp_(io_),
        sweep_(io_),
        signals_(io_, SIGINT, SIGTERM),
        pool_(static_cast<std::size_t>(std::max(1, o.hashThreads))) {
    Bind();
  }

  // The port really bound, which matters when the options ask for port 0. It throws once Stop has
  // closed the acceptor.
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

  void Run() {
    signals_.async_wait([this](const asio::error_code& e, int) {
      // Stop cancels this wait, which then completes with an error and must not stop again.
      if (!e) Stop();
    });
    Accept();
    ReceiveDatagram();
    Sweep();
    io_.run();
    // Let the hashes finish, then run what they posted, so no handler outlives the sockets.
    pool_.join();
    // A stopped context runs nothing until it is restarted; without this the poll would return at
    // once and leave the posted hash results unhandled.
    io_.restart();
    io_.poll();
    // Uses CloseSocket rather than Close, because Close erases from sessions_ and would break this
    // loop.
    for (auto& [id, s] : sessions_) CloseSocket(*s);
    sessions_.clear();
    // Runs the reads and writes that closing the sockets aborted; they see the closed flag and
    // return, releasing their sessions.
    io_.poll();
  }

  // Posts the work, so the sockets and timers are touched on the network thread whichever thread
  // calls this.
  void Stop() {
    asio::post(io_, [this] {
      asio::error_code ignored;
      acceptor_.close(ignored);
      udp_.close(ignored);
      sweep_.cancel();
      acceptPause_.cancel();
      signals_.cancel();
      io_.stop();
    });
  }

 private:
  void Bind() {
    const auto address = asio::ip::make_address(options_.host);
    // Repeats only help with port 0: the system picks a free TCP port, but the same number may be
    // taken for UDP, so both are closed and another is tried, up to 50 times. A fixed port throws
    // on its first failure.
    for (int attempt = 0; attempt < 50; ++attempt) {
      asio::error_code e;
      acceptor_.open(address.is_v6() ? tcp::v6() : tcp::v4());
      acceptor_.set_option(tcp::acceptor::reuse_address(true));
      acceptor_.bind({address, options_.port}, e);
      if (!e) acceptor_.listen(asio::socket_base::max_listen_connections, e);
      if (!e) {
        udp_.open(address.is_v6() ? udp::v6() : udp::v4());
        // Takes the number from the acceptor, since options_.port may be 0 and both protocols must
        // share one port.
        udp_.bind({address, acceptor_.local_endpoint().port()}, e);
        if (!e) return;
        udp_.close();
      }
      acceptor_.close();
      if (options_.port != 0)
        throw std::runtime_error("cannot listen on port " + std::to_string(options_.port) + ": " + e.message());
    }
    throw std::runtime_error("cannot find a port free for both TCP and UDP");
  }

  void Accept() {
    acceptor_.async_accept([this](const asio::error_code& e, tcp::socket socket) {
      // Shutdown ends the chain here; otherwise a handler would start a new accept on a closed
      // acceptor.
      if (e == asio::error::operation_aborted || !acceptor_.is_open()) return;
      if (!e) {
        Open(std::move(socket));
        return Accept();
      }
      // Out of descriptors or memory: wait a little instead of spinning on the failure.
      LogWarning("kxrealtime: cannot accept a connection: " + e.message());
      acceptPause_.expires_after(std::chrono::milliseconds(200));
      acceptPause_.async_wait([this](const asio::error_code& w) {
        if (!w) Accept();
      });
    });
  }

  void Open(tcp::socket socket) {
    if (sessions_.size() >= options_.maxConnections) {
      asio::error_code ignored;
      socket.close(ignored);
      LogWarning("kxrealtime: a connection was refused: the server holds its most connections");
      return;
    }
    // Starts with the smaller frame limit, so a peer that has not logged in cannot make the server
    // buffer a large frame. LoggedIn raises it.
    auto s = std::make_shared<Session>(std::move(socket), options_.maxFrameBeforeLogin);
    asio::error_code ignored;
    s->socket.set_option(tcp::no_delay(true), ignored);
    // The peer may already be gone. The error code form then yields an empty address, where the
    // throwing form would carry the exception out of Run.
    s->peer = s->socket.remote_endpoint(ignored).address();
    s->id = nextId_++;
    s->token = HandshakeToken();
    s->allowance = options_.requestBurst;
    // Registered before the first Send, because Send can close the session and Close removes it
    // from this table.
    sessions_[s->id] = s;
    Send(s, std::move(FrameWriter(PacketType::Initialization).Int32(s->id).String(s->token)).Finish());
    Read(s);
  }

  void Read(const SessionPtr& s) {
    s->socket.async_read_some(asio::buffer(s->readBuffer), [this, s](const asio::error_code& e, std::size_t n) {
      if (s->closed) return;
      if (e) return Close(s, nullptr);
      try {
        s->cutter.Feed(s->readBuffer.data(), n);
        std::string frame;
        // Pump may close the session in the middle of a batch, so the flag is tested before each
        // frame is cut.
        while (!s->closed && s->cutter.Next(frame)) {
          // Tested before the push, so with a limit of 8 the ninth waiting frame closes the
          // connection.
          if (s->inbox.size() >= options_.maxQueuedFrames) return Close(s, "too many frames waiting");
          s->inbox.push_back(std::move(frame));
          Pump(s);  // frames wait only while a hash runs for this connection
        }
      } catch (const WireError& err) {
        return Close(s, err.what());
      }
      if (!s->closed) Read(s);
    });
  }

  void Send(const SessionPtr& s, std::string frame) {
    if (s->closed) return;
    // Counts queued bytes including the frame being written, as Write subtracts a frame only when
    // it is done. With a limit of 1000 and 900 unsent, a 200-byte answer makes 1100 and closes the
    // connection.
    s->outBytes += frame.size();
    if (s->outBytes > options_.maxWriteBytes) return Close(s, "its answers are not being read");
    s->outbox.push_back(std::move(frame));
    // One write at a time: two overlapping async_write calls on a socket could mix their bytes. A
    // running write picks up the new frame when it completes.
    if (!s->writing) Write(s);
  }

  void Write(const SessionPtr& s) {
    s->writing = true;
    asio::async_write(s->socket, asio::buffer(s->outbox.front()), [this, s](const asio::error_code& e, std::size_t) {
      s->writing = false;
      if (s->closed) return;
      if (e) return Close(s, nullptr);
      s->outBytes -= s->outbox.front().size();
      s->outbox.pop_front();
      if (!s->outbox.empty()) Write(s);
    });
  }

  static void CloseSocket(Session& s) {
    // Set before the socket closes, so aborted handlers and later Send calls find the session
    // finished.
    s.closed = true;
    asio::error_code ignored;
    s.socket.shutdown(tcp::socket::shutdown_both, ignored);
    s.socket.close(ignored);
  }

  // `why` is logged; null for a peer that simply went away.
  void Close(const SessionPtr& s, const char* why) {
    // Makes a second call harmless, since several paths may close the same session within one
    // handler.
    if (s->closed) return;
    if (why) LogWarning(std::string("kxrealtime: connection ") + std::to_string(s->id) + " closed: " + why);
    CloseSocket(*s);
    SetOnline(*s, false);
    sessions_.erase(s->id);
  }

  // Adds or removes this connection's entry for its account, and does nothing if it is already as
  // asked. One account may have several connections: if account 7 is on 3 and 5, closing 3 leaves
  // 7 online. The session's account must still be set when going offline, or the entry could not
  // be found.
  void SetOnline(Session& s, bool online) {
    if (s.account == 0) return;
    auto range = online_.equal_range(s.account);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == s.id) {
        if (!online) online_.erase(it);
        return;
      }
    if (online) online_.emplace(s.account, s.id);
  }

  bool IsOnline(std::int64_t account) const { return online_.count(account) > 0; }

  void Pump(const SessionPtr& s) {
    // Stops when a handler starts a hash; Offload calls Pump again once the result is in, so later
    // frames keep their order. Exceptions are caught per frame and cost just this connection.
    while (!s->busy && !s->closed && !s->inbox.empty()) {
      std::string frame = std::move(s->inbox.front());
      s->inbox.pop_front();
      if (!Allowed(*s)) return Close(s, "too many requests per second");
      try {
        Handle(s, frame);
      } catch (const WireError& err) {
        return Close(s, err.what());
      } catch (const DatabaseError& err) {
        LogError(std::string("kxrealtime: ") + err.what());
        return Close(s, "the database failed");
      } catch (const std::exception& err) {
        LogError(std::string("kxrealtime: a request failed: ") + err.what());
        return Close(s, "a request failed");
      }
    }
  }

  // A token bucket: each frame costs 1, and time refills it up to requestBurst. With a burst of 20
  // and 5 requests per second, a connection that has spent everything may send again after 0.2
  // seconds.
  bool Allowed(Session& s) {
    const auto now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - s.lastFrame).count();
    s.lastFrame = now;
    s.allowance = std::min(options_.requestBurst, s.allowance + seconds * options_.requestsPerSecond);
    if (s.allowance < 1) return false;
    s.allowance -= 1;
    return true;
  }

  void Handle(const SessionPtr& s, const std::string& frame) {
    FrameReader r(frame);
    const std::int32_t type = r.Int32();
    if (type == static_cast<std::int32_t>(PacketType::Initialization)) {
      if (r.String(64) != s->token) Close(s, "the handshake token did not match");
      return;
    }
    if (type != static_cast<std::int32_t>(PacketType::Custom)) return;  // typed values: nothing to serve
    // The enum has a fixed int32 type, so an unknown number is a valid value and reaches the
    // default case.
    const auto id = static_cast<RequestId>(r.Int32());
    if (id == RequestId::Auth) return Login(s, r);
    if (s->account == 0) return Close(s, "a request before a login");
    switch (id) {
      case RequestId::Sync: {
        if (r.String(kDeviceMax) != s->device) return;
        auto a = state_.AccountById(s->account);
        if (!a) return Close(s, "its account is gone");
        return Send(s, std::move(Answer(id).String(UserDataXml(*a, state_.NowMs()))).Finish());
      }
      case RequestId::OpenClan: {
        // Read to reach the clan id behind it; the viewer is the account this connection logged in
        // with.
        r.Int64();
        auto clan = state_.OpenClan(s->account, r.Int64(), [this](std::int64_t a) { return IsOnline(a); });
        FrameWriter w = Answer(id);
        w.Bool(clan.has_value());
        if (clan) w.String(ClanXml(*clan));
        return Send(s, std::move(w).Finish());
      }
      case RequestId::GetClans:
        return Send(s, std::move(Answer(id).String(ClansListXml(state_.Clans(r.Int32())))).Finish());
      case RequestId::JoinClan: return Result(s, id, state_.JoinClan(s->account, r.Int64()));
      case RequestId::LeaveClan: return Result(s, id, state_.LeaveClan(s->account));
      case RequestId::EditClan: return Result(s, id, state_.EditClan(s->account, ReadForm(r)));
      case RequestId::CreateClan: return Result(s, id, state_.CreateClan(s->account, ReadForm(r)));
      case RequestId::JoinRequests:
        return Send(s, std::move(Answer(id).String(JoinRequestsXml(state_.JoinRequests(s->account)))).Finish());
      case RequestId::JoinResponse: {
        // Read in a statement of its own, because C++ leaves the order of argument evaluation open
        // and two reads in one call could swap. The chat cases do the same.
        const std::int64_t request = r.Int64();
        return Result(s, id, state_.RespondToJoin(s->account, request, r.Bool()));
      }
      case RequestId::GetChats: {
        const std::int32_t chat = r.Int32();
        const std::int64_t after = r.Int64();
        return Send(s, std::move(Answer(id).String(ChatsXml(state_.Chats(s->account, chat, after))).Int32(chat)).Finish());
      }
      case RequestId::SendChat: {
        const std::string text = r.String(kChatTextMax);
        const std::int32_t chat = r.Int32();
        return Result(s, id, state_.SendChat(s->account, text, chat, r.Int64()));
      }
      case RequestId::KickMember: return Kick(s, r.Int64());
      case RequestId::BackendMigrate: return Migrate(s, r);
      case RequestId::SavePlayerDataFile: {
        const std::string json = r.String(kSaveCopyMax);
        // Keeps only a JSON object: a text such as [1] is valid JSON but is dropped without an
        // answer.
        if (nlohmann::json::accept(json) && Trimmed(json).starts_with('{')) state_.StoreSaveCopy(s->account, json);
        return;
      }
      default: return;  // requests this server does not serve get no answer
    }
  }

  void Result(const SessionPtr& s, RequestId id, std::int32_t result) {
    Send(s, std::move(Answer(id).Int32(result)).Finish());
  }

  // The statements follow the order of the fields in the frame and must not be rearranged.
  static ClanForm ReadForm(FrameReader& r) {
    ClanForm f;
    f.name = r.String(kClanTextMax);
    f.minTrophies = r.Int32();
    f.pattern = r.Int32();
    f.background = r.Int32();
    f.patternColor = r.String(kClanTextMax);
    f.backgroundColor = r.String(kClanTextMax);
    f.joinType = r.Int32();
    return f;
  }

  void Kick(const SessionPtr& s, std::int64_t member) {
    const std::int32_t result = state_.Kick(s->account, member);
    Send(s, std::move(Answer(RequestId::KickMember).Int64(member).Int32(result)).Finish());
    if (result != kDone) return;
    auto range = online_.equal_range(member);
    // Copied first, because a Send may close its session, and that erases from online_ while the
    // range is being walked.
    std::vector<std::int32_t> targets;
    for (auto it = range.first; it != range.second; ++it) targets.push_back(it->second);
    for (std::int32_t target : targets)
      if (auto it = sessions_.find(target); it != sessions_.end())
        Send(it->second, std::move(Answer(RequestId::KickMember).Int64(member).Int32(-1).String(kKickedText)).Finish());
  }

  // Runs `work` on the hash pool; `done` gets its result back on the network thread. The
  // connection's later frames wait until then, so its requests keep their order.
  template <class Work, class Done>
  void Offload(const SessionPtr& s, Work work, Done done) {
    // Caps the hashes queued or running over all connections. The counter changes only on the
    // network thread, so it needs no lock.
    if (pendingHashes_ >= options_.maxPendingHashes) return Close(s, "too many logins are waiting");
    ++pendingHashes_;
    s->busy = true;
    asio::post(pool_, [this, s, work = std::move(work), done = std::move(done)]() mutable {
      // Stays empty when the work throws, which tells the network thread that there is no result.
      std::optional<decltype(work())> result;
      try {
        result = work();
      } catch (const std::exception&) {  // out of memory for the hash: the login is dropped
      }
      asio::post(io_, [this, s, result = std::move(result), done = std::move(done)]() mutable {
        --pendingHashes_;
        s->busy = false;
        // A connection closed during the hash gets no done call, so a login cut off this way
        // creates no account.
        if (s->closed) return;
        if (!result) return Close(s, "a credential could not be hashed");
        // This handler is called straight from the io context, outside the catches in Pump, so a
        // database error must be stopped here.
        try {
          done(std::move(*result));
        } catch (const std::exception& err) {
          LogError(std::string("kxrealtime: ") + err.what());
          return Close(s, "the database failed");
        }
        Pump(s);
      });
    });
  }

  void Login(const SessionPtr& s, FrameReader& r) {
    std::string device = r.String(kDeviceMax);
    std::string secret = r.String(kSecretMax);
    std::string username = r.String(kNameMax);
    if (device.empty()) return Refuse(s);
    // Must come before the account is zeroed, since SetOnline looks the entry up by account. A
    // repeated login thus leaves the earlier account first, and a refused one leaves the
    // connection logged out.
    SetOnline(*s, false);
    s->account = 0;
    auto existing = state_.AccountByDevice(device);
    // Covers an unknown device too: the credential it sent is ignored and a fresh one is issued.
    if (secret.empty() || !existing) {
      // A new account; an empty credential never opens an existing one.
      std::string issued = IssueCredential();
      Offload(
          s, [issued] { return DigestIssuedCredential(issued); },
          [this, s, device, username, issued](std::string hash) {
            // The state receives the hash, while the issued credential itself goes to the client
            // in the login answer.
            LoggedIn(s, state_.CreateAccount(device, hash, username), device, issued);
          });
      return;
    }
    // The hash and credential are captured by value, as the pool thread must not touch the state
    // or the database.
    Offload(
        s, [hash = existing->secret, secret] { return CredentialMatches(hash, secret); },
        [this, s, device, secret, id = existing->id](bool ok) {
          if (ok) LoggedIn(s, id, device, secret);
          else Refuse(s);
        });
  }

  void LoggedIn(const SessionPtr& s, std::int64_t account, const std::string& device, const std::string& secret) {
    s->account = account;
    s->device = device;
    // Lifts the limit before any further frame is cut, so rosters and save copies can pass.
    s->cutter.SetMaxLength(options_.maxFrameLength);
    SetOnline(*s, true);
    Send(s, std::move(Answer(RequestId::Auth).String(InitializationXml(account, secret))).Finish());
  }

  void Refuse(const SessionPtr& s) {
    // Account 0 with an empty credential marks the refusal. The count runs for the whole
    // connection; a successful login does not reset it.
    Send(s, std::move(Answer(RequestId::Auth).String(InitializationXml(0, ""))).Finish());
    if (++s->failedLogins >= options_.maxFailedLogins) Close(s, "too many failed logins");
  }

  void Migrate(const SessionPtr& s, FrameReader& r) {
    const std::string device = r.String(kDeviceMax);
    Migration m;
    m.level = r.Int32();
    m.xp = r.Int32();
    m.credits = r.Int32();
    m.diamonds = r.Int32();
    m.trophies = r.Int32();
    m.laurels = r.Int32();
    m.name = r.String(kNameMax);
    m.email = r.String(kEmailMax);
    const std::string digest = r.String(kSecretMax);
    m.roster = r.String(kRosterMax);
    // A wrong device or malformed digest drops the whole migration without an answer.
    if (device != s->device || !IsDigest(digest)) return;
    // An unusable roster is emptied, and the rest of the progress is still taken.
    if (!m.roster.empty() && !IsRosterXml(m.roster)) m.roster.clear();
    state_.Migrate(s->account, m);
    const HashCost cost = options_.hashCost;
    // From now on the account logs in with the digest the game keeps.
    Offload(
        s, [digest, cost] { return HashCredential(digest, cost); },
        [this, account = s->account](std::string hash) { state_.SetSecret(account, hash); });
  }

  // The only datagram a client sends is its hello; nothing is served or answered over UDP, but
  // the socket must exist: a client's UDP half treats an unreachable port as a disconnect.
  void ReceiveDatagram() {
    // The buffer and sender address are members because the receive fills them after this call has
    // returned. Other errors simply start the next receive.
    udp_.async_receive_from(asio::buffer(datagram_), from_, [this](const asio::error_code& e, std::size_t) {
      if (e == asio::error::operation_aborted || !udp_.is_open()) return;
      ReceiveDatagram();
    });
  }

  void Sweep() {
    sweep_.expires_after(std::chrono::seconds(1));
    sweep_.async_wait([this](const asio::error_code& e) {
      // A deadline of 0 or less turns the check off: the timer fires once and is not set again.
      if (e || options_.loginDeadlineSeconds <= 0) return;
      const auto deadline = Clock::now() - std::chrono::seconds(options_.loginDeadlineSeconds);
      std::vector<SessionPtr> late;
      // Sessions with a hash running are spared, since their login has arrived. With a deadline of
      // 10, one opened at second 100 is dropped by the first sweep after second 110.
      for (auto& [id, s] : sessions_)
        if (s->account == 0 && !s->busy && s->opened < deadline) late.push_back(s);
      // Closed from a separate list, because Close erases from the table searched above.
      for (auto& s : late) Close(s, "no login in time");
      Sweep();
    });
  }

  ServerOptions options_;
  asio::io_context io_;  // first: destroyed after every socket and timer below
  // Declared before state_, which keeps a reference to it and so must be built after it and
  // destroyed before it.
  Database db_;
  RealtimeState state_;
  tcp::acceptor acceptor_;
  udp::socket udp_;
  asio::steady_timer sweep_;
  asio::steady_timer acceptPause_{io_};
  asio::signal_set signals_;
  asio::thread_pool pool_;
  std::unordered_map<std::int32_t, SessionPtr> sessions_;
  std::unordered_multimap<std::int64_t, std::int32_t> online_;  // account -> connection
  std::int32_t nextId_ = 1;
  std::size_t pendingHashes_ = 0;
  std::array<char, 4096> datagram_{};
  udp::endpoint from_;
};

Server::Server(const ServerOptions& options, const Censor& censor) : impl_(std::make_unique<Impl>(options, censor)) {}
// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
Server::~Server() = default;
std::uint16_t Server::port() const { return impl_->port(); }
// Blocks the calling thread, which becomes the network thread, until Stop or a termination signal.
void Server::Run() { impl_->Run(); }
void Server::Stop() { impl_->Stop(); }

}  // namespace kx::rtserver
