// Groups: the creator is an admin; accepting applications, adding, inviting, removing others and
// deleting need the admin role, checked here; anyone may remove himself; a group left empty is
// deleted. Each member holds one role ("admins" or "members").
#include <cmath>
#include <optional>
#include <set>

#include "game/backend/service/src/crypto.h"
#include "game/backend/service/src/service_internal.h"

namespace kx::backend {

namespace {

/// The group's id; GroupNotFound when there is none (the type may be left out).
std::string RequireGroup(Ctx& ctx, const EntityKey& group) {
  // An empty type passes, but a wrong one is refused before the lookup. Handlers call this ahead
  // of their role checks, so an unknown group is reported as GroupNotFound and not as a missing
  // right.
  if (!group.type.empty() && group.type != kGroupEntity)
    Fail(ErrorCode::InvalidRequest, "The group key must be of type group.", {{"group.type", "not group"}});
  if (group.id.empty() || ctx.db.Query("SELECT 1 FROM entity_groups WHERE id = ?", {group.id}).empty())
    Fail(ErrorCode::GroupNotFound, "There is no group with that id.");
  return group.id;
}

// No value means the entity is not in the group; callers use that as the membership test.
std::optional<std::string> RoleOf(Ctx& ctx, const std::string& group, const std::string& entity) {
  auto rows = ctx.db.Query("SELECT role_id FROM group_members WHERE group_id = ? AND entity_id = ?", {group, entity});
  if (rows.empty()) return std::nullopt;
  return rows[0].Text(0);
}

// An empty optional differs from one holding a role, so outsiders fail the same comparison as
// plain members. The constant is wrapped in a string so that the text is compared.
void RequireAdmin(Ctx& ctx, const std::string& group) {
  if (RoleOf(ctx, group, ctx.caller.entityId) != std::optional<std::string>(kAdminsRole))
    Fail(ErrorCode::NotGroupAdmin, "Only an administrator of the group may do that.");
}

// An empty role means members. The result is one of the two known roles, which ListGroupMembers
// depends on: it queries just those two, and a member with another role would not be shown.
std::string CheckRole(const std::string& roleId) {
  if (roleId.empty()) return kMembersRole;
  if (roleId != kAdminsRole && roleId != kMembersRole)
    Fail(ErrorCode::InvalidRequest, "The role must be admins or members.", {{"roleId", "unknown"}});
  return roleId;
}

// Every path into a group ends here. For someone already in it the insert turns into a role change
// that keeps his seq, and so his place in the list; a newcomer gets the group's highest seq plus
// one, or 1 in a new group.
void AddMember(Ctx& ctx, const std::string& group, const std::string& entity, const std::string& role) {
  ctx.db.Exec(
      "INSERT INTO group_members(group_id, entity_id, role_id, seq) "
      "VALUES (?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM group_members WHERE group_id = ?)) "
      "ON CONFLICT(group_id, entity_id) DO UPDATE SET role_id = excluded.role_id",
      {group, entity, role, group});
  // Joining settles whatever was open. A leftover invitation would matter later, since
  // AcceptGroupInvitation does not test for membership and would set the role again from the old
  // row.
  ctx.db.Exec("DELETE FROM group_applications WHERE group_id = ? AND entity_id = ?", {group, entity});
  ctx.db.Exec("DELETE FROM group_invitations WHERE group_id = ? AND entity_id = ?", {group, entity});
}

// Applications and invitations share this lifetime. It counts from ctx.now, so calling it twice in
// one request gives the same value, and the expiry returned equals the one stored.
std::int64_t Expiry(const Ctx& ctx) {
  return ctx.now + static_cast<std::int64_t>(std::llround(ctx.cfg.applicationLifetimeSeconds * 1000));
}

// The group row is written before its first member. Groups are told apart by the random id; this
// handler does not look for another group of the same name.
nlohmann::json CreateGroup(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<CreateGroupRequest>(body);
  RequireOwnEntity(ctx, r.entity);
  CheckText("groupName", r.groupName, 1, 60, ErrorCode::InvalidRequest);
  std::string id = RandomHex(8);
  ctx.db.Exec("INSERT INTO entity_groups(id, name, created_ms) VALUES (?, ?, ?)", {id, r.groupName, ctx.now});
  AddMember(ctx, id, ctx.caller.entityId, kAdminsRole);
  return CreateGroupResult{{id, kGroupEntity}, r.groupName, kAdminsRole, kMembersRole};
}

nlohmann::json ApplyToGroup(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GroupEntityRequest>(body);
  RequireOwnEntity(ctx, r.entity);
  std::string group = RequireGroup(ctx, r.group);
  if (RoleOf(ctx, group, r.entity.id)) Fail(ErrorCode::AlreadyGroupMember, "The player is in the group already.");
  // Applying again renews the expiry but keeps the seq, so the player does not lose his place
  // among the applications.
  ctx.db.Exec(
      "INSERT INTO group_applications(group_id, entity_id, expires_ms, seq) "
      "VALUES (?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM group_applications WHERE group_id = ?)) "
      "ON CONFLICT(group_id, entity_id) DO UPDATE SET expires_ms = excluded.expires_ms",
      {group, r.entity.id, Expiry(ctx), group});
  return ApplyToGroupResult{{r.entity.id, kTitlePlayerAccount}, Expiry(ctx)};
}

// The entity is taken from the request, but it must have a live application, and ApplyToGroup lets
// a player apply just for himself; an admin therefore cannot use this to pull in someone who did
// not ask. The role is members whatever roleId says.
nlohmann::json AcceptGroupApplication(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GroupEntityRequest>(body);
  std::string group = RequireGroup(ctx, r.group);
  RequireAdmin(ctx, group);
  if (ctx.db
          .Query("SELECT 1 FROM group_applications WHERE group_id = ? AND entity_id = ? AND expires_ms > ?",
                 {group, r.entity.id, ctx.now})
          .empty())
    Fail(ErrorCode::ApplicationNotFound, "That player has not applied (or the application expired).");
  AddMember(ctx, group, r.entity.id, kMembersRole);
  return Empty{};
}

nlohmann::json RemoveMembers(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GroupMembersRequest>(body);
  std::string group = RequireGroup(ctx, r.group);
  // The empty list must be refused before the next test, because all_of is true for an empty range
  // and would count it as removing oneself.
  if (r.members.empty() || r.members.size() > 100)
    Fail(ErrorCode::InvalidRequest, "Give 1 to 100 members.", {{"members", "count"}});
  // One other id in the list is enough to need the admin role, even if the caller is in it too.
  bool onlySelf = std::all_of(r.members.begin(), r.members.end(),
                              [&](const EntityKey& m) { return m.id == ctx.caller.entityId; });
  if (!onlySelf) RequireAdmin(ctx, group);
  // The whole list is checked before the first DELETE, so one stranger in it leaves the others in
  // place. An id given twice passes both checks and its second DELETE simply matches nothing.
  for (const auto& m : r.members)
    if (!RoleOf(ctx, group, m.id)) Fail(ErrorCode::NotGroupMember, "A player to remove is not in the group.");
  for (const auto& m : r.members)
    ctx.db.Exec("DELETE FROM group_members WHERE group_id = ? AND entity_id = ?", {group, m.id});
  // Looked up after the removals, so it also catches a sole admin leaving his own group.
  if (ctx.db.Query("SELECT 1 FROM group_members WHERE group_id = ?", {group}).empty())
    ctx.db.Exec("DELETE FROM entity_groups WHERE id = ?", {group});
  return Empty{};
}

nlohmann::json AddMembers(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GroupMembersRequest>(body);
  std::string group = RequireGroup(ctx, r.group);
  RequireAdmin(ctx, group);
  std::string role = CheckRole(r.roleId);
  if (r.members.empty() || r.members.size() > 100)
    Fail(ErrorCode::InvalidRequest, "Give 1 to 100 members.", {{"members", "count"}});
  // Each entity goes through AccountOfEntity before anyone is added, so a failure there comes
  // before the first write.
  for (const auto& m : r.members) AccountOfEntity(ctx, m);
  // Someone already in the group is not refused but takes the requested role, which is how a
  // member is promoted to admin or the reverse.
  for (const auto& m : r.members) AddMember(ctx, group, m.id, role);
  return Empty{};
}

// Groups come oldest first; the id settles ties between groups created in the same millisecond,
// which keeps the order stable between calls.
nlohmann::json ListMembership(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<ListMembershipRequest>(body);
  RequireOwnEntity(ctx, r.entity);
  ListMembershipResult out;
  for (const auto& row : ctx.db.Query("SELECT g.id, g.name, m.role_id FROM group_members m JOIN entity_groups g ON g.id = m.group_id "
                                      "WHERE m.entity_id = ? ORDER BY g.created_ms, g.id",
                                      {r.entity.id}))
    out.groups.push_back({{row.Text(0), kGroupEntity}, row.Text(1), {row.Text(2)}});
  return out;
}

nlohmann::json ListGroupMembers(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GroupRequest>(body);
  std::string group = RequireGroup(ctx, r.group);
  ListGroupMembersResult out;
  // The result has two entries, admins first, and a role nobody holds still appears with an empty
  // list. Within a role the members stand in the order they joined.
  for (const char* role : {kAdminsRole, kMembersRole}) {
    GroupRole g{role, role == std::string(kAdminsRole) ? "Administrators" : "Members", {}};
    for (const auto& row : ctx.db.Query(
             "SELECT entity_id FROM group_members WHERE group_id = ? AND role_id = ? ORDER BY seq", {group, role}))
      g.members.push_back({row.Text(0), kTitlePlayerAccount});
    out.members.push_back(std::move(g));
  }
  return out;
}

// Any member may look, not just admins. Expired applications are filtered out here by the same
// test AcceptGroupApplication uses, so each one listed could be accepted at that moment.
nlohmann::json ListGroupApplications(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GroupRequest>(body);
  std::string group = RequireGroup(ctx, r.group);
  if (!RoleOf(ctx, group, ctx.caller.entityId)) Fail(ErrorCode::NotGroupMember, "Only members see the applications.");
  ListGroupApplicationsResult out;
  for (const auto& row : ctx.db.Query(
           "SELECT entity_id, expires_ms FROM group_applications WHERE group_id = ? AND expires_ms > ? ORDER BY seq",
           {group, ctx.now}))
    out.applications.push_back({{row.Text(0), kTitlePlayerAccount}, row.Int(1)});
  return out;
}

nlohmann::json DeleteGroup(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GroupRequest>(body);
  std::string group = RequireGroup(ctx, r.group);
  RequireAdmin(ctx, group);
  ctx.db.Exec("DELETE FROM entity_groups WHERE id = ?", {group});
  return Empty{};
}

// Inviting the same player again replaces the role and the expiry, so the latest invitation
// counts. Adding a current member is refused here, unlike in AddMembers.
nlohmann::json InviteToGroup(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GroupEntityRequest>(body);
  std::string group = RequireGroup(ctx, r.group);
  RequireAdmin(ctx, group);
  std::string role = CheckRole(r.roleId);
  AccountOfEntity(ctx, r.entity);
  if (RoleOf(ctx, group, r.entity.id)) Fail(ErrorCode::AlreadyGroupMember, "The player is in the group already.");
  ctx.db.Exec(
      "INSERT INTO group_invitations(group_id, entity_id, role_id, expires_ms) VALUES (?, ?, ?, ?) "
      "ON CONFLICT(group_id, entity_id) DO UPDATE SET role_id = excluded.role_id, expires_ms = excluded.expires_ms",
      {group, r.entity.id, role, Expiry(ctx)});
  return InviteToGroupResult{{group, kGroupEntity}, {r.entity.id, kTitlePlayerAccount}, role, Expiry(ctx)};
}

// The invited player accepts; an admin may accept for him too (an admin may add members anyway).
nlohmann::json AcceptGroupInvitation(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GroupEntityRequest>(body);
  std::string group = RequireGroup(ctx, r.group);
  // An empty entity stands for the caller, who then needs no admin role.
  std::string entity = r.entity.id.empty() ? ctx.caller.entityId : r.entity.id;
  if (entity != ctx.caller.entityId) RequireAdmin(ctx, group);
  auto rows = ctx.db.Query("SELECT role_id FROM group_invitations WHERE group_id = ? AND entity_id = ? AND expires_ms > ?",
                           {group, entity, ctx.now});
  if (rows.empty()) Fail(ErrorCode::InvitationNotFound, "There is no invitation (or it expired).");
  // The role comes from the stored invitation, which an admin chose; a roleId in this request is
  // ignored.
  AddMember(ctx, group, entity, rows[0].Text(0));
  return Empty{};
}

}  // namespace

// The second flag is true for the three list handlers, which just read, and false for those that
// write.
void AddGroupOperations(std::vector<Operation>& ops) {
  ops.push_back({kOpCreateGroup, true, false, false, CreateGroup});
  ops.push_back({kOpApplyToGroup, true, false, false, ApplyToGroup});
  ops.push_back({kOpAcceptGroupApplication, true, false, false, AcceptGroupApplication});
  ops.push_back({kOpRemoveMembers, true, false, false, RemoveMembers});
  ops.push_back({kOpAddMembers, true, false, false, AddMembers});
  ops.push_back({kOpListMembership, true, true, false, ListMembership});
  ops.push_back({kOpListGroupMembers, true, true, false, ListGroupMembers});
  ops.push_back({kOpListGroupApplications, true, true, false, ListGroupApplications});
  ops.push_back({kOpDeleteGroup, true, false, false, DeleteGroup});
  ops.push_back({kOpInviteToGroup, true, false, false, InviteToGroup});
  ops.push_back({kOpAcceptGroupInvitation, true, false, false, AcceptGroupInvitation});
}

}  // namespace kx::backend
