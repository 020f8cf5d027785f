#pragma once
// The profile tests' world with the roster's managers: the real team and training managers in
// the engine (the team manager is the session's roster link), a short table of training
// durations, and a recording notification link.
#include <optional>
#include <string>
#include <vector>

#include "game/career/team_manager.h"
#include "game/career/training_manager.h"
#include "profile_world.h"

namespace kx::test {

/// Remembers every notification call.
struct RecordingNotifications : NotificationLink {
  struct Call {
    std::string op, title, text;
    DateTime time;
    int32_t id = -1;
  };
  std::vector<Call> calls;
  void SendNotificationNow(const std::string& t, const std::string& x) override {
    calls.push_back({"now", t, x, {}, -1});
  }
  void SendDelayedNotification(const std::string& t, const std::string& x, DateTime when) override {
    calls.push_back({"delayed", t, x, when, -1});
  }
  void SendExplicitDelayedNotification(const std::string& t, const std::string& x, DateTime when, int32_t id) override {
    calls.push_back({"explicit", t, x, when, id});
  }
  void CancelScheduledNotification(int32_t id) override { calls.push_back({"cancel", "", "", {}, id}); }
};

class RosterWorld {
 public:
  explicit RosterWorld(std::optional<std::filesystem::path> folder = std::nullopt) : w(folder) {
    // Level 0: 5 minutes; 1: 2 h 30 min; 2: 1 day; there is no level 3 entry.
    durations.upgradeTimes = {{0, 0, 5}, {0, 2, 30}, {1, 0, 0}};
    Engine::AwakeBatch batch(*w.engine);
    GameObject* root = w.engine->CreateObject("Roster Managers");
    team = root->AddComponent<TeamManager>();
    training = root->AddComponent<TrainingManager>();
    training->utdb = &durations;
    SessionLinks::Get().notifications = &notes;
  }
  ~RosterWorld() { SessionLinks::Get().notifications = nullptr; }

  ProfileWorld w;
  UpgradeTimeDatabase durations;
  RecordingNotifications notes;
  TeamManager* team = nullptr;
  TrainingManager* training = nullptr;

  PlayerProfile& profile() const { return *w.current; }
  std::vector<PlayerData>& roster() const { return team->myTeam->playerDataArray; }
  PlayerData& player(Position p) const { return *team->FindPlayer(p); }
  /// A new account from the default profile, signed in.
  void SignInNew() { w.SignIn(std::nullopt); }
  /// Moves the server clock to `t`.
  void ServerAt(DateTime t) { w.backend.serverNow = t; }
  /// Runs the engine for `seconds` of game time.
  void Run(double seconds) {
    const int frames = static_cast<int>(seconds / w.engine->time().fixedDeltaTime) + 1;
    for (int f = 0; f < frames; ++f) w.engine->RunFrame();
  }
};

inline DateTime At(int h, int m, int s = 0) { return *DateTime::FromParts(2026, 7, 14, h, m, s); }

}  // namespace kx::test
