#pragma once
// The request and result records of every backend operation, shared by the service and its
// client library, with their JSON form (missing keys keep their defaults; an empty text means
// "not given"). Operation names are the `kOp...` constants; both transports carry the same JSON.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kx::backend {

// --- shared pieces -------------------------------------------------------------------------

inline constexpr const char* kTitlePlayerAccount = "title_player_account";
inline constexpr const char* kGroupEntity = "group";
inline constexpr const char* kAdminsRole = "admins";
inline constexpr const char* kMembersRole = "members";

/// An entity: a title player account ("title_player_account") or a group ("group"). Some
/// requests send the id only; the service then reads the type from the request's kind.
struct EntityKey {
  std::string id;
  std::string type;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EntityKey, id, type)

/// No fields (requests and results that carry nothing).
struct Empty {};
inline void to_json(nlohmann::json& j, const Empty&) { j = nlohmann::json::object(); }
inline void from_json(const nlohmann::json&, Empty&) {}

// --- logins and registration ---------------------------------------------------------------

struct LoginWithPlatformAccountRequest {
  std::string serverAuthCode;  ///< minted by the platform sign-in, single use
  std::string titleId;
  bool createAccount = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LoginWithPlatformAccountRequest, serverAuthCode, titleId, createAccount)

struct LoginWithEmailAddressRequest {
  std::string email;
  std::string password;
  std::string titleId;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LoginWithEmailAddressRequest, email, password, titleId)

struct LoginWithAndroidDeviceIdRequest {
  std::string androidDeviceId;
  std::string os;      ///< the device's operating-system text
  std::string device;  ///< the device model
  std::string titleId;
  bool createAccount = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LoginWithAndroidDeviceIdRequest, androidDeviceId, os, device, titleId, createAccount)

struct LoginWithIosDeviceIdRequest {
  std::string deviceId;
  std::string os;
  std::string deviceModel;
  std::string titleId;
  bool createAccount = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LoginWithIosDeviceIdRequest, deviceId, os, deviceModel, titleId, createAccount)

struct LoginWithCustomIdRequest {
  std::string customId;
  std::string titleId;
  bool createAccount = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LoginWithCustomIdRequest, customId, titleId, createAccount)

/// Answer of every login. The client library keeps `sessionTicket` itself.
struct LoginResult {
  std::string playerId;       ///< master account id: 16 hex digits, the first 4 unique
  std::string sessionTicket;  ///< secret; never logged
  bool newlyCreated = false;  ///< this login created the account
  EntityKey entity;           ///< the title player account
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LoginResult, playerId, sessionTicket, newlyCreated, entity)

struct RegisterUserRequest {
  std::string email;
  std::string password;
  std::string displayName;
  std::string username;
  std::string titleId;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RegisterUserRequest, email, password, displayName, username, titleId)

/// Registration logs the new account in, as a login does.
struct RegisterUserResult {
  std::string playerId;
  std::string sessionTicket;
  std::string username;
  std::string displayName;
  EntityKey entity;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RegisterUserResult, playerId, sessionTicket, username, displayName, entity)

/// Binds a username (and, when given, an e-mail) and a password to the logged-in account.
struct AddUsernamePasswordRequest {
  std::string username;
  std::string email;  ///< empty: keep the account's e-mail (the account must then have one or none)
  std::string password;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AddUsernamePasswordRequest, username, email, password)

struct AddUsernamePasswordResult {
  std::string username;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AddUsernamePasswordResult, username)

/// Writes a recovery message to the outbox. Answers success whether or not the address is
/// known, so the call cannot be used to learn which addresses have accounts.
struct SendAccountRecoveryEmailRequest {
  std::string email;
  std::string titleId;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SendAccountRecoveryEmailRequest, email, titleId)

// --- account, profile, title and user data, time -------------------------------------------

