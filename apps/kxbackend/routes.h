#pragma once
// The HTTP face of the backend service, apart from the socket code so it can be tested and
// fuzzed directly: POST /api/<operation> (JSON, ticket in "X-Session-Ticket") and the file
// store's plain GET and PUT of /files/<token>.
#include <string>
#include <string_view>

#include "game/backend/service/backend_service.h"

namespace kx::backend {

/// One HTTP answer.
struct HttpAnswer {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
};

/// The answer to one request. Never throws; every failure is an error record with its status.
HttpAnswer Route(BackendService& service, std::string_view method, std::string_view path, std::string_view ticket,
                 std::string_view body);

/// The HTTP status of an error code.
int HttpStatusOf(int errorCode);

}  // namespace kx::backend
