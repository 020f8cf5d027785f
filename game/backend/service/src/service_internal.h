#pragma once
// What the operation files share: the request context, the error thrown to fail a request,
// checked parsing of request records and the text rules.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/backend/service/backend_api.h"
#include "game/backend/service/backend_service.h"

namespace kx::backend {

/// Thrown by an operation to answer with `error`; the transaction is rolled back.
struct ServiceFailure {
  Error error;
};

[[noreturn]] inline void Fail(ErrorCode code, std::string message, std::map<std::string, std::string> details = {}) {
  throw ServiceFailure{MakeError(code, std::move(message), std::move(details))};
}

/// The logged-in account a request runs as (empty for the operations that need no ticket).
struct Caller {
  std::string accountId;
  std::string entityId;
};

struct Ctx {
  BackendService& service;
  const ServiceSettings& cfg;
  StoreSession& db;
  std::int64_t now = 0;  ///< ms since 1970 UTC
  Caller caller;
  /// Operations that run their own transaction call this once for their changes.
  void Transaction(const std::function<void()>& work);
};

using Handler = nlohmann::json (*)(Ctx&, const nlohmann::json& body);

struct Operation {
  const char* name;
  bool needsTicket;
  bool readOnly;        ///< a read transaction (runs beside writers)
  bool ownTransaction;  ///< slow work (password hashing) first, then `Ctx::Transaction`
  Handler handler;
};

/// The operations of each file.
void AddAccountOperations(std::vector<Operation>& ops);
void AddProfileOperations(std::vector<Operation>& ops);
void AddStatisticsOperations(std::vector<Operation>& ops);
void AddFriendOperations(std::vector<Operation>& ops);
void AddFileOperations(std::vector<Operation>& ops);
void AddGroupOperations(std::vector<Operation>& ops);

/// `body` as a T; a body of the wrong shape is InvalidRequest (its values never echoed).
template <class T>
T ParseRequest(const nlohmann::json& body) {
  if (!body.is_object()) Fail(ErrorCode::InvalidRequest, "The request body must be a JSON object.");
  try {
    return body.get<T>();
  } catch (const nlohmann::json::exception&) {
    Fail(ErrorCode::InvalidRequest, "A field of the request has the wrong type.");
  }
}

/// Number of code points of UTF-8 text (the JSON reader has checked the encoding).
std::size_t CodePoints(std::string_view text);
/// True when `text` holds a control character.
bool HasControl(std::string_view text);
/// ASCII lower case (the key that makes e-mails and usernames unique).
std::string Lower(std::string_view text);
/// Checks a text field: `min` to `max` code points, no control characters.
void CheckText(std::string_view field, std::string_view value, std::size_t min, std::size_t max, ErrorCode code);
/// Checks an e-mail address (one "@", a dot in the domain, 3 to 254 bytes, no blanks).
void CheckEmail(std::string_view field, std::string_view value);

/// The account of a master id; AccountNotFound when none.
void RequireAccount(Ctx& ctx, const std::string& accountId);
/// The caller's own entity: `key` must name it (type empty or title_player_account).
void RequireOwnEntity(const Ctx& ctx, const EntityKey& key);
/// A title player entity id that exists (type empty or title_player_account); the account id.
std::string AccountOfEntity(Ctx& ctx, const EntityKey& key);
/// New session for `accountId`; the ticket (the database keeps only its digest).
std::string IssueTicket(Ctx& ctx, const std::string& accountId);
/// A new account (id with a unique 4-digit prefix, its title player entity); the id.
std::string CreateAccount(Ctx& ctx);
/// Entity id of an account.
std::string EntityOfAccount(Ctx& ctx, const std::string& accountId);

}  // namespace kx::backend
