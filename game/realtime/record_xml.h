#pragma once
// The XML text form of the realtime records: the root element is named after the record type
// ("ArrayOf" + the item type for a list), each field is a child element in declaration order,
// enumerations travel by name and date-times in the XML-schema form. Reading is bounded and
// refuses document types and entity references; the text is read as UTF-8 whatever the
// declaration names.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/player_data.h"
#include "game/realtime/records.h"

namespace kx::realtime::Data {

/// A record that could not be written or read; the message says why.
class XmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Bounds on a document read from the server.
struct XmlLimits {
  static constexpr std::size_t kMaxBytes = 2 << 20;        ///< whole document
  static constexpr std::size_t kMaxDepth = 16;             ///< element nesting
  static constexpr std::size_t kMaxValueBytes = 16 << 10;  ///< one text or attribute value
};

/// The record's XML text. Throws XmlError for an enumeration value without a name.
template <class T>
std::string Serialize(const T& record);

/// The record of type T read from `xml`. Throws XmlError for malformed or unbounded text, a
/// root of another type, or a value that does not read as its field's type.
template <class T>
T Deserialize(std::string_view xml);

// Every type that has an XML form (each also as a list); X is applied to each.
// The formatter lays this list out differently on every pass, so it is left as written.
// clang-format off
#define KX_REALTIME_XML_RECORDS(X) \
  X(InitializationData) X(UserData) X(Player) X(ClanMember) X(Clan) X(ClansList) X(JoinRequest) \
  X(CharMessage) X(ServerPlayer) X(OpponentData) X(::kx::PlayerData)
// clang-format on

#define KX_REALTIME_XML_EXTERN(T)                                               \
  extern template std::string Serialize<T>(const T&);                           \
  extern template T Deserialize<T>(std::string_view);                           \
  extern template std::string Serialize<std::vector<T>>(const std::vector<T>&); \
  extern template std::vector<T> Deserialize<std::vector<T>>(std::string_view);
KX_REALTIME_XML_RECORDS(KX_REALTIME_XML_EXTERN)
#undef KX_REALTIME_XML_EXTERN

}  // namespace kx::realtime::Data