struct AccountInfo {
  std::string playerId;
  std::string username;              ///< empty when none
  std::string privateEmail;          ///< the login e-mail; empty when none
  std::string platformAccountEmail;  ///< the platform account's e-mail, for platform logins
  std::string titleDisplayName;
  std::int64_t createdUnixMs = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AccountInfo, playerId, username, privateEmail, platformAccountEmail,
                                                titleDisplayName, createdUnixMs)

struct GetAccountInfoResult {
  AccountInfo accountInfo;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetAccountInfoResult, accountInfo)

/// Verification status of a contact e-mail, as its text.
inline constexpr const char* kEmailUnverified = "Unverified";
inline constexpr const char* kEmailPending = "Pending";
inline constexpr const char* kEmailConfirmed = "Confirmed";

struct ContactEmail {
  std::string emailAddress;
  std::string verificationStatus;  ///< kEmailUnverified, kEmailPending or kEmailConfirmed
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ContactEmail, emailAddress, verificationStatus)

/// What a profile answer shows.
struct ProfileConstraints {
  bool showContactEmailAddresses = false;  ///< only ever for the player's own profile
  bool showDisplayName = false;
  bool showLastLogin = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ProfileConstraints, showContactEmailAddresses, showDisplayName, showLastLogin)

struct PlayerProfile {
  std::string playerId;
  std::string displayName;                  ///< empty when none or not asked for
  std::vector<ContactEmail> contactEmails;  ///< empty when none or not asked for
  std::int64_t lastLoginUnixMs = 0;         ///< 0 when not asked for
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PlayerProfile, playerId, displayName, contactEmails, lastLoginUnixMs)

struct GetPlayerProfileRequest {
  std::string playerId;  ///< empty: the logged-in player
  ProfileConstraints profileConstraints;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetPlayerProfileRequest, playerId, profileConstraints)

struct GetPlayerProfileResult {
  PlayerProfile playerProfile;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetPlayerProfileResult, playerProfile)

