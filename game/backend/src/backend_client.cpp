/*
 * Turns backend calls into jobs that one worker thread carries out and the main thread answers. A
 * call puts its job into two queues: work_, which the worker empties through the transport, and
 * delivery_, from which Update hands out replies in call order. The mutex guards work_, the stop
 * flag and each queued job's reply and done mark, while delivery_, the ticket, the epoch and the
 * frame counter belong to the main thread. Callbacks therefore run inside Update and not inside
 * the call that made them. Login answers fill in the session ticket that later calls carry.
 */
#include "game/backend/backend_client.h"

#include "engine/core/engine.h"

namespace kx::backend {

// One request with its reply, shared by both queues. The worker writes reply, web and done under
// the mutex; once the main thread has seen done under that mutex, it may read the replies without
// the lock.
struct BackendClient::Job {
  // The kind decides which fields count: Operation uses operation, request, ticket and reply,
  // while Get and Put use url, body and web.
  enum class Kind { Operation, Get, Put } kind = Kind::Operation;
  std::string operation;
  nlohmann::json request;
  std::string ticket;  // as it was at the call
  std::string url;
  std::string body;
  bool login = false;
  // The value of credentialEpoch_ at the call; it lets a login answer notice that credentials were
  // forgotten in the meantime.
  std::uint64_t epoch = 0;
  std::uint64_t frame = 0;
  // Runs on the main thread with the finished reply.
  std::function<void(BackendClient&, Job&)> deliver;
  bool done = false;  // guarded by the client's mutex
  Reply reply;
  WebReply web;
};

BackendClient::BackendClient(std::unique_ptr<BackendTransport> transport) : transport_(std::move(transport)) {
  // Started in the constructor body, when the members WorkerLoop uses are already initialised.
  worker_ = std::thread([this] { WorkerLoop(); });
}

BackendClient::~BackendClient() {
  // The frame hook goes first, so no Update can reach a client that is being destroyed.
  Detach();
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so the worker cannot check the condition, miss the change and then sleep
    // through the notification.
    stopping_ = true;
  }
  wake_.notify_all();
  // Waits for a transport call already running to return. Jobs still queued are dropped and their
  // callbacks do not run.
  worker_.join();
}

void BackendClient::AttachTo(Engine& engine) {
  // Removing an earlier hook first keeps Update from running twice per frame after a second
  // attach.
  Detach();
  engine_ = &engine;
  hook_ = engine.AddHook(FramePhase::MainThreadQueues, [this] { Update(); });
}

void BackendClient::Detach() {
  // The stored pointer is compared with the current engine before it is used, so a hook is not
  // removed through an engine that is no longer the current one.
  if (engine_ && Engine::Current() == engine_) engine_->RemoveHook(hook_);
  engine_ = nullptr;
}

std::size_t BackendClient::PendingCount() const { return delivery_.size(); }

// Differs from PendingCount by leaving out jobs whose reply is ready but not yet delivered: with
// three jobs, one of them done, PendingCount gives 3 and this gives 2.
std::size_t BackendClient::UnansweredCount() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& job : delivery_) n += !job->done;
  return n;
}

void BackendClient::ForgetAllCredentials() {
  ticket_.clear();
  // Clearing the ticket is not enough while a login is under way. A login queued at epoch 4 finds
  // epoch 5 when its answer arrives, so its ticket is not stored, though its callback still runs.
  ++credentialEpoch_;
}

void BackendClient::WorkerLoop() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
      // Stopping wins over remaining work, so shutdown does not wait for the whole queue.
      if (stopping_) return;
      job = std::move(work_.front());
      work_.pop_front();
    }
    // The transport runs without the lock, so Enqueue and Update on the main thread do not wait
    // for the network.
    Reply reply;
    WebReply web;
    try {
      switch (job->kind) {
        case Job::Kind::Operation: reply = transport_->Call(job->operation, job->request, job->ticket); break;
        case Job::Kind::Get: web = transport_->WebGet(job->url); break;
        case Job::Kind::Put: web = transport_->WebPut(job->url, job->body); break;
      }
    } catch (const std::exception&) {
      // An exception leaving the thread function would end the program. Both reply kinds are
      // filled because the job's deliver function reads just the one that fits its kind.
      Error e = MakeError(ErrorCode::ConnectionError, "The request to the backend failed.");
      reply = Failure(e);
      web = WebReply{false, {}, e};
    }
    std::lock_guard lock(mutex_);
    job->reply = std::move(reply);
    job->web = std::move(web);
    // Set last and under the same lock as the replies, so seeing done means the replies are
    // complete.
    job->done = true;
  }
}

