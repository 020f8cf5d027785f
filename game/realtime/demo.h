#pragma once
// A demonstration of the typed send forms; not part of the game's scenes.
#include "engine/core/object.h"
#include "game/realtime/packet.h"

namespace kx::realtime {

class Demo : public Component {
 public:
  void Disconnected();
  void ConnectionResponse(bool successful);
  void ReceivedPacket(Packet& packet);

 protected:
  void Start() override;
  void OnDestroy() override;
};

}  // namespace kx::realtime
