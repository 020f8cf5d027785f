/*
 * Checks the services an app asks of its platform: opening web links, asking to quit, and a device
 * id kept in a data folder. The link tests go from the plain address check, through the null
 * service that records what it accepted, to the desktop service that starts a real launcher
 * program. The id tests call DeviceUniqueIdentifier repeatedly on one folder and compare the
 * results, changing the stored file in between. Tests that touch the disk work inside a TempDir of
 * their own.
 */
#include "engine/platform/app_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/core/log.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// A randomly named folder that lives as long as the object, so runs side by side don't share
// files. Declare it before whatever uses the path.
struct TempDir {
  fs::path path;
  TempDir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("kx_platform_" + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~TempDir() {
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// An openable link has an http or https scheme in either letter case, a host that isn't empty, and
// no space or newline.
TEST(AppServices, OnlyHttpAndHttpsLinksAreOpenable) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.com/store?id=1", true},
      {"HTTP://example.com", true},
      {"http://", false},
      {"https:///path", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"market://details?id=x", false},
      {"-https://x", false},
      {"https://a.com/ b", false},
      {"https://a.com/\nx", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableLink(c.url), c.ok) << c.url;
  NullAppServices null;
  LogCapture capture;
  EXPECT_TRUE(null.OpenLink("https://example.com"));
  EXPECT_FALSE(null.OpenLink("file:///x"));
  // Two links were tried but one is recorded: the refused one leaves a log line instead.
  ASSERT_EQ(null.OpenedLinks().size(), 1u);
  EXPECT_TRUE(capture.Contains("refused"));
}

TEST(AppServices, LauncherGetsTheAddressAsOneArgumentWithoutAShell) {
  TempDir dir;
  const fs::path out = dir.path / "args.txt";
  const fs::path marker = dir.path / "pwned";
  const fs::path launcher = dir.path / "launcher.sh";
  {
    std::ofstream s(launcher);
    // The script writes its argument count and first argument to a .tmp file, then renames it, so
    // the wait below can't see a half-written result.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '" << out.string() << ".tmp' '"
      << out.string() << "'\n";
  }
  fs::permissions(launcher, fs::perms::owner_all);
  DesktopAppServices services(launcher.string());
  // Had a shell expanded this address, $(id>marker) would have created the marker file.
  const std::string url = "https://example.com/?q=$(id>" + marker.string() + ")&x=`id`;true|id";
  ASSERT_TRUE(services.OpenLink(url));
  // The launcher runs as its own process, so its output may come later; this waits up to 200 * 10
  // ms = 2 s.
  for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::string argc, arg1;
  std::getline(in, argc);
  std::getline(in, arg1);
  EXPECT_EQ(argc, "1");
  EXPECT_EQ(arg1, url);
  EXPECT_FALSE(fs::exists(marker));
  // A missing launcher is a reported failure.
  LogCapture capture;
  DesktopAppServices missing((dir.path / "no-such-launcher").string());
  EXPECT_FALSE(missing.OpenLink("https://example.com"));
  EXPECT_FALSE(missing.OpenLink("ftp://example.com"));
}

TEST(AppServices, QuitIsARequestTheAppReads) {
  NullAppServices s;
  EXPECT_FALSE(s.QuitRequested());
  s.Quit();
  EXPECT_TRUE(s.QuitRequested());
  AppServices::SetCurrent(&s);
  EXPECT_EQ(&AppServices::Current(), &s);
  // `s` is a local, so the current service must be cleared before it goes out of scope.
  AppServices::SetCurrent(nullptr);
}

TEST(DeviceId, StableAcrossRunsAndRepairedWhenMalformed) {
  TempDir dir;
  const fs::path folder = dir.path / "data";
  const std::string id = DeviceUniqueIdentifier(folder);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(DeviceUniqueIdentifier(folder), id);
  EXPECT_TRUE(fs::exists(folder / kDeviceIdFile));
  EXPECT_FALSE(fs::exists(folder / "device_id.tmp"));
  { std::ofstream(folder / kDeviceIdFile) << "not an id\n"; }
  // Content that isn't an id is replaced by a new one, which is stored and returned from then on.
  const std::string repaired = DeviceUniqueIdentifier(folder);
  EXPECT_EQ(repaired.size(), 32u);
  EXPECT_NE(repaired, id);
  EXPECT_EQ(DeviceUniqueIdentifier(folder), repaired);
  // Another data folder (another install) gets its own id.
  EXPECT_NE(DeviceUniqueIdentifier(dir.path / "other"), repaired);
}

TEST(DeviceId, WrittenUserOnlyAtomicallyAndNeverThroughALink) {
  TempDir dir;
  const fs::path folder = dir.path / "data";
  // Under 022 a file created with default modes would get 0644 and a folder 0755, so the 0600 and
  // 0700 below must be set on purpose. The mask belongs to the whole process and is put back
  // straight after the call.
  const mode_t old_mask = ::umask(022);
  const std::string id = DeviceUniqueIdentifier(folder);
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(::stat((folder / kDeviceIdFile).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "whatever the umask";
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "a folder it makes is the user's alone";

  // A link planted in its place (and at the old fixed temp name) is neither read nor written through.
  const fs::path elsewhere = dir.path / "elsewhere";
  { std::ofstream(elsewhere) << "0123456789abcdef0123456789abcdef\n"; }
  fs::remove(folder / kDeviceIdFile);
  fs::create_symlink(elsewhere, folder / kDeviceIdFile);
  fs::create_symlink(elsewhere, folder / "device_id.tmp");
  const std::string fresh = DeviceUniqueIdentifier(folder);
  // The link's target holds a well-formed id, so reading through the link would have returned
  // exactly this value.
  EXPECT_NE(fresh, "0123456789abcdef0123456789abcdef");
  EXPECT_FALSE(fs::is_symlink(folder / kDeviceIdFile));
  EXPECT_EQ(DeviceUniqueIdentifier(folder), fresh);
  std::ifstream in(elsewhere);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "0123456789abcdef0123456789abcdef") << "the link's target is untouched";
}

}  // namespace
}  // namespace kx
