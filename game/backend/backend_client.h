#pragma once
// The backend service's client library. Every call takes one result and one error callback;
// exactly one of them runs, on the main thread, on a later frame than the call (at the
// earliest the next `Update`), and answers are delivered in the order the calls were made.
// The library keeps the session ticket of the last login itself.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <condition_variable>

#include <nlohmann/json.hpp>

#include "game/backend/backend_transport.h"
#include "game/backend/service/backend_api.h"
#include "game/backend/service/backend_error.h"

namespace kx {
class Engine;
}

namespace kx::backend {

template <class R>
using ResultCallback = std::function<void(const R&)>;
using ErrorCallback = std::function<void(const Error&)>;

class BackendClient {
 public:
  /// Requests not yet answered beyond which a call fails at once with TooManyPendingRequests.
  static constexpr std::size_t kMaxPending = 1024;

  /// Takes the transport; its calls run on one worker thread of the client, in call order.
  explicit BackendClient(std::unique_ptr<BackendTransport> transport);
  /// Joins the worker; callbacks of unanswered calls never run.
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  /// Delivers answers to calls made before this `Update` (main thread, once per frame).
  void Update();
  /// Calls `Update` from the engine's main-thread-queue phase every frame until detached or
  /// destroyed.
  void AttachTo(Engine& engine);
  void Detach();
  /// Calls made and not yet delivered.
  std::size_t PendingCount() const;
  /// Calls made whose answer the service has not given yet (answered ones wait for `Update`).
  std::size_t UnansweredCount() const;

  /// The title id sent with logins that carry one (settings value).
  const std::string& TitleId() const { return titleId_; }
  void SetTitleId(std::string id) { titleId_ = std::move(id); }
  /// True while the library holds a session ticket from a login or registration.
  bool IsClientLoggedIn() const { return !ticket_.empty(); }
  /// Forgets the session ticket; a login still in flight does not bring it back.
  void ForgetAllCredentials();

  // --- logins and registration (a success keeps the ticket) ----------------------------------
  /// Login with a platform server auth code (single use).
  void LoginWithPlatformAccount(LoginWithPlatformAccountRequest r, ResultCallback<LoginResult> ok, ErrorCallback err);
  /// Login with e-mail and password.
  void LoginWithEmailAddress(LoginWithEmailAddressRequest r, ResultCallback<LoginResult> ok, ErrorCallback err);
  /// Login with the Android device id.
  void LoginWithAndroidDeviceId(LoginWithAndroidDeviceIdRequest r, ResultCallback<LoginResult> ok, ErrorCallback err);
  /// Login with the iOS device id.
  void LoginWithIosDeviceId(LoginWithIosDeviceIdRequest r, ResultCallback<LoginResult> ok, ErrorCallback err);
  /// Login with a custom id.
  void LoginWithCustomId(LoginWithCustomIdRequest r, ResultCallback<LoginResult> ok, ErrorCallback err);
  /// New account with e-mail, password, username and display name (logs it in).
  void RegisterUser(RegisterUserRequest r, ResultCallback<RegisterUserResult> ok, ErrorCallback err);
  /// Binds a username, e-mail and password to the logged-in account.
  void AddUsernamePassword(AddUsernamePasswordRequest r, ResultCallback<AddUsernamePasswordResult> ok, ErrorCallback err);
  /// Account-recovery mail (to the service's outbox).
  void SendAccountRecoveryEmail(SendAccountRecoveryEmailRequest r, ResultCallback<Empty> ok, ErrorCallback err);

  // --- account --------------------------------------------------------------------------------
  /// The logged-in account's info.
  void GetAccountInfo(ResultCallback<GetAccountInfoResult> ok, ErrorCallback err);
  /// A player's profile (contact e-mails only of one's own).
  void GetPlayerProfile(GetPlayerProfileRequest r, ResultCallback<GetPlayerProfileResult> ok, ErrorCallback err);
  /// Sets the title display name (unique in the title).
  void UpdateUserTitleDisplayName(UpdateUserTitleDisplayNameRequest r,
                                  ResultCallback<UpdateUserTitleDisplayNameResult> ok, ErrorCallback err);
  /// Sets the contact e-mail (pending until confirmed).
  void AddOrUpdateContactEmail(AddOrUpdateContactEmailRequest r, ResultCallback<Empty> ok, ErrorCallback err);
  /// Title data (all keys when none are asked for).
  void GetTitleData(GetTitleDataRequest r, ResultCallback<GetTitleDataResult> ok, ErrorCallback err);
  /// The logged-in player's user data.
  void GetUserData(GetUserDataRequest r, ResultCallback<GetUserDataResult> ok, ErrorCallback err);
  /// The service's UTC time.
  void GetTime(ResultCallback<GetTimeResult> ok, ErrorCallback err);

  // --- statistics and leaderboards -------------------------------------------------------------
  /// Writes the player's statistics (the title's names only).
  void UpdatePlayerStatistics(UpdatePlayerStatisticsRequest r, ResultCallback<Empty> ok, ErrorCallback err);
  /// Reads the player's statistics.
  void GetPlayerStatistics(GetPlayerStatisticsRequest r, ResultCallback<GetPlayerStatisticsResult> ok, ErrorCallback err);
  /// Top of a statistic.
  void GetLeaderboard(GetLeaderboardRequest r, ResultCallback<GetLeaderboardResult> ok, ErrorCallback err);
  /// Window of a statistic's board around a player (always holds him).
  void GetLeaderboardAroundPlayer(GetLeaderboardAroundPlayerRequest r, ResultCallback<GetLeaderboardResult> ok,
                                  ErrorCallback err);
  /// Window around the player among him and his friends.
  void GetFriendLeaderboardAroundPlayer(GetFriendLeaderboardAroundPlayerRequest r,
                                        ResultCallback<GetLeaderboardResult> ok, ErrorCallback err);

