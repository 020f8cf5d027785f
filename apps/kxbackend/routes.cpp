/*
 * Turns one request into one answer without touching a socket. Route picks the service call by
 * method and path prefix: API posts go to HandleText, file requests to Download or Upload. Failed
 * replies, unknown addresses and exceptions all pass through ErrorAnswer, which takes the status
 * from the error's code, so body and status agree. No state is kept between calls.
 */
#include "apps/kxbackend/routes.h"

#include <algorithm>

namespace kx::backend {

namespace {

constexpr std::string_view kApi = "/api/";
constexpr std::string_view kFiles = "/files/";

// By default the JSON library throws on text that is not valid UTF-8. Here bad bytes are replaced,
// so player text cannot make an answer fail; -1 keeps the output on one line.
std::string Dump(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

HttpAnswer ErrorAnswer(const Error& e) {
  return HttpAnswer{HttpStatusOf(e.code), "application/json", Dump({{"error", e}})};
}

// Accepts 1 to 64 ASCII letters, whatever the locale; "Login2" and "a/b" are refused before they
// reach the service.
bool IsOperationName(std::string_view s) {
  return !s.empty() && s.size() <= 64 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

}  // namespace

int HttpStatusOf(int code) {
  switch (static_cast<ErrorCode>(code)) {
    case ErrorCode::NotLoggedIn: return 401;
    case ErrorCode::AccessDenied:
    case ErrorCode::NotGroupAdmin: return 403;
    case ErrorCode::UnknownOperation:
    case ErrorCode::AccountNotFound:
    case ErrorCode::FileNotFound:
    case ErrorCode::GroupNotFound:
    case ErrorCode::ApplicationNotFound:
    case ErrorCode::InvitationNotFound:
    case ErrorCode::FriendNotFound:
    case ErrorCode::StatisticNotFound: return 404;
    case ErrorCode::AddressExpired: return 410;
    case ErrorCode::FileTooLarge: return 413;
    case ErrorCode::FileOperationPending:
    case ErrorCode::EmailAddressNotAvailable:
    case ErrorCode::UsernameNotAvailable:
    case ErrorCode::NameNotAvailable:
    case ErrorCode::UsersAlreadyFriends:
    case ErrorCode::AlreadyGroupMember:
    case ErrorCode::AccountAlreadyLinked: return 409;
    case ErrorCode::TooManyLoginAttempts: return 429;
    case ErrorCode::InternalError: return 500;
    // Codes without a case of their own count as a bad request.
    default: return 400;
  }
}

HttpAnswer Route(BackendService& service, std::string_view method, std::string_view path, std::string_view ticket,
                 std::string_view body) {
  try {
    // substr shortens its count for a short path, so this comparison cannot throw.
    if (method == "POST" && path.substr(0, kApi.size()) == kApi) {
      std::string_view op = path.substr(kApi.size());
      if (!IsOperationName(op))
        return ErrorAnswer(MakeError(ErrorCode::UnknownOperation, "There is no such operation."));
      Reply r = service.HandleText(op, body, std::string(ticket));
      if (!r.ok) return ErrorAnswer(r.error);
      return HttpAnswer{200, "application/json", Dump({{"data", r.data}})};
    }
    if ((method == "GET" || method == "PUT") && path.substr(0, kFiles.size()) == kFiles) {
      std::string_view token = path.substr(kFiles.size());
      WebReply w = method == "GET" ? service.Download(token) : service.Upload(token, body);
      if (!w.ok) return ErrorAnswer(w.error);
      if (method == "GET") return HttpAnswer{200, "application/octet-stream", std::move(w.body)};
      return HttpAnswer{200, "application/json", "{}"};
    }
    return ErrorAnswer(MakeError(ErrorCode::UnknownOperation, "Nothing is served at that address."));
  } catch (const std::exception&) {
    // The exception's text is left out, so the client learns nothing of the server's internals.
    return ErrorAnswer(MakeError(ErrorCode::InternalError, "The server could not complete the request."));
  }
}

}  // namespace kx::backend