struct UpdateUserTitleDisplayNameRequest {
  std::string displayName;  ///< 3 to 25 characters, unique in the title
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(UpdateUserTitleDisplayNameRequest, displayName)

struct UpdateUserTitleDisplayNameResult {
  std::string displayName;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(UpdateUserTitleDisplayNameResult, displayName)

/// Sets the account's contact e-mail (status Pending) and writes its verification mail to the
/// outbox; a confirmed address that is sent again stays confirmed.
struct AddOrUpdateContactEmailRequest {
  std::string emailAddress;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AddOrUpdateContactEmailRequest, emailAddress)

struct GetTitleDataRequest {
  std::vector<std::string> keys;  ///< empty: every key
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetTitleDataRequest, keys)

struct GetTitleDataResult {
  std::map<std::string, std::string> data;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetTitleDataResult, data)

struct UserDataRecord {
  std::string value;
  std::int64_t lastUpdatedUnixMs = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(UserDataRecord, value, lastUpdatedUnixMs)

struct GetUserDataRequest {
  std::string playerId;           ///< empty: the logged-in player; another player's is refused
  std::vector<std::string> keys;  ///< empty: every key
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetUserDataRequest, playerId, keys)

struct GetUserDataResult {
  std::map<std::string, UserDataRecord> data;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetUserDataResult, data)

struct GetTimeResult {
  std::int64_t unixMs = 0;  ///< the service's UTC clock, milliseconds since 1970-01-01
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetTimeResult, unixMs)

// --- statistics and leaderboards ------------------------------------------------------------

struct StatisticValue {
  std::string statisticName;
  std::int32_t value = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(StatisticValue, statisticName, value)

/// Only the title's statistics are accepted; one unknown name refuses the whole update.
struct UpdatePlayerStatisticsRequest {
  std::vector<StatisticValue> statistics;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(UpdatePlayerStatisticsRequest, statistics)

struct GetPlayerStatisticsRequest {
  std::vector<std::string> statisticNames;  ///< empty: every statistic the player has
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetPlayerStatisticsRequest, statisticNames)

struct GetPlayerStatisticsResult {
  std::vector<StatisticValue> statistics;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetPlayerStatisticsResult, statistics)

struct LeaderboardEntry {
  std::int32_t position = 0;  ///< 0-based rank
  std::string displayName;    ///< empty when the player has none
  std::int32_t statValue = 0;
  std::string playerId;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LeaderboardEntry, position, displayName, statValue, playerId)

/// The top of a statistic from `startPosition`.
struct GetLeaderboardRequest {
  std::string statisticName;
  std::int32_t startPosition = 0;
  std::int32_t maxResultsCount = 10;  ///< 1 to 100
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetLeaderboardRequest, statisticName, startPosition, maxResultsCount)

/// A window of the board around a player that always holds him.
struct GetLeaderboardAroundPlayerRequest {
  std::string playerId;  ///< empty: the logged-in player
  std::string statisticName;
  std::int32_t maxResultsCount = 20;  ///< 1 to 100
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetLeaderboardAroundPlayerRequest, playerId, statisticName, maxResultsCount)

/// The same window over the player and his friends only.
struct GetFriendLeaderboardAroundPlayerRequest {
  std::string playerId;  ///< empty: the logged-in player
  std::string statisticName;
  std::int32_t maxResultsCount = 20;  ///< 1 to 100
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetFriendLeaderboardAroundPlayerRequest, playerId, statisticName, maxResultsCount)

struct GetLeaderboardResult {
  std::vector<LeaderboardEntry> leaderboard;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetLeaderboardResult, leaderboard)

// --- friends --------------------------------------------------------------------------------

struct FriendInfo {
  std::string friendPlayerId;
  std::string titleDisplayName;
  std::string username;
  PlayerProfile profile;  ///< never holds another player's contact e-mails
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FriendInfo, friendPlayerId, titleDisplayName, username, profile)

struct GetFriendsListRequest {
  bool excludeOtherNetworks = true;  ///< there are no other networks; kept for the caller's form
  ProfileConstraints profileConstraints;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetFriendsListRequest, excludeOtherNetworks, profileConstraints)

struct GetFriendsListResult {
  std::vector<FriendInfo> friends;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetFriendsListResult, friends)

/// Exactly one of the four fields must be given.
struct AddFriendRequest {
  std::string friendPlayerId;
  std::string friendUsername;
  std::string friendEmail;
  std::string friendTitleDisplayName;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AddFriendRequest, friendPlayerId, friendUsername, friendEmail, friendTitleDisplayName)

struct AddFriendResult {
  bool created = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AddFriendResult, created)

/// Removing someone who is not a friend succeeds and changes nothing.
struct RemoveFriendRequest {
  std::string friendPlayerId;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RemoveFriendRequest, friendPlayerId)

// --- per-entity file store ------------------------------------------------------------------

/// File names: 1 to 64 of A-Z a-z 0-9 . _ - (never a path).
struct GetFilesRequest {
  EntityKey entity;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetFilesRequest, entity)

struct FileMetadata {
  std::string fileName;
  std::string downloadUrl;  ///< plain GET; unguessable, expires
  std::int64_t size = 0;    ///< bytes
  std::int64_t lastModifiedUnixMs = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FileMetadata, fileName, downloadUrl, size, lastModifiedUnixMs)

struct GetFilesResult {
  EntityKey entity;
  std::map<std::string, FileMetadata> metadata;  ///< by file name
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetFilesResult, entity, metadata)

/// One pending operation per entity: a second initiate before finalize or abort is error 1350.
struct InitiateFileUploadsRequest {
  EntityKey entity;
  std::vector<std::string> fileNames;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(InitiateFileUploadsRequest, entity, fileNames)

struct UploadDetails {
  std::string fileName;
  std::string uploadUrl;  ///< plain PUT; unguessable, expires
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(UploadDetails, fileName, uploadUrl)

struct InitiateFileUploadsResult {
  EntityKey entity;
  std::vector<UploadDetails> uploadDetails;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(InitiateFileUploadsResult, entity, uploadDetails)

/// Makes the put bytes the files' content, all at once.
struct FinalizeFileUploadsRequest {
  EntityKey entity;
  std::vector<std::string> fileNames;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FinalizeFileUploadsRequest, entity, fileNames)

struct FinalizeFileUploadsResult {
  EntityKey entity;
  std::map<std::string, FileMetadata> metadata;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FinalizeFileUploadsResult, entity, metadata)

/// Drops the pending uploads of these names (none pending is not an error).
struct AbortFileUploadsRequest {
  EntityKey entity;
  std::vector<std::string> fileNames;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AbortFileUploadsRequest, entity, fileNames)

struct EntityPolicyStatement {
  std::string resource;
  std::string action;     ///< e.g. "Read"
  std::string effect;     ///< "Allow" or "Deny"
  std::string principal;  ///< "*" for every player
  std::string comment;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EntityPolicyStatement, resource, action, effect, principal, comment)

/// Replaces the entity's own profile policy (the player's own entity only).
struct SetProfilePolicyRequest {
  EntityKey entity;
  std::vector<EntityPolicyStatement> statements;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SetProfilePolicyRequest, entity, statements)

// --- title player lookup --------------------------------------------------------------------

struct GetTitlePlayersFromMasterPlayerAccountIdsRequest {
  std::vector<std::string> masterPlayerAccountIds;  ///< at most 25
  std::string titleId;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetTitlePlayersFromMasterPlayerAccountIdsRequest, masterPlayerAccountIds, titleId)

struct GetTitlePlayersFromMasterPlayerAccountIdsResult {
  std::map<std::string, EntityKey> titlePlayerAccounts;  ///< unknown ids are left out
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GetTitlePlayersFromMasterPlayerAccountIdsResult, titlePlayerAccounts)

// --- groups ---------------------------------------------------------------------------------

struct CreateGroupRequest {
  EntityKey entity;  ///< the creator (the caller's own entity); becomes an admin
  std::string groupName;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(CreateGroupRequest, entity, groupName)

struct CreateGroupResult {
  EntityKey group;
  std::string groupName;
  std::string adminRoleId;   ///< "admins"
  std::string memberRoleId;  ///< "members"
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(CreateGroupResult, group, groupName, adminRoleId, memberRoleId)

/// Group plus one entity: apply, accept an application, invite, accept an invitation.
struct GroupEntityRequest {
  EntityKey group;
  EntityKey entity;
  std::string roleId;  ///< invite only: the role on acceptance (empty: "members")
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GroupEntityRequest, group, entity, roleId)

struct ApplyToGroupResult {
  EntityKey entity;
  std::int64_t expiresUnixMs = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ApplyToGroupResult, entity, expiresUnixMs)

struct InviteToGroupResult {
  EntityKey group;
  EntityKey invitedEntity;
  std::string roleId;
  std::int64_t expiresUnixMs = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(InviteToGroupResult, group, invitedEntity, roleId, expiresUnixMs)

/// Remove members (an admin, or anyone removing only himself) or add members (admin).
struct GroupMembersRequest {
  EntityKey group;
  std::vector<EntityKey> members;
  std::string roleId;  ///< add only (empty: "members")
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GroupMembersRequest, group, members, roleId)

struct GroupRequest {
  EntityKey group;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GroupRequest, group)

struct ListMembershipRequest {
  EntityKey entity;  ///< the caller's own entity
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ListMembershipRequest, entity)

struct GroupWithRoles {
  EntityKey group;
  std::string groupName;
  std::vector<std::string> roles;  ///< the entity's roles in it
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GroupWithRoles, group, groupName, roles)

struct ListMembershipResult {
  std::vector<GroupWithRoles> groups;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ListMembershipResult, groups)

struct GroupRole {
  std::string roleId;
  std::string roleName;
  std::vector<EntityKey> members;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GroupRole, roleId, roleName, members)

struct ListGroupMembersResult {
  std::vector<GroupRole> members;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ListGroupMembersResult, members)

struct GroupApplication {
  EntityKey entity;
  std::int64_t expiresUnixMs = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GroupApplication, entity, expiresUnixMs)

struct ListGroupApplicationsResult {
  std::vector<GroupApplication> applications;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ListGroupApplicationsResult, applications)

// --- operation names (the wire's routes: POST /api/<name>) ----------------------------------

inline constexpr const char* kOpLoginWithPlatformAccount = "LoginWithPlatformAccount";
inline constexpr const char* kOpLoginWithEmailAddress = "LoginWithEmailAddress";
inline constexpr const char* kOpLoginWithAndroidDeviceId = "LoginWithAndroidDeviceID";
inline constexpr const char* kOpLoginWithIosDeviceId = "LoginWithIOSDeviceID";
inline constexpr const char* kOpLoginWithCustomId = "LoginWithCustomID";
inline constexpr const char* kOpRegisterUser = "RegisterUser";
inline constexpr const char* kOpAddUsernamePassword = "AddUsernamePassword";
inline constexpr const char* kOpSendAccountRecoveryEmail = "SendAccountRecoveryEmail";
inline constexpr const char* kOpGetAccountInfo = "GetAccountInfo";
inline constexpr const char* kOpGetPlayerProfile = "GetPlayerProfile";
inline constexpr const char* kOpUpdateUserTitleDisplayName = "UpdateUserTitleDisplayName";
inline constexpr const char* kOpAddOrUpdateContactEmail = "AddOrUpdateContactEmail";
inline constexpr const char* kOpGetTitleData = "GetTitleData";
inline constexpr const char* kOpGetUserData = "GetUserData";
inline constexpr const char* kOpGetTime = "GetTime";
inline constexpr const char* kOpUpdatePlayerStatistics = "UpdatePlayerStatistics";
inline constexpr const char* kOpGetPlayerStatistics = "GetPlayerStatistics";
inline constexpr const char* kOpGetLeaderboard = "GetLeaderboard";
inline constexpr const char* kOpGetLeaderboardAroundPlayer = "GetLeaderboardAroundPlayer";
inline constexpr const char* kOpGetFriendLeaderboardAroundPlayer = "GetFriendLeaderboardAroundPlayer";
inline constexpr const char* kOpGetFriendsList = "GetFriendsList";
inline constexpr const char* kOpAddFriend = "AddFriend";
inline constexpr const char* kOpRemoveFriend = "RemoveFriend";
inline constexpr const char* kOpGetFiles = "GetFiles";
inline constexpr const char* kOpInitiateFileUploads = "InitiateFileUploads";
inline constexpr const char* kOpFinalizeFileUploads = "FinalizeFileUploads";
inline constexpr const char* kOpAbortFileUploads = "AbortFileUploads";
inline constexpr const char* kOpSetProfilePolicy = "SetProfilePolicy";
inline constexpr const char* kOpGetTitlePlayersFromMasterPlayerAccountIds = "GetTitlePlayersFromMasterPlayerAccountIds";
inline constexpr const char* kOpCreateGroup = "CreateGroup";
inline constexpr const char* kOpApplyToGroup = "ApplyToGroup";
inline constexpr const char* kOpAcceptGroupApplication = "AcceptGroupApplication";
inline constexpr const char* kOpRemoveMembers = "RemoveMembers";
inline constexpr const char* kOpAddMembers = "AddMembers";
inline constexpr const char* kOpListMembership = "ListMembership";
inline constexpr const char* kOpListGroupMembers = "ListGroupMembers";
inline constexpr const char* kOpListGroupApplications = "ListGroupApplications";
inline constexpr const char* kOpDeleteGroup = "DeleteGroup";
inline constexpr const char* kOpInviteToGroup = "InviteToGroup";
inline constexpr const char* kOpAcceptGroupInvitation = "AcceptGroupInvitation";

}  // namespace kx::backend
