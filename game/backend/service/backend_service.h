#pragma once
// The game backend service: every operation of the backend on one store (SQLite, or
// PostgreSQL shared by several servers), one transaction per request. The game embeds it (in-process transport) and `kxbackend` serves it
// over HTTP. Every request but the logins, registration and recovery mail carries a session
// ticket, and runs as the ticket's account.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/time.h"
#include "game/backend/service/auth_code.h"
#include "game/backend/service/backend_error.h"
#include "game/backend/service/store.h"

namespace kx::backend {

/// Work factor of password hashing (Argon2id): Interactive for players; Minimum only for tests.
enum class PasswordCost { Interactive, Moderate, Minimum };

/// The statistics a title keeps by default (the only names updates may use).
const std::vector<std::string>& DefaultStatisticNames();

struct ServiceSettings {
  std::filesystem::path databaseFile;
  /// A "postgresql://" URL: the service runs on that database instead of `databaseFile`.
  std::string databaseUrl;
  /// Prefix of upload and download addresses; the token follows. In-process: "kxlocal:/files/".
  std::string fileAddressBase = "kxlocal:/files/";
  /// Source of the service's UTC time (null: the system clock).
  std::shared_ptr<const Clock> clock;
  /// Platform key for server auth codes; none: platform logins are refused.
  std::optional<PlatformKey> platformKey;
  double ticketLifetimeSeconds = 24 * 3600;
  double addressLifetimeSeconds = 15 * 60;
  double applicationLifetimeSeconds = 7 * 24 * 3600;
  std::int64_t maxFileBytes = 1 << 20;
  int maxFilesPerUpload = 10;
  /// Failed logins of one account within the window before further tries are refused.
  int maxFailedLogins = 5;
  double failedLoginWindowSeconds = 15 * 60;
  /// Minimum only for tests; players get Interactive.
  PasswordCost passwordCost = PasswordCost::Interactive;
  std::vector<std::string> statisticNames = DefaultStatisticNames();
  /// Every logged-in player may read every player's files unless that player's policy denies it.
  bool filesReadableByAll = true;
  /// Written at open when the key is absent (e.g. "version").
  std::map<std::string, std::string> defaultTitleData;
};

/// An account as the admin listing shows it.
struct AccountSummary {
  std::string playerId;
  std::string entityId;
  std::string username;
  std::string email;
  std::string displayName;
  std::string contactEmail;
  std::string contactStatus;
  std::int64_t createdUnixMs = 0;
};

/// A message the service "sent" (kept in the outbox table).
struct OutboxMessage {
  std::int64_t id = 0;
  std::string kind;  ///< "verify-contact-email" or "account-recovery"
  std::string address;
  std::string playerId;
  bool done = false;
};

class BackendService {
 public:
  /// Opens (and migrates) the database; null with `error` when it cannot.
  static std::unique_ptr<BackendService> Open(ServiceSettings settings, std::string* error = nullptr);
  ~BackendService();

  /// Runs `operation` with `request` as the holder of `ticket`. Thread-safe.
  Reply Handle(std::string_view operation, const nlohmann::json& request, const std::string& ticket);
  /// Parses `body` as JSON, then `Handle`; a malformed body is InvalidRequest.
  Reply HandleText(std::string_view operation, std::string_view body, const std::string& ticket);
  /// The bytes behind a download token (the part of the address after the prefix).
  WebReply Download(std::string_view token);
  /// Stores `body` for an upload token.
  WebReply Upload(std::string_view token, std::string_view body);
  /// The token of an address this service made, or empty when `url` is not one.
  std::string TokenOfAddress(std::string_view url) const;

  // --- the dashboard's small admin operations --------------------------------------------------
  /// Confirms the pending contact e-mail `address` (from the outbox); false when none is pending.
  bool ConfirmContactEmail(std::string_view address, std::string* error = nullptr);
  /// Sets a title-data key.
  bool SetTitleData(std::string_view key, std::string_view value, std::string* error = nullptr);
  /// Sets a user-data key of the account `playerId`; false when there is no such account.
  bool SetUserData(std::string_view playerId, std::string_view key, std::string_view value, std::string* error = nullptr);
  /// Every account, oldest first.
  std::vector<AccountSummary> ListAccounts();
  /// Every outbox message, oldest first.
  std::vector<OutboxMessage> Outbox();

  const ServiceSettings& settings() const { return settings_; }
  /// The service's clock now, milliseconds since 1970-01-01 UTC.
  std::int64_t NowMs() const;

 private:
  explicit BackendService(ServiceSettings settings, std::unique_ptr<Store> store);
  std::unique_ptr<StoreSession> TakeSession();
  void Sweep(StoreSession& db);
  void ReturnSession(std::unique_ptr<StoreSession> s);

  ServiceSettings settings_;
  std::unique_ptr<Store> store_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<StoreSession>> pool_;
  std::atomic<unsigned> requests_{0};
};

}  // namespace kx::backend
