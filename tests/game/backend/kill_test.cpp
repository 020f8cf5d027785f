// kxbackend killed with SIGKILL while clients upload: after a restart on the same database
// every acknowledged upload reads back whole, and no put-but-unfinalized bytes are visible.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "game/backend/backend_transport.h"
#include "harness.h"
#include "server_process.h"

namespace kx::backend::test {
namespace {

// State of one client, filled by its upload thread and checked by the test body. The login fields
// are written before the threads start; the test body reads the rest without the mutex, which it
// may do only after joining them.
struct Uploader {
  std::string entityJson;
  EntityKey entity;
  std::string ticket;
  std::mutex mutex;
  std::string acknowledged;  // last upload whose finalize answered success
  std::string finalizing;    // upload whose finalize was sent, not yet answered
  int done = 0;
};

// Port 0 lets the system choose a free port, so a restarted server can have another URL.
// Transports are therefore made again from url() after the restart.
std::vector<std::string> ServerArgs(const std::filesystem::path& db) {
  return {"--db", db.string(), "--listen", "127.0.0.1:0", "--password-cost", "minimum", "--threads", "4"};
}

TEST(KxbackendKill, FinalizedUploadsSurviveSigkillAndHalfUploadsStayHidden) {
  TempFolder folder;
  auto db = folder.path() / "backend.sqlite";
  auto server = std::make_unique<ServerProcess>(ServerArgs(db));
  ASSERT_FALSE(server->url().empty());
  constexpr int kClients = 8;
  std::vector<Uploader> up(kClients);
  for (int i = 0; i < kClients; ++i) {
    auto t = MakeHttpTransport(server->url(), 10);
    auto r = t->Call(kOpLoginWithCustomId, LoginWithCustomIdRequest{"kill-" + std::to_string(i), "", true}, "");
    ASSERT_TRUE(r.ok) << r.error.Report();
    up[i].ticket = r.data["sessionTicket"];
    up[i].entity = r.data["entity"].get<EntityKey>();
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] {
      auto t = MakeHttpTransport(server->url(), 5);
      Uploader& u = up[i];
      for (int n = 0; !stop; ++n) {
        // Size and filler letter both change with n, so bytes of two uploads mixed together would
        // show. n = 0 pads with 1000 times 'a', n = 1 with 1997 times 'b', n = 21 wraps round to
        // 1937 times 'v'.
        std::string bytes = "{\"client\":" + std::to_string(i) + ",\"n\":" + std::to_string(n) + ",\"pad\":\"" +
                            std::string(1000 + (n * 997) % 20000, static_cast<char>('a' + n % 26)) + "\"}";
        auto init = t->Call(kOpInitiateFileUploads, InitiateFileUploadsRequest{u.entity, {"playerdata.json"}}, u.ticket);
        // A failed call ends the loop quietly, since that is how a client notices the kill.
        if (!init.ok) break;
        auto url = init.data["uploadDetails"][0]["uploadUrl"].get<std::string>();
        if (!t->WebPut(url, bytes).ok) break;
        {
          std::lock_guard lock(u.mutex);
          // Recorded before the request goes out: the server may commit the upload and die before
          // answering, and the check after the restart has to know these bytes as a possible
          // result.
          u.finalizing = bytes;
        }
        auto fin = t->Call(kOpFinalizeFileUploads, FinalizeFileUploadsRequest{u.entity, {"playerdata.json"}}, u.ticket);
        if (!fin.ok) break;
        std::lock_guard lock(u.mutex);
        u.acknowledged = bytes;
        u.finalizing.clear();
        ++u.done;
        // Every few rounds leave a put-but-unfinalized upload behind, as a crash would.
        if (n % 5 == 4) {
          auto half = t->Call(kOpInitiateFileUploads, InitiateFileUploadsRequest{u.entity, {"playerdata.json"}}, u.ticket);
          // This text is not JSON and equals no recorded body, so both checks on the downloaded
          // file would fail if it ever became visible.
          if (half.ok) t->WebPut(half.data["uploadDetails"][0]["uploadUrl"].get<std::string>(), "HALF UPLOAD");
          t->Call(kOpAbortFileUploads, AbortFileUploadsRequest{u.entity, {"playerdata.json"}}, u.ticket);
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // The kill comes before stop is set, so that it hits clients still at work. Setting stop first
  // would let them finish their rounds and leave nothing interrupted.
  server->Kill();
  stop = true;
  for (auto& t : threads) t.join();

  server = std::make_unique<ServerProcess>(ServerArgs(db));
  ASSERT_FALSE(server->url().empty()) << "restarts on the killed server's database";
  int uploads = 0;
  for (int i = 0; i < kClients; ++i) {
    Uploader& u = up[i];
    uploads += u.done;
    auto t = MakeHttpTransport(server->url(), 10);
    auto login = t->Call(kOpLoginWithCustomId, LoginWithCustomIdRequest{"kill-" + std::to_string(i), "", true}, "");
    ASSERT_TRUE(login.ok);
    std::string ticket = login.data["sessionTicket"];
    auto list = t->Call(kOpGetFiles, GetFilesRequest{u.entity}, ticket);
    ASSERT_TRUE(list.ok) << list.error.Report();
    auto files = list.data["metadata"].get<std::map<std::string, FileMetadata>>();
    // A client cut off before its first acknowledged upload may have no file. Once one upload was
    // acknowledged, a missing file is a failure.
    if (u.acknowledged.empty() && !files.count("playerdata.json")) continue;
    ASSERT_TRUE(files.count("playerdata.json")) << "client " << i;
    auto got = t->WebGet(files["playerdata.json"].downloadUrl);
    ASSERT_TRUE(got.ok);
    // Only the newest acknowledged body or the one in flight at the kill will do; an older
    // acknowledged body means that a later one was lost.
    EXPECT_TRUE(got.body == u.acknowledged || (!u.finalizing.empty() && got.body == u.finalizing))
        << "client " << i << " read back " << got.body.size() << " bytes: " << got.body.substr(0, 40);
    EXPECT_TRUE(nlohmann::json::accept(got.body)) << "whole, not torn";
  }
  // With 8 clients at least 9 uploads must have been acknowledged, otherwise the checks above
  // could pass with hardly anything written.
  EXPECT_GT(uploads, kClients) << "the kill came during uploads";
}

}  // namespace
}  // namespace kx::backend::test
