/*
 * Exercises the storage layer on real files, with a new temporary folder for each test that
 * writes. At the bottom are whole-file writes and reads; Preferences and CredentialStore keep
 * their values in such files, and AppStorage opens one folder that holds both. Preferences change
 * in memory until Save is called, while CredentialStore has no separate save step: Put and Delete
 * report success themselves. Tests therefore build a second object on the same path to see what
 * was really stored.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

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

// The struct starts zeroed, so if stat fails the result is 0, which cannot pass for the expected
// 0600.
unsigned ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(AtomicFile, ReplacesWholeFileAndLeavesNoTemporary) {
  test::TempDir dir;
  const auto file = dir.path() / "save.ec";
  ASSERT_TRUE(WriteFileAtomically(file, "first version, longer"));
  // The length is given because the text holds a NUL: 6 letters, the NUL and the x make 8 bytes,
  // and without it the string would end after 6. It is also shorter than the first version, so any
  // leftover tail would show.
  ASSERT_TRUE(WriteFileAtomically(file, std::string("second\0x", 8)));
  EXPECT_EQ(Slurp(file), std::string("second\0x", 8));
  // Only save.ec may remain; a temporary file left behind would make the count 2.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, FailureLeavesTheTargetAndNoTemporaryAndSaysWhy) {
  test::TempDir dir;
  // The target is a non-empty folder, so the final rename fails (even for root).
  const auto target = dir.path() / "save.ec";
  std::filesystem::create_directory(target);
  ASSERT_TRUE(WriteFileAtomically(target / "inside", "kept"));
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(target, "lost", &error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  EXPECT_EQ(Slurp(target / "inside"), "kept");
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
  // Here the folder itself is missing, so the write already fails when creating its file. The
  // different message tells this apart from the failed replacement above.
  EXPECT_FALSE(WriteFileAtomically(dir.path() / "no-such-folder" / "f", "x", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST(AtomicFile, ReadDistinguishesMissingTooLargeAndOk) {
  test::TempDir dir;
  std::string out, error;
  EXPECT_EQ(ReadWholeFile(dir.path() / "none", 100, &out, &error), ReadStatus::Missing);
  ASSERT_TRUE(WriteFileAtomically(dir.path() / "f", std::string(101, 'x')));
  // The limit is inclusive: 101 bytes are refused at 100 and read at 101. A refused read leaves
  // the output empty instead of handing back the first 100 bytes.
  EXPECT_EQ(ReadWholeFile(dir.path() / "f", 100, &out, &error), ReadStatus::Error);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(ReadWholeFile(dir.path() / "f", 101, &out, &error), ReadStatus::Ok);
  EXPECT_EQ(out.size(), 101u);
  EXPECT_EQ(ReadWholeFile(dir.path(), 100, &out, &error), ReadStatus::Error);  // a folder
}

TEST(Preferences, TypedValuesSurviveACommitAndWrongTypesGiveTheFallback) {
  test::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  {
    // The inner scope ends this object before the second one is built, so the checks below see
    // only what Save wrote.
    Preferences p(file);
    p.SetInt("Next_Reward_Index", 3);
    p.SetFloat("MusicVolume", 1.0f);
    p.SetFloat("SFXVolume", 0.25f);
    // The value is itself JSON with quotes and a non-ASCII letter, so it must be escaped on
    // writing and come back byte for byte.
    p.SetString("LOCAL_PLAYER_DATA1234", "{\"teamLocation\":\"Köln\"}");
    p.SetString("gone", "x");
    p.DeleteKey("gone");
    ASSERT_TRUE(p.Save());
  }
  Preferences p(file);
  EXPECT_EQ(p.GetInt("Next_Reward_Index", -1), 3);
  EXPECT_FLOAT_EQ(p.GetFloat("MusicVolume", 0.5f), 1.0f);  // a whole float stays a float
  EXPECT_FLOAT_EQ(p.GetFloat("SFXVolume"), 0.25f);
  EXPECT_EQ(p.GetString("LOCAL_PLAYER_DATA1234"), "{\"teamLocation\":\"Köln\"}");
  EXPECT_FALSE(p.HasKey("gone"));
  EXPECT_EQ(p.GetString("missing", "Default"), "Default");
  // No conversion between types: MusicVolume was stored as the float 1.0, so asking for an int
  // gives the fallback 7 and not 1. The next two lines ask the int key for a float and a string in
  // the same way.
  EXPECT_EQ(p.GetInt("MusicVolume", 7), 7);
  EXPECT_FLOAT_EQ(p.GetFloat("Next_Reward_Index", 2.5f), 2.5f);
  EXPECT_EQ(p.GetString("Next_Reward_Index", "d"), "d");
  // JSON has no way to write NaN, so the value is refused and the key is not created.
  p.SetFloat("MasterVolume", std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(p.HasKey("MasterVolume"));
}

TEST(Preferences, UncommittedChangesAreNotStored) {
  test::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  // The temporary object dies at the end of the statement without a Save; its destructor must not
  // write the change.
  Preferences(file).SetInt("a", 1);
  EXPECT_FALSE(Preferences(file).HasKey("a"));
}

TEST(Preferences, CorruptFileIsReportedKeptAsideAndRewrittenEmpty) {
  test::TempDir dir;
  const auto file = dir.path() / "prefs.json";
  // Counts the files kept so far, because the first has no number: .corrupt, then .corrupt.1, then
  // .corrupt.2.
  int n = 0;
  for (std::string bad : {std::string("{\"a\": 1"), std::string("[1,2]"), std::string("\xff\xfe", 2)}) {
    ASSERT_TRUE(WriteFileAtomically(file, bad));
    LogCapture log;
    Preferences p(file);
    EXPECT_TRUE(log.Contains("preferences file")) << bad;
    EXPECT_FALSE(p.HasKey("a"));
    // Each one is kept under its own number (see storage_faults_test.cpp).
    EXPECT_EQ(Slurp(std::filesystem::path(file.string() + ".corrupt" + (n ? "." + std::to_string(n) : ""))), bad);
    // Loading alone has already replaced the bad content with an empty object; no Save was called.
    EXPECT_EQ(Slurp(file), "{}");
    ++n;
  }
}

TEST(CredentialStore, SecretsLiveInAUserOnlyFileAndNeverInTheLog) {
  test::TempDir dir;
  const auto file = dir.path() / "secrets.json";
  const mode_t old_umask = ::umask(0);  // even a permissive umask must not widen the file
  LogCapture log;
  {
    CredentialStore c(file);
    ASSERT_TRUE(c.Put("PASSWORD", "hunter2-secret"));
    // Keys are case-sensitive: this is a second entry beside PASSWORD, and deleting it below must
    // leave the other alone.
    ASSERT_TRUE(c.Put("password", "realtime-secret"));
    ASSERT_TRUE(c.Delete("password"));
    // Deleting a key that does not exist counts as success.
    ASSERT_TRUE(c.Delete("never-there"));
  }
  ::umask(old_umask);
  EXPECT_EQ(ModeOf(file), 0600u);
  CredentialStore c(file);
  EXPECT_EQ(c.Get("PASSWORD"), "hunter2-secret");
  EXPECT_EQ(c.Get("password"), std::nullopt);

  // A damaged file is dropped without echoing what it held.
  ASSERT_TRUE(WriteFileAtomically(file, "{\"PASSWORD\": \"hunter2-secret\"", nullptr, 0600));
  CredentialStore damaged(file);
  EXPECT_EQ(damaged.Get("PASSWORD"), std::nullopt);
  EXPECT_TRUE(log.Contains("credential file"));
  // The capture has been running since before the first Put, so this covers ordinary use as well
  // as the damaged file.
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("hunter2"), std::string::npos) << line.text;
}

TEST(CredentialStore, WidenedPermissionsAreTightenedOnLoad) {
  test::TempDir dir;
  const auto file = dir.path() / "secrets.json";
  CredentialStore(file).Put("PASSWORD", "x");
  ::chmod(file.c_str(), 0644);
  LogCapture log;
  CredentialStore c(file);
  // Building the store is enough to narrow the mode from 0644 to 0600, and the secret stays
  // readable.
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(c.Get("PASSWORD"), "x");
}

TEST(AppStorage, OpensTheFolderAndErasesPreferencesAndSecretsTogether) {
  test::TempDir dir;
  std::string error;
  // Neither folder level exists yet, so Open has to create the parent too.
  auto storage = AppStorage::Open({.data_folder = dir.path() / "nested" / "kxgame"}, &error);
  ASSERT_TRUE(storage) << error;
  EXPECT_TRUE(std::filesystem::is_directory(storage->DataFolder()));
  storage->Prefs().SetString("EMAIL", "a@b.c");
  ASSERT_TRUE(storage->Prefs().Save());
  ASSERT_TRUE(storage->Credentials().Put("PASSWORD", "pw"));

  ASSERT_TRUE(storage->EraseAll(&error)) << error;
  EXPECT_FALSE(storage->Prefs().HasKey("EMAIL"));
  EXPECT_EQ(storage->Credentials().Get("PASSWORD"), std::nullopt);
  // Both erasures are on disk, not only in memory.
  auto reopened = AppStorage::Open({.data_folder = dir.path() / "nested" / "kxgame"});
  ASSERT_TRUE(reopened);
  EXPECT_FALSE(reopened->Prefs().HasKey("EMAIL"));
  EXPECT_EQ(reopened->Credentials().Get("PASSWORD"), std::nullopt);
}

TEST(AppStorage, UnusableFolderIsAClearError) {
  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(dir.path() / "file", "x"));
  EXPECT_FALSE(AppStorage::Open({.data_folder = dir.path() / "file"}, &error));
  EXPECT_NE(error.find("not usable"), std::string::npos) << error;
  EXPECT_FALSE(AppStorage::Open({.data_folder = dir.path() / "file" / "sub"}, &error));
  EXPECT_NE(error.find("not usable"), std::string::npos) << error;
  // Root is not bound by the permission bits and could write here anyway, so the check makes sense
  // only for other users. Read and execute let the owner list and enter the folder but not create
  // files in it.
  if (::geteuid() != 0) {
    std::filesystem::create_directory(dir.path() / "ro");
    std::filesystem::permissions(dir.path() / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(AppStorage::Open({.data_folder = dir.path() / "ro"}, &error));
    EXPECT_NE(error.find("ro"), std::string::npos) << error;
  }
}

TEST(AppStorage, DefaultFolderFollowsXdgDataHome) {
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  // Copied at once, because setenv may invalidate the pointer getenv returned. Afterwards old_xdg
  // serves only as a null test, which keeps a variable that was unset apart from one that was
  // empty.
  const std::string saved = old_xdg ? old_xdg : "";
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(DefaultDataFolder(), std::filesystem::path("/tmp/xdg-test/kxgame"));
  ::setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
  const char* home = std::getenv("HOME");
  if (home) {
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and the default below HOME is
    // used.
    EXPECT_EQ(DefaultDataFolder(), std::filesystem::path(home) / ".local/share/kxgame");
  }
  if (old_xdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kx
