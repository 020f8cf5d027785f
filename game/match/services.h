#pragma once
// What players, actions and zones need from the rest of the match and the engine, as small
// interfaces. The match scene wires real implementations; tests wire recording fakes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/match/types.h"

namespace kx {

class StateManager;
class Referee;
class PlayerStateDatabase;
class NetworkPlayer;

/// The player's animator (parameters and named animation states).
class PlayerAnimator {
 public:
  virtual ~PlayerAnimator() = default;
  virtual void SetFloat(std::string_view name, float v) = 0;
  virtual void SetBool(std::string_view name, bool v) = 0;
  virtual void Play(std::string_view state) = 0;
};

/// The player's audio source.
class PlayerAudio {
 public:
  virtual ~PlayerAudio() = default;
  virtual void PlayOneShot(std::string_view clip) = 0;
};

/// User input of the current frame.
class MatchInput {
 public:
  virtual ~MatchInput() = default;
  /// On-screen button ("Action", "PassB", "PassX", "PassY") pressed this frame.
  virtual bool VirtualButtonDown(std::string_view name) const = 0;
  /// Engine button (keyboard or pad) pressed this frame.
  virtual bool ButtonDown(std::string_view name) const = 0;
  /// Engine axis ("Horizontal", "Vertical"), -1..1.
  virtual float Axis(std::string_view name) const = 0;
  /// The in-match display's on-screen stick, each axis -1..1.
  virtual Vec2 Stick() const = 0;
};

/// Physics queries over player colliders.
class MatchPhysics {
 public:
  virtual ~MatchPhysics() = default;
  /// Players whose collider overlaps the circle (world yards), in the engine's order.
  virtual std::vector<StateManager*> OverlapCircle(Vec2 center, float radius, LayerMask mask) = 0;
  /// Players hit by a circle of `radius` moved from `origin` along unit `dir` over `distance`.
  virtual std::vector<StateManager*> CircleCast(Vec2 origin, float radius, Vec2 dir, float distance, LayerMask mask) = 0;
  /// Number of the current physics step (grows by one per step).
  virtual std::uint64_t StepIndex() const = 0;
};

/// Seeded random draws with the engine's semantics.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  /// Integer in [a, b); a when b <= a.
  virtual int Int(int a, int b) = 0;
  /// Float in [a, b], both ends included.
  virtual float Float(float a, float b) = 0;
  /// Point inside the unit circle.
  virtual Vec2 InsideUnitCircle() = 0;
};

/// The audio manager's clips the players use; clips are named.
class MatchAudio {
 public:
  virtual ~MatchAudio() = default;
  virtual const std::vector<std::string>& EngageClips() const = 0;
  virtual const std::vector<std::string>& ThrownPlayerClips() const = 0;
  virtual std::string DiveClip() const = 0;
  virtual std::string SpeedBoostClip() const = 0;
  virtual std::string TrainClip() const = 0;
  /// A new audio source on the player's object, routed to the "SFX" mixer group.
  virtual PlayerAudio* CreateSource(StateManager& player) = 0;
};

/// The effects manager's power-up effects, spawned as children of the player.
class MatchEffects {
 public:
  virtual ~MatchEffects() = default;
  virtual void SpawnSpeedBoost(StateManager& player) = 0;
  virtual void SpawnPlowTruck(StateManager& player) = 0;
};

/// The throw and the defenders' pass reaction (pass flight module).
class PassService {
 public:
  virtual ~PassService() = default;
  /// The thrower throws to the receiver at `receiver`.
  virtual void PassBall(StateManager& thrower, Position receiver) = 0;
};

/// The in-match display's off-screen marker control.
class MatchDisplay {
 public:
  virtual ~MatchDisplay() = default;
  virtual void SetOSI(StateManager* player, bool show) = 0;
};

/// A session of the multiplayer networking package. Nothing in the game starts one; the
/// match runs locally whenever none is wired or it is not listening.
class NetworkSession {
 public:
  virtual ~NetworkSession() = default;
  virtual bool IsListening() const = 0;
  virtual bool IsServer() const = 0;
  virtual bool IsClient() const = 0;
  /// This copy owns the player's network object.
  virtual bool IsOwner(const StateManager& player) const = 0;
  /// Sends the owner's position report to the server (reliable, two 32-bit floats).
  virtual void SendPositionToServer(StateManager& player, float x, float y) = 0;
};

/// Everything a match's players reach. Pointers may be empty where a service is absent.
struct MatchContext {
  Referee* referee = nullptr;
  PlayerStateDatabase* database = nullptr;
  MatchInput* input = nullptr;
  MatchPhysics* physics = nullptr;
  RandomSource* random = nullptr;
  MatchAudio* audio = nullptr;
  MatchEffects* effects = nullptr;
  PassService* pass = nullptr;
  MatchDisplay* display = nullptr;
  NetworkSession* network = nullptr;
  NetworkPlayer* networkPlayer = nullptr;
};

}  // namespace kx
