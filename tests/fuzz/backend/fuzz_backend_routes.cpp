// The server's request handling, without sockets: method, path, ticket and body as a client
// sends them. Input: method byte, then "path\nticket\nbody"; a ticket of "T" is replaced by a
// live session's ticket so the operations behind the login are reached too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "apps/kxbackend/routes.h"

namespace {

struct World {
  std::filesystem::path folder;
  std::unique_ptr<kx::backend::BackendService> service;
  std::string ticket;
  ~World() {
    service.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

World& TheWorld() {
  static World world;
  if (world.service || !world.folder.empty()) return world;
  world.folder = std::filesystem::temp_directory_path() / ("kx_fuzz_backend_" + std::to_string(::getpid()));
  std::filesystem::remove_all(world.folder);
  std::filesystem::create_directories(world.folder);
  kx::backend::ServiceSettings s;
  s.databaseFile = world.folder / "backend.sqlite";
  s.passwordCost = kx::backend::PasswordCost::Minimum;
  s.maxFileBytes = 4096;
  kx::backend::PlatformKey key{};
  s.platformKey = key;
  world.service = kx::backend::BackendService::Open(std::move(s));
  if (world.service) {
    auto r = world.service->HandleText("LoginWithCustomID", R"({"customId":"fuzz","createAccount":true})", "");
    world.ticket = r.data.value("sessionTicket", "");
  }
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();
  if (size < 1 || !w.service) return 0;
  static const char* methods[] = {"POST", "GET", "PUT", "DELETE"};
  std::string_view method = methods[data[0] % 4];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  auto a = rest.find('\n');
  std::string_view path = rest.substr(0, a);
  std::string_view after = a == std::string_view::npos ? std::string_view() : rest.substr(a + 1);
  auto b = after.find('\n');
  std::string_view ticket = after.substr(0, b);
  std::string_view body = b == std::string_view::npos ? std::string_view() : after.substr(b + 1);
  std::string realTicket = ticket == "T" ? w.ticket : std::string(ticket);
  auto answer = kx::backend::Route(*w.service, method, path, realTicket, body);
  // Every answer is a status and, for errors, one error record.
  if (answer.status < 200 || answer.status > 599) __builtin_trap();
  return 0;
}
