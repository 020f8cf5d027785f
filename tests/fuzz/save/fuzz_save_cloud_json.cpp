// Any text as a cloud save or a device-only record: loaded or refused, never a crash; a
// cloud save that loads writes again in both forms and reads back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/core/save_device_file.h"
#include "game/core/save_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kx::GameSave save;
  if (kx::GameSaveFromJson(text, &save)) {
    kx::GameSave again;
    if (!kx::GameSaveFromJson(kx::GameSaveToJson(save), &again)) std::abort();
    kx::GameSave fromDevice;
    if (!kx::DecodeDeviceFile(kx::EncodeDeviceFile(save), &fromDevice)) std::abort();
  }
  kx::LocalSaveData local;
  kx::LocalSaveDataFromJson(text, &local);
  return 0;
}
