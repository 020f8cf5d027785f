// Faults found by attacking the storage layer: deep files, killed writes, repeated bad files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/json_limits.h"
#include "engine/core/log.h"
#include "engine/storage/app_storage.h"
#include "engine/storage/atomic_file.h"
#include "temp_dir.h"

namespace kx {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before the next line reads it. It writes in place, without WriteFileAtomically, so
// that a test can plant damaged content.
void Put(const std::filesystem::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Sorted, because directory_iterator promises no order.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The outer object adds a level of its own, so the text is depth + 1 deep: Nested(7) just fits a
// limit of 8 and Nested(8) does not.
std::string Nested(std::size_t depth) { return "{\"a\": " + std::string(depth, '[') + std::string(depth, ']') + "}"; }

TEST(JsonLimits, DepthCountsBracketsOutsideStringsOnly) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"1", 0},
      {"{}", 1},
      {"{\"a\": [1, {\"b\": []}]}", 4},
      {"[\"[[[[\", \"\\\"[[\"]", 1},  // brackets and an escaped quote inside strings
      {"]]][[", 2},                   // malformed: the parser refuses it, the count stays sane
  };
  // In the third case {, [, { and [ are open at once, which gives 4. In the last one the three
  // closing brackets come first and must not push the unsigned count below zero; the two opening
  // ones then give 2.
  for (const auto& [text, depth] : cases) EXPECT_EQ(JsonNestingDepth(text), depth) << text;
  std::string error;
  EXPECT_TRUE(ParseJsonBounded(Nested(7), 8, &error));
  EXPECT_FALSE(ParseJsonBounded(Nested(8), 8, &error));
  EXPECT_NE(error.find("nested deeper than 8"), std::string::npos) << error;
  EXPECT_FALSE(ParseJsonBounded("{\"big\": 1E777216}", 8, &error)) << "a number too large is an error, not a throw";
  EXPECT_FALSE(ParseJsonBounded("{\"secret\": tru", 8, &error));
  EXPECT_EQ(error.find("secret"), std::string::npos) << "the error never quotes the text: " << error;
}

TEST(StorageFaults, DeeplyNestedPreferencesAreKeptAsCorruptAndSavesWork) {
  test::TempDir dir;
  const auto file = dir.path() / "preferences.json";
  const std::string nested = Nested(100000);  // the file that crashed every later save
  Put(file, nested);
  LogCapture log;
  // Loading happens in the constructor, so the log capture has to exist before this line.
  Preferences prefs(file);
  EXPECT_TRUE(log.Contains("nested deeper than")) << "a clear error";
  EXPECT_EQ(Slurp(dir.path() / "preferences.json.corrupt"), nested);
  prefs.SetInt("Level", 3);
  ASSERT_TRUE(prefs.Save());
  // A second Preferences on the same path reads the file, so this proves the value reached the
  // disk and is not just in memory.
  EXPECT_EQ(Preferences(file).GetInt("Level"), 3);

  const auto secrets = dir.path() / "credentials.json";
  // The arrays are never closed, so this text is malformed as well as too deep; the store must
  // still come up empty and take new secrets.
  Put(secrets, "{\"PASSWORD\": " + std::string(100000, '[') + "}");
  CredentialStore store(secrets);
  EXPECT_EQ(store.Get("PASSWORD"), std::nullopt);
  EXPECT_TRUE(store.Put("PASSWORD", "pw"));
  EXPECT_EQ(CredentialStore(secrets).Get("PASSWORD"), "pw");
}