  // --- friends -------------------------------------------------------------------------------
  /// The player's friends (one-way), in the order they were added.
  void GetFriendsList(GetFriendsListRequest r, ResultCallback<GetFriendsListResult> ok, ErrorCallback err);
  /// Adds a friend found by exactly one of id, username, e-mail, display name.
  void AddFriend(AddFriendRequest r, ResultCallback<AddFriendResult> ok, ErrorCallback err);
  /// Removes a friend (idempotent).
  void RemoveFriend(RemoveFriendRequest r, ResultCallback<Empty> ok, ErrorCallback err);

  // --- file store ----------------------------------------------------------------------------
  /// Lists an entity's files with download addresses.
  void GetFiles(GetFilesRequest r, ResultCallback<GetFilesResult> ok, ErrorCallback err);
  /// Starts uploads of the own entity's files; error 1350 while another is pending.
  void InitiateFileUploads(InitiateFileUploadsRequest r, ResultCallback<InitiateFileUploadsResult> ok, ErrorCallback err);
  /// Makes the put bytes the files' content.
  void FinalizeFileUploads(FinalizeFileUploadsRequest r, ResultCallback<FinalizeFileUploadsResult> ok, ErrorCallback err);
  /// Drops pending uploads.
  void AbortFileUploads(AbortFileUploadsRequest r, ResultCallback<Empty> ok, ErrorCallback err);
  /// Sets the own entity's profile policy.
  void SetProfilePolicy(SetProfilePolicyRequest r, ResultCallback<Empty> ok, ErrorCallback err);
  /// Plain web GET of a download address; the answer is the file's bytes.
  void WebGet(std::string url, ResultCallback<std::string> ok, ErrorCallback err);
  /// Plain web PUT of `body` to an upload address.
  void WebPut(std::string url, std::string body, ResultCallback<Empty> ok, ErrorCallback err);

  // --- lookup and groups ---------------------------------------------------------------------
  /// Title player accounts of master account ids.
  void GetTitlePlayersFromMasterPlayerAccountIds(GetTitlePlayersFromMasterPlayerAccountIdsRequest r,
                                                 ResultCallback<GetTitlePlayersFromMasterPlayerAccountIdsResult> ok,
                                                 ErrorCallback err);
  /// New group with the caller as admin.
  void CreateGroup(CreateGroupRequest r, ResultCallback<CreateGroupResult> ok, ErrorCallback err);
  /// Applies to join a group.
  void ApplyToGroup(GroupEntityRequest r, ResultCallback<ApplyToGroupResult> ok, ErrorCallback err);
  /// Admin: accepts an application.
  void AcceptGroupApplication(GroupEntityRequest r, ResultCallback<Empty> ok, ErrorCallback err);
  /// Admin, or anyone for himself: removes members; an emptied group is deleted.
  void RemoveMembers(GroupMembersRequest r, ResultCallback<Empty> ok, ErrorCallback err);
  /// Admin: adds members with a role.
  void AddMembers(GroupMembersRequest r, ResultCallback<Empty> ok, ErrorCallback err);
  /// The groups of the caller's entity.
  void ListMembership(ListMembershipRequest r, ResultCallback<ListMembershipResult> ok, ErrorCallback err);
  /// A group's members by role.
  void ListGroupMembers(GroupRequest r, ResultCallback<ListGroupMembersResult> ok, ErrorCallback err);
  /// A group's applications (members only).
  void ListGroupApplications(GroupRequest r, ResultCallback<ListGroupApplicationsResult> ok, ErrorCallback err);
  /// Admin: deletes a group.
  void DeleteGroup(GroupRequest r, ResultCallback<Empty> ok, ErrorCallback err);
  /// Admin: invites an entity.
  void InviteToGroup(GroupEntityRequest r, ResultCallback<InviteToGroupResult> ok, ErrorCallback err);
  /// The invited entity (or an admin for it) accepts an invitation.
  void AcceptGroupInvitation(GroupEntityRequest r, ResultCallback<Empty> ok, ErrorCallback err);

 private:
  struct Job;
  template <class Req, class Res>
  void Call(const char* op, const Req& request, ResultCallback<Res> ok, ErrorCallback err, bool login = false);
  void Enqueue(std::shared_ptr<Job> job);
  void WorkerLoop();

  std::unique_ptr<BackendTransport> transport_;
  std::string titleId_;
  std::string ticket_;                         // main thread only
  std::uint64_t credentialEpoch_ = 0;          // bumped by ForgetAllCredentials
  std::uint64_t frame_ = 0;                    // Update count
  std::deque<std::shared_ptr<Job>> delivery_;  // main thread: every call, in call order

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> work_;  // guarded by mutex_
  bool stopping_ = false;
  std::thread worker_;

  Engine* engine_ = nullptr;
  std::uint64_t hook_ = 0;
};

/// The client on the transport `settings` name; null with `error` when it cannot be made.
std::unique_ptr<BackendClient> MakeBackendClient(const ConnectionSettings& settings, std::string* error = nullptr);

}  // namespace kx::backend