void BackendClient::Enqueue(std::shared_ptr<Job> job) {
  job->frame = frame_;
  job->epoch = credentialEpoch_;
  // The limit counts every undelivered job, answered or not. A refused job still joins delivery_,
  // so its error arrives in order through Update like any other answer.
  if (delivery_.size() >= kMaxPending) {
    Error e = MakeError(ErrorCode::TooManyPendingRequests, "Too many backend requests are waiting for answers.");
    job->reply = Failure(e);
    job->web = WebReply{false, {}, e};
    // No lock is needed here, because this job is not put into work_ and the worker cannot reach
    // it.
    job->done = true;
    delivery_.push_back(std::move(job));
    return;
  }
  // Copied here and moved into work_ below, so both queues own the job and it lives until the
  // later of the two lets go.
  delivery_.push_back(job);
  {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void BackendClient::Update() {
  ++frame_;
  while (!delivery_.empty()) {
    std::shared_ptr<Job> job = delivery_.front();
    // If the counter goes from 7 to 8, jobs stamped 7 may be delivered, while one queued by a
    // callback during this pass is stamped 8 and waits for the next. Without this, a callback that
    // repeats a refused call, which is done at once, could keep the loop running forever.
    if (job->frame >= frame_) break;  // made during this update: next frame
    {
      std::lock_guard lock(mutex_);
      // An unfinished job at the front also holds back finished ones behind it; this is the price
      // of call order.
      if (!job->done) break;  // answers go out in call order
    }
    delivery_.pop_front();
    // The job is already off the queue and the mutex released, since the callback may make new
    // calls that append to delivery_ and lock the mutex.
    job->deliver(*this, *job);
  }
}

template <class Req, class Res>
void BackendClient::Call(const char* op, const Req& request, ResultCallback<Res> ok, ErrorCallback err, bool login) {
  auto job = std::make_shared<Job>();
  job->operation = op;
  // The request becomes JSON at the call, so later changes to the caller's object have no effect
  // on it.
  job->request = request;
  job->ticket = ticket_;
  job->login = login;
  job->deliver = [ok = std::move(ok), err = std::move(err)](BackendClient& self, Job& j) {
    // The comparison with the current ticket matters when a late refusal for an old ticket arrives
    // after a new login: the new ticket must survive it.
    if (!j.reply.ok) {
      // A ticket the service no longer knows is forgotten, so the client reads as logged out.
      if (j.reply.error.code == static_cast<int>(ErrorCode::NotLoggedIn) && !j.ticket.empty() && j.ticket == self.ticket_)
        self.ticket_.clear();
      if (err) err(j.reply.error);
      return;
    }
    Res res;
    try {
      // An answer that does not convert is reported as an error, so the success callback does not
      // see a half-filled result.
      res = j.reply.data.template get<Res>();
    } catch (const nlohmann::json::exception&) {
      if (err) err(MakeError(ErrorCode::InternalError, "The backend's answer has an unexpected form."));
      return;
    }
    // Compiled just for result types with a sessionTicket member. The ticket is stored when the
    // job was a login and no credentials were forgotten since, then wiped from the result before
    // the callback sees it.
    if constexpr (requires { res.sessionTicket; }) {
      // The library keeps the ticket; callers never see it.
      if (j.login && j.epoch == self.credentialEpoch_) self.ticket_ = res.sessionTicket;
      res.sessionTicket.clear();
    }
    if (ok) ok(res);
  };
  Enqueue(std::move(job));
}

#define KX_BACKEND_CALL(Method, Op, Req, Res)                                    \
  void BackendClient::Method(Req r, ResultCallback<Res> ok, ErrorCallback err) { \
    Call<Req, Res>(Op, r, std::move(ok), std::move(err));                        \
  }
// Differs from KX_BACKEND_CALL in the final true, which permits the answer to set the session
// ticket. A sign-in method defined with the other macro would leave the client logged out.
#define KX_BACKEND_LOGIN(Method, Op, Req, Res)                                   \
  void BackendClient::Method(Req r, ResultCallback<Res> ok, ErrorCallback err) { \
    Call<Req, Res>(Op, r, std::move(ok), std::move(err), true);                  \
  }
// For operations without parameters; an Empty object stands in as the request.
#define KX_BACKEND_CALL0(Method, Op, Res)                                 \
  void BackendClient::Method(ResultCallback<Res> ok, ErrorCallback err) { \
    Call<Empty, Res>(Op, Empty{}, std::move(ok), std::move(err));         \
  }

KX_BACKEND_LOGIN(LoginWithPlatformAccount, kOpLoginWithPlatformAccount, LoginWithPlatformAccountRequest, LoginResult)
KX_BACKEND_LOGIN(LoginWithEmailAddress, kOpLoginWithEmailAddress, LoginWithEmailAddressRequest, LoginResult)
KX_BACKEND_LOGIN(LoginWithAndroidDeviceId, kOpLoginWithAndroidDeviceId, LoginWithAndroidDeviceIdRequest, LoginResult)
KX_BACKEND_LOGIN(LoginWithIosDeviceId, kOpLoginWithIosDeviceId, LoginWithIosDeviceIdRequest, LoginResult)
KX_BACKEND_LOGIN(LoginWithCustomId, kOpLoginWithCustomId, LoginWithCustomIdRequest, LoginResult)
KX_BACKEND_LOGIN(RegisterUser, kOpRegisterUser, RegisterUserRequest, RegisterUserResult)
KX_BACKEND_CALL(AddUsernamePassword, kOpAddUsernamePassword, AddUsernamePasswordRequest, AddUsernamePasswordResult)
KX_BACKEND_CALL(SendAccountRecoveryEmail, kOpSendAccountRecoveryEmail, SendAccountRecoveryEmailRequest, Empty)
KX_BACKEND_CALL0(GetAccountInfo, kOpGetAccountInfo, GetAccountInfoResult)
KX_BACKEND_CALL(GetPlayerProfile, kOpGetPlayerProfile, GetPlayerProfileRequest, GetPlayerProfileResult)
KX_BACKEND_CALL(UpdateUserTitleDisplayName, kOpUpdateUserTitleDisplayName, UpdateUserTitleDisplayNameRequest,
                UpdateUserTitleDisplayNameResult)
KX_BACKEND_CALL(AddOrUpdateContactEmail, kOpAddOrUpdateContactEmail, AddOrUpdateContactEmailRequest, Empty)
KX_BACKEND_CALL(GetTitleData, kOpGetTitleData, GetTitleDataRequest, GetTitleDataResult)
KX_BACKEND_CALL(GetUserData, kOpGetUserData, GetUserDataRequest, GetUserDataResult)
KX_BACKEND_CALL0(GetTime, kOpGetTime, GetTimeResult)
KX_BACKEND_CALL(UpdatePlayerStatistics, kOpUpdatePlayerStatistics, UpdatePlayerStatisticsRequest, Empty)
KX_BACKEND_CALL(GetPlayerStatistics, kOpGetPlayerStatistics, GetPlayerStatisticsRequest, GetPlayerStatisticsResult)
KX_BACKEND_CALL(GetLeaderboard, kOpGetLeaderboard, GetLeaderboardRequest, GetLeaderboardResult)
KX_BACKEND_CALL(GetLeaderboardAroundPlayer, kOpGetLeaderboardAroundPlayer, GetLeaderboardAroundPlayerRequest, GetLeaderboardResult)
KX_BACKEND_CALL(GetFriendLeaderboardAroundPlayer, kOpGetFriendLeaderboardAroundPlayer,
                GetFriendLeaderboardAroundPlayerRequest, GetLeaderboardResult)
KX_BACKEND_CALL(GetFriendsList, kOpGetFriendsList, GetFriendsListRequest, GetFriendsListResult)
KX_BACKEND_CALL(AddFriend, kOpAddFriend, AddFriendRequest, AddFriendResult)
KX_BACKEND_CALL(RemoveFriend, kOpRemoveFriend, RemoveFriendRequest, Empty)
KX_BACKEND_CALL(GetFiles, kOpGetFiles, GetFilesRequest, GetFilesResult)
KX_BACKEND_CALL(InitiateFileUploads, kOpInitiateFileUploads, InitiateFileUploadsRequest, InitiateFileUploadsResult)
KX_BACKEND_CALL(FinalizeFileUploads, kOpFinalizeFileUploads, FinalizeFileUploadsRequest, FinalizeFileUploadsResult)
KX_BACKEND_CALL(AbortFileUploads, kOpAbortFileUploads, AbortFileUploadsRequest, Empty)
KX_BACKEND_CALL(SetProfilePolicy, kOpSetProfilePolicy, SetProfilePolicyRequest, Empty)
KX_BACKEND_CALL(GetTitlePlayersFromMasterPlayerAccountIds, kOpGetTitlePlayersFromMasterPlayerAccountIds,
                GetTitlePlayersFromMasterPlayerAccountIdsRequest, GetTitlePlayersFromMasterPlayerAccountIdsResult)
KX_BACKEND_CALL(CreateGroup, kOpCreateGroup, CreateGroupRequest, CreateGroupResult)
KX_BACKEND_CALL(ApplyToGroup, kOpApplyToGroup, GroupEntityRequest, ApplyToGroupResult)
KX_BACKEND_CALL(AcceptGroupApplication, kOpAcceptGroupApplication, GroupEntityRequest, Empty)
KX_BACKEND_CALL(RemoveMembers, kOpRemoveMembers, GroupMembersRequest, Empty)
KX_BACKEND_CALL(AddMembers, kOpAddMembers, GroupMembersRequest, Empty)
KX_BACKEND_CALL(ListMembership, kOpListMembership, ListMembershipRequest, ListMembershipResult)
KX_BACKEND_CALL(ListGroupMembers, kOpListGroupMembers, GroupRequest, ListGroupMembersResult)
KX_BACKEND_CALL(ListGroupApplications, kOpListGroupApplications, GroupRequest, ListGroupApplicationsResult)
KX_BACKEND_CALL(DeleteGroup, kOpDeleteGroup, GroupRequest, Empty)
KX_BACKEND_CALL(InviteToGroup, kOpInviteToGroup, GroupEntityRequest, InviteToGroupResult)
KX_BACKEND_CALL(AcceptGroupInvitation, kOpAcceptGroupInvitation, GroupEntityRequest, Empty)

#undef KX_BACKEND_CALL
#undef KX_BACKEND_LOGIN
#undef KX_BACKEND_CALL0

void BackendClient::WebGet(std::string url, ResultCallback<std::string> ok, ErrorCallback err) {
  // Web requests share the queues with the operations, so their answers keep the same call order.
  // The session ticket is not put into the job.
  auto job = std::make_shared<Job>();
  job->kind = Job::Kind::Get;
  job->url = std::move(url);
  job->deliver = [ok = std::move(ok), err = std::move(err)](BackendClient&, Job& j) {
    if (!j.web.ok) {
      if (err) err(j.web.error);
    } else if (ok) {
      ok(j.web.body);
    }
  };
  Enqueue(std::move(job));
}

void BackendClient::WebPut(std::string url, std::string body, ResultCallback<Empty> ok, ErrorCallback err) {
  auto job = std::make_shared<Job>();
  job->kind = Job::Kind::Put;
  job->url = std::move(url);
  // The job owns its copy of the body, so the caller may change its data while the upload runs.
  job->body = std::move(body);
  job->deliver = [ok = std::move(ok), err = std::move(err)](BackendClient&, Job& j) {
    if (!j.web.ok) {
      if (err) err(j.web.error);
    } else if (ok) {
      ok(Empty{});
    }
  };
  Enqueue(std::move(job));
}

std::unique_ptr<BackendClient> MakeBackendClient(const ConnectionSettings& settings, std::string* error) {
  auto transport = MakeTransport(settings, error);
  // Without a transport no client is built and no worker thread starts, so callers must check for
  // null.
  if (!transport) return nullptr;
  return std::make_unique<BackendClient>(std::move(transport));
}

}  // namespace kx::backend
