#pragma once
#include <string>

namespace kx::realtime {

class Tools {
 public:
  /// 11 random lower-case letters and digits (the send token of the handshake), drawn
  /// from the system's cryptographic generator.
  static std::string GenerateToken();
};

}  // namespace kx::realtime
