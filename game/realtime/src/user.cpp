/*
 * Keeps the player's session with the realtime server. Update logs in once the player is signed in
 * and the connection is made; an accepted AUTH answer sets connected, which LoggedIn reports and
 * the chat and clan windows test before sending. From then on Update repeats a sync that refreshes
 * data, while Route hands other answers to the window or screen they concern. A lost connection
 * clears connected, and there is no new login until the player has signed out and in again.
 */
#include "game/realtime/user.h"

#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/credential_store.h"
#include "engine/storage/preferences.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/core/ui_announcement.h"
#include "game/realtime/client.h"
#include "game/realtime/password_digest.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/requests.h"
#include "game/realtime/sender.h"
#include "game/realtime/threading.h"
#include "game/realtime/ui_chat.h"
#include "game/realtime/ui_clan.h"

namespace kx::realtime {

namespace {

UserServices& Services() {
  // Built on first use, so Configure works before there is a User.
  static UserServices services;
  return services;
}

std::string StoredPassword() {
  if (CredentialStore* c = Services().credentials)
    if (auto p = c->Get(User::password_key)) return *p;
  return {};
}

void StorePassword(const std::string& password) {
  if (CredentialStore* c = Services().credentials) {
    std::string error;
    // A failed write is only logged; the session goes on, and the next login uses whatever the
    // store then holds.
    if (!c->Put(User::password_key, password, &error))
      LogWarning("KX: the realtime credential was not stored: " + error);
  }
}

// Unlike the clan window's Send this does not test the login, because Auth has to go out before
// connected is set.
void Send(Packet packet) { Sender::TCP_Send(packet); }

}  // namespace

void User::Configure(UserServices services) { Services() = std::move(services); }

const UserServices& User::services() { return Services(); }

void User::Awake() {
  // The first User keeps the link; OnDestroy clears it only for its owner, so a second one going
  // away leaves it alone.
  if (SessionLinks::Get().realtime == nullptr) SessionLinks::Get().realtime = this;
}

void User::OnDestroy() {
  Unsubscribe();
  if (SessionLinks::Get().realtime == this) SessionLinks::Get().realtime = nullptr;
}

bool User::ConnectionMade() const {
  if (Services().connectedToServer) return Services().connectedToServer();
  const Client* client = Client::current();
  return client && client->isHandshaken();
}

void User::Subscribe() {
  // Each login calls this, so the flag keeps the handlers from being added twice.
  if (subscribed_) return;
  subscribed_ = true;
  RealtimeNetworking::OnPacketReceived.Subscribe(this, &User::ReceivedPacket);
  // Raised on the thread that noticed the drop: only queue the work for the main thread.
  disconnectToken_ = RealtimeNetworking::OnDisconnectedFromServer.Subscribe([self = Handle<User>(this)] {
    // The handle is tested when the work runs, since the User may be destroyed while it waits in
    // the queue.
    ThreadDispatcher::Enqueue([self] {
      if (User* u = self.Get()) u->Disconnected();
    });
  });
}

void User::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  RealtimeNetworking::OnPacketReceived.Unsubscribe(this, &User::ReceivedPacket);
  RealtimeNetworking::OnDisconnectedFromServer.Unsubscribe(disconnectToken_);
  disconnectToken_ = 0;
}

void User::InitializeServerLogin() {
  // Before Auth, so that its answer finds a handler. Clearing both records keeps the last
  // account's values out of this session.
  Subscribe();
  data = {};
  saveData = {};
  const std::string password = StoredPassword();
  const std::string username = Services().preferences ? Services().preferences->GetString(username_key, "") : std::string();
  if (!ConnectionMade()) return;
  Send(Requests::Auth(Services().deviceID, password, username));
}

void User::SendSync() {
  Send(Requests::Sync(Services().deviceID));
  updating = true;
  syncWaited_ = 0;
}

