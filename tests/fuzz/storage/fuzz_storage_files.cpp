// Any bytes as the preferences file and as the credential file: loaded, or kept aside and
// started over, never a crash; what loads saves again.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/credential_store.h"
#include "engine/storage/preferences.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / ("kx_fuzz_storage_" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

void Put(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kx::LogCapture quiet;  // every refused file is logged; the lines are not the point here
  std::filesystem::remove_all(Folder());
  std::filesystem::create_directories(Folder());
  const auto prefs_file = Folder() / "preferences.json";
  Put(prefs_file, data, size);
  {
    kx::Preferences prefs(prefs_file);
    prefs.SetString("probe", "x");
    if (!prefs.Save()) std::abort();
    kx::Preferences again(prefs_file);
    if (again.GetString("probe") != "x") std::abort();
  }
  const auto secrets_file = Folder() / "credentials.json";
  Put(secrets_file, data, size);
  {
    kx::CredentialStore secrets(secrets_file);
    if (!secrets.Put("probe", "y")) std::abort();
    kx::CredentialStore again(secrets_file);
    if (again.Get("probe") != "y") std::abort();
  }
  return 0;
}
