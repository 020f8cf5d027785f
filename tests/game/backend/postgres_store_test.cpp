// The store on PostgreSQL apart from the operations: schema creation and migration (also by
// several servers at once), values round-trip as on SQLite, and a password in the database URL
// shows in no message.
#include <gtest/gtest.h>

#include <thread>

#include "game/backend/service/backend_service.h"
#include "game/backend/service/store.h"
#include "harness.h"
#include "postgres_server.h"
#include "server_process.h"

namespace kx::backend::test {
namespace {

class PostgresStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PostgresSkipMessage().empty()) GTEST_SKIP() << PostgresSkipMessage();
    url = SharedPostgres()->NewDatabase();
    ASSERT_FALSE(url.empty()) << SharedPostgres()->error();
  }
  std::string url;
};

TEST_F(PostgresStore, CreatesTheSchemaOnceEvenWhenSeveralOpenAtOnce) {
  std::vector<std::thread> openers;
  std::vector<int> versions(6, -1);
  std::vector<std::string> errors(6);
  for (std::size_t i = 0; i < versions.size(); ++i)
    openers.emplace_back([&, i] {
      try {
        versions[i] = OpenPostgresStore(url)->SchemaVersion();
      } catch (const StoreError& e) {
        errors[i] = e.what();
      }
    });
  for (auto& t : openers) t.join();
  for (std::size_t i = 0; i < versions.size(); ++i)
    EXPECT_EQ(versions[i], OpenSqliteStore(TempFolder().path() / "x.sqlite")->SchemaVersion()) << errors[i];
  auto s = OpenPostgresStore(url)->Connect();
  EXPECT_EQ(s->Query("SELECT version FROM kx_schema_version").size(), 1u);
}

TEST_F(PostgresStore, RefusesADatabaseNewerThanThisProgram) {
  OpenPostgresStore(url)->Connect()->Exec("UPDATE kx_schema_version SET version = 999");
  try {
    OpenPostgresStore(url);
    FAIL() << "opened a newer schema";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
  }
  std::string error;
  ServiceSettings s = TestSettings(url);
  EXPECT_FALSE(BackendService::Open(s, &error));
}

TEST_F(PostgresStore, ValuesRoundTripAsOnSqlite) {
  auto s = OpenPostgresStore(url)->Connect();
  std::string bytes("\0\x01\xff\"'\\x?", 9);
  s->Begin(true);
  EXPECT_EQ(s->Exec("INSERT INTO files(entity_id, name, content, size, updated_ms) VALUES (?, ?, ?, ?, ?)",
                    {std::string("e'?\"1"), std::string("n?"), Blob{bytes}, std::int64_t{9}, std::int64_t{1} << 40}),
            1);
  s->Commit();
  auto rows = s->Query("SELECT entity_id, name, content, size, updated_ms, NULL FROM files WHERE name = ?",
                       {std::string("n?")});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Text(0), "e'?\"1");
  EXPECT_EQ(rows[0].Text(1), "n?");
  ASSERT_TRUE(std::holds_alternative<Blob>(rows[0].columns[2]));
  EXPECT_EQ(rows[0].Text(2), bytes);
  EXPECT_EQ(rows[0].Int(3), 9);
  EXPECT_EQ(rows[0].Int(4), std::int64_t{1} << 40);
  EXPECT_TRUE(rows[0].IsNull(5));
  // A literal '?' in quotes is no parameter.
  EXPECT_EQ(s->Query("SELECT '?' FROM files WHERE name = ?", {std::string("n?")}).at(0).Text(0), "?");
  EXPECT_EQ(s->Exec("DELETE FROM files WHERE name = ?", {std::string("none")}), 0);
}

TEST(PostgresUrl, PasswordsAreRedacted) {
  struct Case {
    const char* url;
    const char* shown;
  } cases[] = {
      {"postgresql://kx:hunter2@db.example:5432/kx", "postgresql://kx:***@db.example:5432/kx"},
      {"postgres://kx:p%40ss@host/kx?sslmode=require", "postgres://kx:***@host/kx?sslmode=require"},
      {"postgresql://kx@host/kx?password=hunter2&sslmode=require", "postgresql://kx@host/kx?password=***&sslmode=require"},
      {"postgresql:///kx?host=/tmp/x&password=hunter2", "postgresql:///kx?host=/tmp/x&password=***"},
      {"postgresql://host/kx", "postgresql://host/kx"},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactedDatabaseUrl(c.url), c.shown) << c.url;
  EXPECT_TRUE(IsPostgresUrl("postgresql://h/d"));
  EXPECT_TRUE(IsPostgresUrl("postgres://h/d"));
  EXPECT_FALSE(IsPostgresUrl("/var/lib/kx/backend.sqlite"));
}

TEST(PostgresUrl, KxbackendNeverPrintsThePassword) {
  // Nothing listens on port 9 of the loopback: the connection fails at once.
  std::string out;
  int status = RunKxbackend(
      {"--db", "postgresql://kx:Sekrit-Pass-1@127.0.0.1:9/kx?password=Sekrit-Pass-2", "--listen", "127.0.0.1:0"}, &out, true);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("cannot open the database"), std::string::npos) << out;
  EXPECT_EQ(out.find("Sekrit-Pass"), std::string::npos) << out;
  out.clear();
  RunKxbackend({"admin", "--db", "postgresql://kx:Sekrit-Pass-1@127.0.0.1:9/kx", "list-accounts"}, &out, true);
  EXPECT_EQ(out.find("Sekrit-Pass"), std::string::npos) << out;
}

}  // namespace
}  // namespace kx::backend::test
