/*
 * Gives an error code its text name, builds the Error value that failures are reported in, and
 * renders such a value as one line of text. MakeError takes number and name from the same code, so
 * the two belong together, while the caller supplies the message and the per-field details. Report
 * works from those stored fields and needs no lookup of its own.
 */
#include "game/backend/service/backend_error.h"

namespace kx::backend {

const char* ErrorName(ErrorCode code) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // code added to the enum but not here.
  switch (code) {
    case ErrorCode::InvalidRequest: return "InvalidRequest";
    case ErrorCode::UnknownOperation: return "UnknownOperation";
    case ErrorCode::NotLoggedIn: return "NotLoggedIn";
    case ErrorCode::AccessDenied: return "AccessDenied";
    case ErrorCode::AccountNotFound: return "AccountNotFound";
    case ErrorCode::InvalidEmailOrPassword: return "InvalidEmailOrPassword";
    case ErrorCode::EmailAddressNotAvailable: return "EmailAddressNotAvailable";
    case ErrorCode::UsernameNotAvailable: return "UsernameNotAvailable";
    case ErrorCode::NameNotAvailable: return "NameNotAvailable";
    case ErrorCode::InvalidEmailAddress: return "InvalidEmailAddress";
    case ErrorCode::InvalidPassword: return "InvalidPassword";
    case ErrorCode::InvalidUsername: return "InvalidUsername";
    case ErrorCode::InvalidDisplayName: return "InvalidDisplayName";
    case ErrorCode::TooManyLoginAttempts: return "TooManyLoginAttempts";
    case ErrorCode::InvalidAuthCode: return "InvalidAuthCode";
    case ErrorCode::AccountAlreadyLinked: return "AccountAlreadyLinked";
    case ErrorCode::StatisticNotFound: return "StatisticNotFound";
    case ErrorCode::FriendNotFound: return "FriendNotFound";
    case ErrorCode::UsersAlreadyFriends: return "UsersAlreadyFriends";
    case ErrorCode::GroupNotFound: return "GroupNotFound";
    case ErrorCode::NotGroupAdmin: return "NotGroupAdmin";
    case ErrorCode::ApplicationNotFound: return "ApplicationNotFound";
    case ErrorCode::AlreadyGroupMember: return "AlreadyGroupMember";
    case ErrorCode::NotGroupMember: return "NotGroupMember";
    case ErrorCode::InvitationNotFound: return "InvitationNotFound";
    case ErrorCode::FileOperationPending: return "FileOperationPending";
    case ErrorCode::FileNotFound: return "FileNotFound";
    case ErrorCode::AddressExpired: return "AddressExpired";
    case ErrorCode::FileTooLarge: return "FileTooLarge";
    case ErrorCode::InvalidFileName: return "InvalidFileName";
    case ErrorCode::UploadNotReceived: return "UploadNotReceived";
    case ErrorCode::InternalError: return "InternalError";
    case ErrorCode::ConnectionError: return "ConnectionError";
    case ErrorCode::TooManyPendingRequests: return "TooManyPendingRequests";
  }
  // Reached when the value matches none of the cases, for instance an integer cast to ErrorCode.
  // MakeError still stores the original number beside this fallback name.
  return "InternalError";
}

Error MakeError(ErrorCode code, std::string message, std::map<std::string, std::string> details) {
  return Error{static_cast<int>(code), ErrorName(code), std::move(message), std::move(details)};
}

std::string Error::Report() const {
  std::string text = name + " (" + std::to_string(code) + "): " + message;
  // details is a map, so the fields come out sorted by name. With password mapped to "wrong
  // length" the text ends in "; password: wrong length"; with no details it ends after the
  // message.
  for (const auto& [field, what] : details) text += "; " + field + ": " + what;
  return text;
}

}  // namespace kx::backend
