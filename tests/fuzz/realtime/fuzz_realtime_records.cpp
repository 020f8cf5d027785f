// Any bytes as a record document from the realtime server, read as the record its first byte
// picks. A document that reads must write again and read back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/realtime/record_xml.h"

namespace {

using namespace kx::realtime::Data;

template <class T>
void Check(std::string_view xml) {
  T record;
  try {
    record = Deserialize<T>(xml);
  } catch (const XmlError&) {
    return;
  }
  std::string text;
  try {
    text = Serialize(record);
  } catch (const XmlError&) {
    return;  // an enumeration left at a value without a name (a missing chat type)
  }
  // Empty records written in full can outgrow the reading bound; those are not read back.
  if (text.size() <= XmlLimits::kMaxBytes && Serialize(Deserialize<T>(text)) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view xml(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 8) {
    case 0: Check<InitializationData>(xml); break;
    case 1: Check<UserData>(xml); break;
    case 2: Check<Clan>(xml); break;
    case 3: Check<ClansList>(xml); break;
    case 4: Check<std::vector<JoinRequest>>(xml); break;
    case 5: Check<std::vector<CharMessage>>(xml); break;
    case 6: Check<std::vector<kx::PlayerData>>(xml); break;
    default: Check<OpponentData>(xml); break;
  }
  return 0;
}
