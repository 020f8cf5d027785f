#pragma once
// The realtime session: logs in to the realtime server once the player is signed in, keeps the
// server's view of the player fresh with a periodic sync, migrates the backend account, uploads
// the save copy, and routes every answer of the request protocol to whoever asked.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/singleton.h"
#include "game/core/session_links.h"
#include "game/realtime/event.h"
#include "game/realtime/packet.h"
#include "game/realtime/records.h"
#include "game/realtime/save_data.h"

namespace kx {
class CredentialStore;
class Engine;
class Preferences;
}  // namespace kx

namespace kx::realtime {

/// The backend account the player signed in with, as the migration needs it.
struct BackendAccount {
  std::string email;
  /// The password typed for this sign-in; absent for platform and guest sign-ins.
  std::optional<std::string> password;
};

/// What the session reads from the app; every member may be empty (tests, tools).
struct UserServices {
  Preferences* preferences = nullptr;      ///< "username" and "email"
  CredentialStore* credentials = nullptr;  ///< the realtime credential "password"
  /// The device's stable identifier (kept apart from what logout erases).
  std::string deviceID;
  /// The signed-in backend account; empty or returning nothing: none.
  std::function<std::optional<BackendAccount>()> backendAccount;
  /// Whether the connection to the realtime server is made; empty: the client's handshake.
  std::function<bool()> connectedToServer;
};

class User : public Singleton<User, SingletonPolicy::KeepFirst>, public RealtimeLink {
 public:
  static constexpr const char* email_key = "email";
  static constexpr const char* username_key = "username";
  static constexpr const char* password_key = "password";
  /// Periods a sync may wait for its answer before the next one goes out.
  static constexpr float kAnswerTimeoutPeriods = 3;

  Data::UserData data;
  Data::SaveData saveData;
  Data::InitializationData initializationData;
  bool connected = false;
  float timer = 0;        ///< seconds to the next sync
  bool updating = false;  ///< a sync waits for its answer
  float syncTime = 10;    ///< seconds between syncs

  /// Sets what every session reads (the app, once before the scenes start).
  static void Configure(UserServices services);
  static const UserServices& services();

  /// Subscribes to the disconnect notice and the answers (once, however often it is called),
  /// starts from fresh records and sends the login when the connection is made. Run by the
  /// session itself on the first frame in which the player is signed in with the files loaded
  /// and the connection is made; again after a new sign-in.
  void InitializeServerLogin();
  /// The answer router: reads the request id and hands the answer to its owner; a failure is
  /// logged and drops that answer only.
  void ReceivedPacket(Packet& packet);
  /// Once the player's record is loaded: migrates when logged in, else nothing.
  void CheckMigrationStatus() override;
  /// `data.email` (the settings window's contact e-mail).
  std::string email() const override { return data.email; }
  /// Writes `data.email` (a confirmed e-mail code).
  void SetEmail(const std::string& email) override { data.email = email; }
  /// Sends the backend account and progress to the realtime server, then the save copy.
  /// Skipped (logged) without a backend password or before the player's record is loaded.
  void SyncWithBackendData();
  /// Sends the JSON of `saveData`.
  void UploadPlayerDataFile();
  /// Replaces `data`.
  void SyncData(Data::UserData record) { data = std::move(record); }
  /// The next sync goes out on the next frame.
  void RushSyncRequest() { timer = 0; }
  /// Loads the login scene (build index 1).
  static void RestartGame(Engine& engine);

  /// True while the session is logged in (the windows' requests are served only then).
  static bool LoggedIn();
  /// Shows that the realtime server is not reached (the windows, when not logged in).
  static void ShowNotConnected();

  /// Seconds the current sync has waited for its answer.
  float syncWaited() const { return syncWaited_; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool ConnectionMade() const;
  void SendSync();
  void Subscribe();
  void Unsubscribe();
  void Disconnected();
  void Route(std::int32_t id, Packet& packet);

  bool subscribed_ = false;
  bool loginStarted_ = false;  // for the current sign-in
  float syncWaited_ = 0;
  SubscriptionToken disconnectToken_ = 0;
};

}  // namespace kx::realtime
