// The per-entity file store: listing with download addresses, uploads (initiate, plain PUT,
// finalize, abort; one pending operation per entity), the profile read policy, and the lookup
// of title player accounts. Files are rows keyed by (entity, name), never paths.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "game/backend/service/src/crypto.h"
#include "game/backend/service/src/service_internal.h"

namespace kx::backend {

namespace {

// The character tests are spelled out as ASCII ranges, so the process locale cannot widen them,
// and the lambda takes unsigned char so that bytes above 127 compare as 128 to 255 and fail. A
// name of 64 characters passes, one of 65 does not.
bool ValidFileName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

// Shared by initiate, finalize and abort, so the three accept the same lists: 1 to
// maxFilesPerUpload names, each well formed, none repeated. The set compares exactly, so "a.txt"
// and "A.txt" count as two files. Fail has to leave the function by throwing, since the code after
// each call relies on the check having held.
void CheckFileNames(const Ctx& ctx, const std::vector<std::string>& names) {
  if (names.empty() || static_cast<int>(names.size()) > ctx.cfg.maxFilesPerUpload)
    Fail(ErrorCode::InvalidRequest, "Give 1 to " + std::to_string(ctx.cfg.maxFilesPerUpload) + " file names.",
         {{"fileNames", "count " + std::to_string(names.size())}});
  std::set<std::string> seen;
  for (const auto& n : names) {
    if (!ValidFileName(n))
      Fail(ErrorCode::InvalidFileName, "A file name must be 1 to 64 of A-Z, a-z, 0-9, '.', '_' and '-'.",
           {{"fileNames", "invalid name"}});
    if (!seen.insert(n).second)
      Fail(ErrorCode::InvalidRequest, "A file name is given twice.", {{"fileNames", "duplicate"}});
  }
}

// Turns the configured seconds into milliseconds, the unit of ctx.now and the expires_ms columns.
// Rounding comes after the multiplication, so a fractional setting keeps its meaning: 1.5 becomes
// 1500. Download and upload addresses share this lifetime.
std::int64_t Lifetime(const Ctx& ctx) {
  return static_cast<std::int64_t>(std::llround(ctx.cfg.addressLifetimeSeconds * 1000));
}

bool IsPrincipal(const std::string& principal, const Ctx& ctx) {
  return principal == "*" || principal == ctx.caller.entityId;
}

// The owner passes before any policy is read, so a player's own Deny on "*" does not lock him out.
// For others a matching Deny ends the check at once, while an Allow just sets the flag, so Deny
// wins in whichever order the rows arrive. With Allow for "*" and Deny for E7, E7 is refused and
// E8 may read. Without a matching row filesReadableByAll decides.
void RequireReadRight(Ctx& ctx, const std::string& entityId) {
  if (entityId == ctx.caller.entityId) return;
  bool allowed = ctx.cfg.filesReadableByAll;
  for (const auto& row : ctx.db.Query("SELECT action, effect, principal FROM policies WHERE entity_id = ?", {entityId})) {
    if (row.Text(0) != "Read" && row.Text(0) != "*") continue;
    if (!IsPrincipal(row.Text(2), ctx)) continue;
    if (row.Text(1) == "Deny") Fail(ErrorCode::AccessDenied, "That player's files may not be read.");
    if (row.Text(1) == "Allow") allowed = true;
  }
  if (!allowed) Fail(ErrorCode::AccessDenied, "That player's files may not be read.");
}

nlohmann::json GetFiles(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GetFilesRequest>(body);
  AccountOfEntity(ctx, r.entity);
  RequireReadRight(ctx, r.entity.id);
  GetFilesResult out;
  out.entity = {r.entity.id, kTitlePlayerAccount};
  for (const auto& row :
       ctx.db.Query("SELECT name, size, updated_ms FROM files WHERE entity_id = ? ORDER BY name", {r.entity.id})) {
    // Each listing makes a new token per file and stores just its digest; the token itself leaves
    // in the address and cannot be read back from the table. It must have the form ValidToken
    // accepts, or Download refuses it before looking.
    std::string token = RandomHex(32);
    ctx.db.Exec("INSERT INTO downloads(token_hash, entity_id, name, expires_ms) VALUES (?, ?, ?, ?)",
                {TokenDigest(token), r.entity.id, row.Text(0), ctx.now + Lifetime(ctx)});
    out.metadata[row.Text(0)] = {row.Text(0), ctx.cfg.fileAddressBase + token, row.Int(1), row.Int(2)};
  }
  return out;
}

nlohmann::json InitiateFileUploads(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<InitiateFileUploadsRequest>(body);
  RequireOwnEntity(ctx, r.entity);
  CheckFileNames(ctx, r.fileNames);
  // Rows past their expiry do not block a new operation. One live row is enough to refuse, even
  // for a different file name, because the query looks at the entity alone.
  if (!ctx.db.Query("SELECT 1 FROM uploads WHERE entity_id = ? AND expires_ms > ?", {r.entity.id, ctx.now}).empty())
    Fail(ErrorCode::FileOperationPending, "A file operation is already pending for this entity.");
  // After the check above just expired rows can remain. They go first so that the inserts below do
  // not meet a leftover row of the same name.
  ctx.db.Exec("DELETE FROM uploads WHERE entity_id = ?", {r.entity.id});
  InitiateFileUploadsResult out;
  out.entity = {r.entity.id, kTitlePlayerAccount};
  for (const auto& name : r.fileNames) {
    std::string token = RandomHex(32);
    // The NULL content marks an upload whose bytes have not come; Upload fills it in and
    // FinalizeFileUploads tests for it.
    ctx.db.Exec("INSERT INTO uploads(entity_id, name, token_hash, expires_ms, content) VALUES (?, ?, ?, ?, NULL)",
                {r.entity.id, name, TokenDigest(token), ctx.now + Lifetime(ctx)});
    out.uploadDetails.push_back({name, ctx.cfg.fileAddressBase + token});
  }
  return out;
}

// Moves received bytes from uploads to files, name by name. Names left out of the request stay
// pending: after initiating a and b and finalizing a, the row for b still blocks
// InitiateFileUploads until it is finalized, aborted or expired.
nlohmann::json FinalizeFileUploads(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<FinalizeFileUploadsRequest>(body);
  RequireOwnEntity(ctx, r.entity);
  CheckFileNames(ctx, r.fileNames);
  FinalizeFileUploadsResult out;
  out.entity = {r.entity.id, kTitlePlayerAccount};
  for (const auto& name : r.fileNames) {
    auto rows = ctx.db.Query("SELECT expires_ms, content FROM uploads WHERE entity_id = ? AND name = ?", {r.entity.id, name});
    if (rows.empty())
      Fail(ErrorCode::FileNotFound, "No upload of that file is pending.", {{"fileNames", "not pending"}});
    // The boundary matches the "expires_ms > now" tests elsewhere: a row expiring at 5000 is good
    // at 4999 and expired at 5000. Upload does not extend the time, so the PUT and the finalize
    // must both fit in the lifetime set at initiation.
    if (rows[0].Int(0) <= ctx.now)
      Fail(ErrorCode::AddressExpired, "The upload expired; start it again.", {{"fileNames", "expired"}});
    if (rows[0].IsNull(1))
      Fail(ErrorCode::UploadNotReceived, "The file's bytes were not put yet.", {{"fileNames", "not received"}});
    const std::string& bytes = rows[0].Text(1);
    auto size = static_cast<std::int64_t>(bytes.size());
    // An existing file of that name is replaced in place. Download finds content by entity and
    // name, so an address handed out earlier serves the new bytes until it expires.
    ctx.db.Exec(
        "INSERT INTO files(entity_id, name, content, size, updated_ms) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT(entity_id, name) DO UPDATE SET content = excluded.content, size = excluded.size, "
        "updated_ms = excluded.updated_ms",
        {r.entity.id, name, Blob{bytes}, size, ctx.now});
    ctx.db.Exec("DELETE FROM uploads WHERE entity_id = ? AND name = ?", {r.entity.id, name});
    // The address is left empty here; the caller gets one from GetFiles.
    out.metadata[name] = {name, "", size, ctx.now};
  }
  return out;
}

// A name without a pending row is no error, so repeating an abort does no harm. Once the row is
// gone its upload address matches nothing, and a late PUT is answered with AddressExpired.
nlohmann::json AbortFileUploads(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<AbortFileUploadsRequest>(body);
  RequireOwnEntity(ctx, r.entity);
  CheckFileNames(ctx, r.fileNames);
  for (const auto& name : r.fileNames)
    ctx.db.Exec("DELETE FROM uploads WHERE entity_id = ? AND name = ?", {r.entity.id, name});
  return Empty{};
}

// Replaces the whole policy rather than adding to it; an empty list clears it, and reading falls
// back to filesReadableByAll. The statements are checked before the DELETE, so a bad one leaves
// the old policy untouched.
nlohmann::json SetProfilePolicy(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<SetProfilePolicyRequest>(body);
  RequireOwnEntity(ctx, r.entity);
  if (r.statements.size() > 50) Fail(ErrorCode::InvalidRequest, "At most 50 statements.", {{"statements", "too many"}});
  for (const auto& s : r.statements) {
    // The spelling is exact because RequireReadRight compares with these same two strings; "deny"
    // stored as it stands would match neither.
    if (s.effect != "Allow" && s.effect != "Deny")
      Fail(ErrorCode::InvalidRequest, "A statement's effect must be Allow or Deny.", {{"statements.effect", "invalid"}});
    if (s.action.empty() || s.principal.empty())
      Fail(ErrorCode::InvalidRequest, "A statement needs an action and a principal.", {{"statements", "incomplete"}});
  }
  ctx.db.Exec("DELETE FROM policies WHERE entity_id = ?", {r.entity.id});
  std::int64_t seq = 0;
  for (const auto& s : r.statements)
    ctx.db.Exec("INSERT INTO policies(entity_id, seq, resource, action, effect, principal, comment) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {r.entity.id, seq++, s.resource, s.action, s.effect, s.principal, s.comment});
  return Empty{};
}

// An id without an account is left out of the result instead of failing the request, so callers
// must look for missing keys. The result is keyed by id, so a repeated id gives one entry.
nlohmann::json GetTitlePlayersFromMasterPlayerAccountIds(Ctx& ctx, const nlohmann::json& body) {
  auto r = ParseRequest<GetTitlePlayersFromMasterPlayerAccountIdsRequest>(body);
  if (r.masterPlayerAccountIds.size() > 25)
    Fail(ErrorCode::InvalidRequest, "At most 25 ids per request.", {{"masterPlayerAccountIds", "too many"}});
  GetTitlePlayersFromMasterPlayerAccountIdsResult out;
  for (const auto& id : r.masterPlayerAccountIds)
    for (const auto& row : ctx.db.Query("SELECT entity_id FROM accounts WHERE id = ?", {id}))
      out.titlePlayerAccounts[id] = {row.Text(0), kTitlePlayerAccount};
  return out;
}

// A cheap test of form, made before a session is taken or a digest computed. Uppercase hex is
// refused, as the token must be given exactly as it was issued.
bool ValidToken(std::string_view token) {
  return token.size() == 64 && std::all_of(token.begin(), token.end(), [](unsigned char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

WebReply WebFailure(ErrorCode code, std::string message) {
  return WebReply{false, {}, MakeError(code, std::move(message))};
}

}  // namespace

// The second flag is true for the one handler here that runs nothing but SELECTs. GetFiles has
// false although it looks like a read, because it inserts a downloads row for each file.
void AddFileOperations(std::vector<Operation>& ops) {
  ops.push_back({kOpGetFiles, true, false, false, GetFiles});
  ops.push_back({kOpInitiateFileUploads, true, false, false, InitiateFileUploads});
  ops.push_back({kOpFinalizeFileUploads, true, false, false, FinalizeFileUploads});
  ops.push_back({kOpAbortFileUploads, true, false, false, AbortFileUploads});
  ops.push_back({kOpSetProfilePolicy, true, false, false, SetProfilePolicy});
  ops.push_back({kOpGetTitlePlayersFromMasterPlayerAccountIds, true, true, false, GetTitlePlayersFromMasterPlayerAccountIds});
}

// Returns an empty string unless the address is the base followed by exactly 64 hex digits. With a
// base of 20 characters the address must have 84, so an added query string or slash makes it fail.
std::string BackendService::TokenOfAddress(std::string_view url) const {
  const std::string& base = settings_.fileAddressBase;
  if (url.size() <= base.size() || url.substr(0, base.size()) != base) return {};
  std::string_view token = url.substr(base.size());
  return ValidToken(token) ? std::string(token) : std::string();
}

// The token is the whole permission here: no caller is known and the read policy was applied when
// GetFiles issued it. It is not used up, so the address works repeatedly until it expires.
// Unknown, expired and no longer existing files get the same answer.
WebReply BackendService::Download(std::string_view token) {
  if (!ValidToken(token)) return WebFailure(ErrorCode::AddressExpired, "The address is unknown or has expired.");
  // From here to ReturnSession there is no early return; failures are put in out, so that the
  // session goes back on those paths too.
  auto db = TakeSession();
  WebReply out;
  try {
    auto rows = db->Query(
        "SELECT f.content FROM downloads d JOIN files f ON f.entity_id = d.entity_id AND f.name = d.name "
        "WHERE d.token_hash = ? AND d.expires_ms > ?",
        {TokenDigest(token), NowMs()});
    if (rows.empty()) out = WebFailure(ErrorCode::AddressExpired, "The address is unknown or has expired.");
    else out = WebReply{true, rows[0].Text(0), {}};
  } catch (const std::exception& e) {
    LogError(std::string("backend service: download: ") + e.what());
    out = WebFailure(ErrorCode::InternalError, "The service could not read the file.");
  }
  ReturnSession(std::move(db));
  return out;
}

WebReply BackendService::Upload(std::string_view token, std::string_view body) {
  if (!ValidToken(token)) return WebFailure(ErrorCode::AddressExpired, "The address is unknown or has expired.");
  // Checked before a session is taken, so an oversized body costs no database work. A body of
  // exactly maxFileBytes is accepted.
  if (static_cast<std::int64_t>(body.size()) > settings_.maxFileBytes)
    return WebFailure(ErrorCode::FileTooLarge, "The file is larger than " + std::to_string(settings_.maxFileBytes) + " bytes.");
  auto db = TakeSession();
  WebReply out{true, {}, {}};
  // Busy conflicts are retried while attempt is 0 to 7, which makes at most nine tries; the ninth
  // failure is logged and reported. Other store errors end the loop at once.
  for (int attempt = 0;; ++attempt) {
    try {
      db->Begin(true);
      // The time is read anew on each try, so an address that expires between retries stops
      // matching. A second PUT before finalizing overwrites the first, as the row is chosen by
      // token and expiry alone.
      auto changed = db->Exec("UPDATE uploads SET content = ? WHERE token_hash = ? AND expires_ms > ?",
                              {Blob{std::string(body)}, TokenDigest(token), NowMs()});
      db->Commit();
      if (changed == 0) out = WebFailure(ErrorCode::AddressExpired, "The address is unknown or has expired.");
      break;
    } catch (const StoreError& e) {
      // The failed transaction must be closed before the next pass calls Begin on the same
      // session.
      db->Rollback();
      if (e.busy() && attempt < 8) continue;  // another server's transaction conflicted: again
      LogError(std::string("backend service: upload: ") + e.what());
      out = WebFailure(ErrorCode::InternalError, "The service could not store the file.");
      break;
    } catch (const std::exception& e) {
      LogError(std::string("backend service: upload: ") + e.what());
      out = WebFailure(ErrorCode::InternalError, "The service could not store the file.");
      break;
    }
  }
  ReturnSession(std::move(db));
  return out;
}

}  // namespace kx::backend