void User::Update() {
  const SessionManager* hub = SessionManager::instance();
  const bool signedIn = hub && hub->isPlayerAuthenticated;
  if (!signedIn) loginStarted_ = false;  // a logout: the next sign-in logs in again
  // loginStarted_ limits this to one login per sign-in, even when the server refuses it and
  // connected stays false.
  if (signedIn && !loginStarted_ && !connected && ConnectionMade()) {
    loginStarted_ = true;
    InitializeServerLogin();
  }
  if (!connected) return;
  const float dt = engine().time().deltaTime;
  if (updating) {
    // An answer that never comes must not stop the sync for good.
    syncWaited_ += dt;
    if (syncWaited_ >= kAnswerTimeoutPeriods * syncTime) {
      LogWarning("KX: the realtime sync got no answer; sending the next one");
      updating = false;
      // With updating false and timer 0 the block below sends a new sync in this same frame.
      timer = 0;
    }
  }
  // The timer runs down from syncTime; at zero it waits until the pending answer arrives or is
  // given up.
  if (timer <= 0) {
    if (!updating) {
      SendSync();
      timer = syncTime;
    }
  } else {
    timer -= dt;
  }
}

void User::ReceivedPacket(Packet& packet) {
  // A sync answer that throws while being read leaves data unchanged and updating set, and the
  // timeout in Update then recovers.
  try {
    const std::int32_t id = packet.ReadInt(true);
    Route(id, packet);
  } catch (const std::exception& e) {
    LogWarning(std::string("KX: a realtime answer was dropped: ") + e.what());
  }
}

// Answers are read even when their window is not there; a missing window only drops the result.
void User::Route(std::int32_t id, Packet& packet) {
  UI_Clan* clan = UI_Clan::instance();
  UI_Chat* chat = UI_Chat::instance();
  switch (static_cast<RequestsID>(id)) {
    case RequestsID::AUTH:
      initializationData = Requests::ReadAuthAnswer(packet);
      StorePassword(initializationData.password);
      if (initializationData.accountID <= 0) {
        // A refused login is no session: requests now would only be refused too.
        LogWarning("KX: the realtime server refused the login");
        break;
      }
      connected = true;
      SendSync();
      SyncWithBackendData();
      // SendSync has set updating, so this starts nothing yet; the first frame after the answer
      // sends a second sync without waiting syncTime.
      timer = 0;
      break;
    case RequestsID::SYNC:
      data = Requests::ReadSyncAnswer(packet);
      updating = false;
      break;
    case RequestsID::OPENCLAN: {
      auto found = Requests::ReadOpenClanAnswer(packet);
      if (!clan) break;
      if (found) clan->ClanOpen(std::move(*found));
      else clan->profileClan.reset();
      break;
    }
    case RequestsID::GETCLANS: {
      auto list = Requests::ReadClansAnswer(packet);
      if (clan) clan->ClansListOpen(list);
      break;
    }
    case RequestsID::JOINCLAN:
    case RequestsID::LEAVECLAN:
    case RequestsID::EDITCLAN: Requests::ReadResult(packet); break;
    case RequestsID::CREATECLAN: {
      const std::int32_t result = Requests::ReadResult(packet);
      if (clan) clan->CreateResponse(result);
      break;
    }
    case RequestsID::JOINREQUESTS: {
      auto requests = Requests::ReadJoinRequestsAnswer(packet);
      if (clan) clan->OpenRequestsList(requests);
      break;
    }
    case RequestsID::JOINRESPONSE: {
      const std::int32_t result = Requests::ReadResult(packet);
      if (UI_ClanJoinRequest* row = UI_ClanJoinRequest::active.Get()) row->Response(result);
      // Response clears this itself for a live row; the reset here covers a row already destroyed.
      UI_ClanJoinRequest::active.reset();
      break;
    }
    case RequestsID::GETCHATS: {
      auto messages = Requests::ReadChatsAnswer(packet);
      if (chat) chat->ChatSynced(messages);
      break;
    }
    case RequestsID::SENDCHAT: {
      const std::int32_t result = Requests::ReadResult(packet);
      if (chat) chat->ChatSendResponse(result);
      break;
    }
    case RequestsID::KICKMEMBER: {
      const KickAnswer answer = Requests::ReadKickAnswer(packet);
      // -1 is not about one row: the whole window closes, if it is open.
      if (answer.result == -1) {
        if (clan && clan->isActive()) clan->Close();
      } else if (clan) {
        clan->kickResponse(answer.memberID, answer.result);
      }
      break;
    }
    case RequestsID::EMAILCODE: {
      const CodeSentAnswer sent = Requests::ReadCodeSentAnswer(packet);
      if (SettingsLink* settings = SessionLinks::Get().settings)
        settings->EmailSendResponse(sent.result, sent.expirySeconds);
      break;
    }
    case RequestsID::EMAILCONFIRM: {
      const CodeConfirmedAnswer confirmed = Requests::ReadCodeConfirmedAnswer(packet);
      if (SettingsLink* settings = SessionLinks::Get().settings)
        settings->EmailConfirmResponse(confirmed.result, confirmed.password);
      break;
    }
    default: break;  // not the session's answer
  }
}

