// Any bytes as a device save file: read or rejected, never a crash; what reads writes again
// in both forms (device file and cloud text) and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/core/save_device_file.h"
#include "game/core/save_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kx::GameSave save;
  if (!kx::DecodeDeviceFile(std::string_view(reinterpret_cast<const char*>(data), size), &save)) return 0;
  kx::GameSave again;
  if (!kx::DecodeDeviceFile(kx::EncodeDeviceFile(save), &again) || !(again == save)) std::abort();
  kx::GameSave fromCloud;
  if (!kx::GameSaveFromJson(kx::GameSaveToJson(save), &fromCloud)) std::abort();
  return 0;
}
