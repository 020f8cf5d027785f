// Any bytes as the forbidden-word list (words are pattern syntax), then as a typed name
// against the authored list: a verdict or a logged fallback, in linear time, never a crash.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "game/core/censor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kx::Censor authored;
  static const bool loaded = [] {
    std::ifstream in(std::string(KX_DATA_DIR) + "/core/text/forbidden_words.txt");
    std::stringstream words;
    words << in.rdbuf();
    authored.InitFromText(words.str());
    return true;
  }();
  (void)loaded;
  kx::LogCapture quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kx::Censor list;
  list.InitFromText(text);
  list.Test("Bad Team");
  list.Test(text);
  authored.Test(text);
  return 0;
}
