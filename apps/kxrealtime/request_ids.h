#pragma once
// The first int32 of every request and of its answer.
#include <cstdint>

namespace kx::rtserver {

enum class RequestId : std::int32_t {
  Auth = 1,
  Sync = 2,
  OpenClan = 3,
  GetClans = 4,
  JoinClan = 5,
  LeaveClan = 6,
  EditClan = 7,
  CreateClan = 8,
  JoinRequests = 9,
  JoinResponse = 10,
  GetChats = 11,
  SendChat = 12,
  KickMember = 18,
  BackendMigrate = 19,
  SavePlayerDataFile = 23,
};

}  // namespace kx::rtserver
