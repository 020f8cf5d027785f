#pragma once
// The one error form of every backend operation: {code, name, message, details}. Texts never
// carry a password, a session ticket or a file's bytes.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace kx::backend {

/// Error codes of the backend. The numbers are part of the wire form; never renumber.
enum class ErrorCode : int {
  InvalidRequest = 1001,          ///< malformed body or a field of the wrong type or range
  UnknownOperation = 1002,        ///< no such operation
  NotLoggedIn = 1003,             ///< no ticket, an unknown one, or one that expired
  AccessDenied = 1004,            ///< the ticket's account may not do this
  AccountNotFound = 1010,         ///< no account matches the given id, name or e-mail
  InvalidEmailOrPassword = 1011,  ///< e-mail login failed (never says which)
  EmailAddressNotAvailable = 1012,
  UsernameNotAvailable = 1013,
  NameNotAvailable = 1014,  ///< title display name taken
  InvalidEmailAddress = 1015,
  InvalidPassword = 1016,
  InvalidUsername = 1017,
  InvalidDisplayName = 1018,
  TooManyLoginAttempts = 1019,  ///< failed-login limit of the account reached
  InvalidAuthCode = 1020,       ///< platform server auth code forged, expired or used
  AccountAlreadyLinked = 1021,  ///< the account already has a username, e-mail and password
  StatisticNotFound = 1030,     ///< not one of the title's statistics
  FriendNotFound = 1040,
  UsersAlreadyFriends = 1041,
  GroupNotFound = 1050,
  NotGroupAdmin = 1051,
  ApplicationNotFound = 1052,
  AlreadyGroupMember = 1053,
  NotGroupMember = 1054,
  InvitationNotFound = 1055,
  FileOperationPending = 1350,  ///< a file operation is already pending for the entity
  FileNotFound = 1351,
  AddressExpired = 1352,  ///< an upload or download address expired or is unknown
  FileTooLarge = 1353,
  InvalidFileName = 1354,
  UploadNotReceived = 1355,  ///< finalize before the bytes were put
  InternalError = 1500,
  ConnectionError = 1501,         ///< the client could not reach the service
  TooManyPendingRequests = 1502,  ///< the client's request queue is full
};

/// One backend error.
struct Error {
  int code = 0;
  std::string name;                            ///< `ErrorCode` name, e.g. "InvalidEmailOrPassword"
  std::string message;                         ///< one sentence for a person
  std::map<std::string, std::string> details;  ///< field name -> what is wrong with it

  /// The full text of the error: "name (code): message" plus "; field: detail" per detail.
  std::string Report() const;
};

/// An error of `code` with its name and `message`.
Error MakeError(ErrorCode code, std::string message, std::map<std::string, std::string> details = {});
/// The name of `code` ("InternalError" for an unknown one).
const char* ErrorName(ErrorCode code);

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Error, code, name, message, details)

/// One operation's answer: `data` on success, else `error`.
struct Reply {
  bool ok = false;
  nlohmann::json data;
  Error error;
};

/// Answer of a plain web GET or PUT of a file-store address.
struct WebReply {
  bool ok = false;
  std::string body;  ///< GET: the file's bytes
  Error error;
};

/// A successful reply carrying `data`.
inline Reply Success(nlohmann::json data) { return Reply{true, std::move(data), {}}; }
/// A failed reply.
inline Reply Failure(Error e) { return Reply{false, nullptr, std::move(e)}; }

}  // namespace kx::backend