void User::CheckMigrationStatus() {
  // Before the login there is nothing to do, as the AUTH answer runs the same check.
  if (connected) SyncWithBackendData();
}

void User::SyncWithBackendData() {
  const SessionManager* hub = SessionManager::instance();
  PlayerProfile* profile = hub && hub->isPlayerAuthenticated ? hub->currentPlayerProfile : nullptr;
  if (!profile) {
    // The profile's load runs the check again once the record is there.
    LogInfo("KX: account migration waits for the player's record");
    return;
  }
  std::optional<BackendAccount> account;
  if (Services().backendAccount) account = Services().backendAccount();
  if (!account || !account->password || account->password->empty()) {
    LogInfo("KX: account migration skipped: the account has no backend password");
    return;
  }
  MigrationForm form;
  form.deviceID = Services().deviceID;
  form.passwordMd5 = Data::EncrypteToMD5(*account->password);
  // Stores the digest that also goes into the form; the next login reads it back through
  // StoredPassword.
  StorePassword(form.passwordMd5);
  form.currentLevel = profile->GetCurrentLevel();
  form.experiencePoints = profile->GetCurrentExp();
  form.currentCredits = profile->GetCurrentCredits();
  form.currentDiamonds = profile->GetCurrentDiamonds();
  form.currentTrophies = profile->GetCurrentTrophies();
  form.currentLaurels = profile->GetCurrentLaurels();
  form.userDisplayName = profile->userDisplayName;
  form.email = account->email;
  if (profile->playerTeam) form.roster = profile->playerTeam->playerDataSets;
  Send(Requests::BackendMigrate(form));
  // Fills saveData, which the upload on the next line turns into JSON, so the order matters.
  profile->SaveForMyServerSync(saveData);
  UploadPlayerDataFile();
  LogWarning("Account Migration Started Successfully...");
}

void User::UploadPlayerDataFile() { Send(Requests::SavePlayerDataFile(Data::SaveDataToJson(saveData))); }

void User::Disconnected() {
  connected = false;
  updating = false;
  // Update clears the flag at sign-out, so a later sign-in can log in again.
  loginStarted_ = true;  // nothing reconnects this sign-in
  Unsubscribe();
  if (UI_Announcement* toasts = UI_Announcement::instance()) toasts->FailedToConnect();
  LogInfo("User Disconnected from server.");
}

// Means an accepted login, not just an open connection; false without a User.
bool User::LoggedIn() {
  const User* u = instance();
  return u && u->connected;
}

void User::ShowNotConnected() {
  // Only informs the player; the windows that call this open all the same.
  if (UI_Announcement* toasts = UI_Announcement::instance())
    toasts->DisplayAnnouncement("Failed to connect to KX Servers... Conferences and Chat Disabled", AnnouncementColor::Red());
}

void User::RestartGame(Engine& engine) { engine.scenes().LoadScene(1); }

}  // namespace kx::realtime