TEST(StorageFaults, EveryUnreadableFileIsKeptAndNoneOverwritten) {
  test::TempDir dir;
  const auto file = dir.path() / "preferences.json";
  const std::vector<std::string> bad = {"{\"a\": 1", "[1,2]", std::string("\xff\xfe", 2), "{\"a\": 1E777216}"};
  // Each round puts the next bad file at the same path. The first is kept as .corrupt and the
  // following ones as .corrupt.1 to .corrupt.3, so no round may overwrite what an earlier one
  // kept.
  for (const auto& b : bad) {
    Put(file, b);
    LogCapture log;
    Preferences p(file);
    EXPECT_TRUE(log.Contains("kept as")) << b;
  }
  EXPECT_EQ(Slurp(dir.path() / "preferences.json.corrupt"), bad[0]);
  EXPECT_EQ(Slurp(dir.path() / "preferences.json.corrupt.1"), bad[1]);
  EXPECT_EQ(Slurp(dir.path() / "preferences.json.corrupt.2"), bad[2]);
  EXPECT_EQ(Slurp(dir.path() / "preferences.json.corrupt.3"), bad[3]);

  // A name taken by something else is skipped, not replaced.
  Put(dir.path() / "x.ec", "new");
  Put(dir.path() / "x.ec.unreadable", "old");
  // The plain .unreadable name is taken by the file holding "old", so the first numbered name is
  // used and returned.
  const auto kept = MoveAside(dir.path() / "x.ec", ".unreadable");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->filename(), "x.ec.unreadable.1");
  EXPECT_EQ(Slurp(dir.path() / "x.ec.unreadable"), "old");
  EXPECT_EQ(Slurp(*kept), "new");
  std::string error;
  EXPECT_FALSE(MoveAside(dir.path() / "missing", ".unreadable", &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(StorageFaults, AStaleTempFileNeverBlocksAWriteAndIsRemovedAtOpen) {
  test::TempDir dir;
  const auto folder = dir.path() / "kxgame";
  std::filesystem::create_directory(folder);
  // Left by writers killed mid-write: one whose pid is gone, one of the old counter form
  // with this very pid (a reused pid), one of a live writer, and files that only look alike.
  const std::string pid = std::to_string(::getpid());
  // The form is target name, ".tmp.", pid, then a counter or a hex part. The two large numbers lie
  // far above the highest pid Linux hands out, so no running process can own them.
  const std::vector<std::string> stale = {"preferences.json.tmp.999999999.0", "1234.ec.tmp." + pid + ".0",
                                          "1234.ec.tmp.999999998.00ff00ff00ff00ff"};
  // The parent process is alive while the test runs, so its fresh file may be a write in progress.
  // The others lack a numeric pid after ".tmp." or have no such part at all.
  const std::vector<std::string> kept = {"1234.ec.tmp." + std::to_string(::getppid()) + ".1", "notes.tmp.txt",
                                         "1234.ec", "x.tmp.12ab.0"};
  for (const auto& n : stale) Put(folder / n, "partial");
  // This name carries the pid of a running process, this one, so the pid alone cannot show that it
  // is stale. The old time stamp sets it apart from a write in progress.
  std::filesystem::last_write_time(folder / stale[1],
                                   std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10));
  for (const auto& n : kept) Put(folder / n, "other");
  // The fresh write of this process must not trip over its own stale names.
  ASSERT_TRUE(WriteFileAtomically(folder / "1234.ec", "saved"));
  EXPECT_EQ(Slurp(folder / "1234.ec"), "saved");

  std::string error;
  auto storage = AppStorage::Open({.data_folder = folder}, &error);
  ASSERT_TRUE(storage) << error;
  // Listed after Open, since opening the folder is what clears the stale names.
  const auto names = Names(folder);
  for (const auto& n : stale) EXPECT_EQ(std::count(names.begin(), names.end(), n), 0) << n;
  for (const auto& n : kept) EXPECT_EQ(std::count(names.begin(), names.end(), n), 1) << n;
}

TEST(StorageFaults, ADataFolderOpenToOthersIsRestricted) {
  test::TempDir dir;
  const auto folder = dir.path() / "kxgame";
  std::filesystem::create_directory(folder);
  // Set explicitly because the umask could have narrowed the mode that create_directory gave.
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  LogCapture log;
  ASSERT_TRUE(AppStorage::Open({.data_folder = folder}));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(log.Contains("open to other users"));
}

}  // namespace
}  // namespace kx
