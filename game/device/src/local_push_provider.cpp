/*
 * Runs a push service inside the game process, on one worker thread fed by a job queue, a message
 * queue and a polled inbox file. Subscription and token calls queue a job under lock_; the worker
 * runs it and sends the result back through the main-thread queue. Messages from Deliver and from
 * the inbox, one JSON object per line, pass the same topic filter to a handler that runs on the
 * worker. The worker uses topics_, token_ and the inbox position without the lock, so new code
 * must reach them through a posted job.
 */
#include "game/device/local_push_provider.h"

#include <chrono>
#include <fstream>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace kx {
namespace {

using Json = nlohmann::ordered_json;

// Succeeds without touching out when the key is absent or null, so the caller's default stands. A
// value of another type, such as {"topic": 5}, fails and is named in error.
bool Text(const Json& object, const char* key, std::string& out, std::string* error) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) {
    if (error) *error = std::string("'") + key + "' must be text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool OnlyKeys(const Json& object, std::initializer_list<const char*> keys, std::string* error) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) {
      if (error) *error = "unknown field '" + it.key() + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

LocalPushProvider::LocalPushProvider(MainThreadQueue& mainThread, LocalPushSettings settings)
    : main_(mainThread), settings_(std::move(settings)) {
  // Reading starts at the file's present end, so lines already there are not delivered. With no
  // file yet the offset is 0, and one created later is read in full.
  std::error_code ec;
  if (!settings_.inbox.empty()) {
    const auto size = std::filesystem::file_size(settings_.inbox, ec);
    inboxOffset_ = ec ? 0 : size;
  }
  // Started last, because Run uses the settings and the inbox offset at once.
  thread_ = std::thread([this] { Run(); });
}

LocalPushProvider::~LocalPushProvider() {
  {
    // Set under the lock the worker waits with, so the flag cannot change between its check and
    // its sleep and the wake be missed.
    std::lock_guard guard(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool LocalPushProvider::IsValidTopic(std::string_view topic) {
  if (topic.empty() || topic.size() > 900) return false;
  for (char c : topic) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~' || c == '%';
    if (!ok) return false;
  }
  return true;
}

std::optional<PushMessage> LocalPushProvider::ParseMessage(std::string_view line, std::string* error) {
  const Json j = Json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "not a JSON object";
    return std::nullopt;
  }
  if (!OnlyKeys(j, {"topic", "notification", "from", "link", "data"}, error)) return std::nullopt;
  PushMessage m;
  if (!Text(j, "topic", m.topic, error) || !Text(j, "from", m.from, error)) return std::nullopt;
  // Text treats null like absent, so this outer check is what keeps m.link unset in that case
  // instead of holding an empty text.
  if (auto it = j.find("link"); it != j.end() && !it->is_null()) {
    std::string link;
    if (!Text(j, "link", link, error)) return std::nullopt;
    m.link = std::move(link);
  }
  if (auto it = j.find("notification"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) {
      if (error) *error = "'notification' must be an object";
      return std::nullopt;
    }
    if (!OnlyKeys(*it, {"title", "body", "androidChannelId"}, error)) return std::nullopt;
    PushMessage::Notification n;
    if (!Text(*it, "title", n.title, error) || !Text(*it, "body", n.body, error)) return std::nullopt;
    if (auto c = it->find("androidChannelId"); c != it->end() && !c->is_null()) {
      std::string channel;
      if (!Text(*it, "androidChannelId", channel, error)) return std::nullopt;
      n.androidChannelId = std::move(channel);
    }
    m.notification = std::move(n);
  }
  if (auto it = j.find("data"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) {
      if (error) *error = "'data' must be an object of texts";
      return std::nullopt;
    }
    for (auto d = it->begin(); d != it->end(); ++d) {
      // A number is not converted: {"data": {"level": 3}} rejects the whole message, while "3" in
      // quotes is accepted.
      if (!d->is_string()) {
        if (error) *error = "data '" + d.key() + "' must be text";
        return std::nullopt;
      }
      m.data.emplace_back(d.key(), d->get<std::string>());
    }
  }
  return m;
}

void LocalPushProvider::Post(std::function<void()> job) {
  {
    std::lock_guard guard(lock_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void LocalPushProvider::ContinueOnMainThread(std::function<void()> action) {
  if (!main_.Post(std::move(action))) LogWarning("KX: push: a continuation was dropped (main-thread queue full)");
}

void LocalPushProvider::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  const DependencyStatus status = settings_.dependencies;
  Post([this, status, done = std::move(done)] {
    if (done) ContinueOnMainThread([done, status] { done(status); });
  });
}

void LocalPushProvider::SetMessageHandler(std::function<void(const PushMessage&)> handler) {
  std::lock_guard guard(lock_);
  onMessage_ = std::move(handler);
}

void LocalPushProvider::SetTokenHandler(std::function<void(const std::string&)> handler) {
  const bool attach = static_cast<bool>(handler);
  {
    std::lock_guard guard(lock_);
    onToken_ = std::move(handler);
  }
  if (!attach) return;
  // A newly attached handler hears the registration token, as after the service's start.
  Post([this] {
    // Read when the job runs, so the handler installed by then is the one called. With token
    // registration off, no token is made and nothing is called.
    std::function<void(const std::string&)> current;
    {
      std::lock_guard guard(lock_);
      if (!autoToken_) return;
      current = onToken_;
    }
    const std::string& token = EnsureToken();
    if (current) current(token);
  });
}

void LocalPushProvider::RequestPermission(Done done) {
  // The desktop asks nobody: notifications are allowed.
  Post([this, done = std::move(done)] {
    if (done) ContinueOnMainThread([done] { done(PushTask{}); });
  });
}

void LocalPushProvider::Subscribe(const std::string& topic, Done done) {
  Post([this, topic, done = std::move(done)] {
    PushTask task;
    if (IsValidTopic(topic)) {
      topics_.insert(topic);
    } else {
      task.state = PushTask::State::Faulted;
      task.errors.push_back({"InvalidArgument", "Invalid topic name: '" + topic + "'"});
    }
    if (done) ContinueOnMainThread([done, task] { done(task); });
  });
}

void LocalPushProvider::Unsubscribe(const std::string& topic, Done done) {
  Post([this, topic, done = std::move(done)] {
    topics_.erase(topic);
    if (done) ContinueOnMainThread([done] { done(PushTask{}); });
  });
}

void LocalPushProvider::GetToken(std::function<void(const PushTask&, const std::string&)> done) {
  Post([this, done = std::move(done)] {
    const std::string token = EnsureToken();
    if (done) ContinueOnMainThread([done, token] { done(PushTask{}, token); });
  });
}

void LocalPushProvider::DeleteToken(Done done) {
  Post([this, done = std::move(done)] {
    token_.clear();
    if (done) ContinueOnMainThread([done] { done(PushTask{}); });
  });
}

bool LocalPushProvider::TokenRegistrationOnInitEnabled() const {
  std::lock_guard guard(lock_);
  return autoToken_;
}

void LocalPushProvider::SetTokenRegistrationOnInitEnabled(bool enabled) {
  std::lock_guard guard(lock_);
  autoToken_ = enabled;
}

// False means the queue already holds kMaxPendingMessages and this message is lost. True means
// only that it was queued, since Dispatch may still drop it for its topic.
bool LocalPushProvider::Deliver(PushMessage message) {
  {
    std::lock_guard guard(lock_);
    if (messages_.size() >= kMaxPendingMessages) return false;
    messages_.push_back(std::move(message));
  }
  wake_.notify_all();
  return true;
}

// Builds 32 hex digits on first need and returns the same text until DeleteToken clears it. Worker
// thread only, as token_ has no lock.
const std::string& LocalPushProvider::EnsureToken() {
  if (token_.empty()) {
    std::random_device source;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) token_ += kHex[source() % 16];
  }
  return token_;
}

void LocalPushProvider::Dispatch(const PushMessage& message) {
  if (!message.topic.empty() && !topics_.count(message.topic)) return;  // not subscribed
  std::function<void(const PushMessage&)> handler;
  {
    // Copied under the lock and called without it, so the handler may call back into methods that
    // take lock_. A detach may therefore overlap a call already under way.
    std::lock_guard guard(lock_);
    handler = onMessage_;
  }
  if (handler) handler(message);
}

void LocalPushProvider::PollInbox() {
  if (settings_.inbox.empty()) return;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(settings_.inbox, ec);
  if (ec) return;             // no inbox yet
  if (size < inboxOffset_) {  // replaced or cut: read it again from the start
    inboxOffset_ = 0;
    partialLine_.clear();
    skippingLongLine_ = false;
  }
  if (size == inboxOffset_) return;
  std::ifstream in(settings_.inbox, std::ios::binary);
  if (!in) return;
  in.seekg(static_cast<std::streamoff>(inboxOffset_));
  // At most 1 MiB per poll, so a huge file cannot stall the thread.
  const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(size - inboxOffset_, 1 << 20));
  std::string chunk(want, '\0');
  in.read(chunk.data(), static_cast<std::streamsize>(want));
  chunk.resize(static_cast<std::size_t>(in.gcount()));
  // Advances by what was really read, so a short read is made up at the next poll. An unread 2.5
  // MiB takes three polls: 1, 1 and 0.5 MiB.
  inboxOffset_ += chunk.size();
  std::size_t start = 0;
  for (std::size_t nl; (nl = chunk.find('\n', start)) != std::string::npos; start = nl + 1) {
    // Joins the tail kept from the last poll: '{"topic":' read then and '"news"}' plus a newline
    // read now become one line.
    std::string line = partialLine_ + chunk.substr(start, nl - start);
    partialLine_.clear();
    // The exchange comes first so the flag is cleared at this newline whatever the length. Tested
    // second, it could stay set after a long line and swallow the good one after it.
    if (std::exchange(skippingLongLine_, false) || line.size() > kMaxLineBytes) {
      LogError("KX: push inbox: a line longer than " + std::to_string(kMaxLineBytes) + " bytes was skipped");
      continue;
    }
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string error;
    if (std::optional<PushMessage> m = ParseMessage(line, &error)) Dispatch(*m);
    else LogError("KX: push inbox: a message was skipped: " + error);
  }
  // Text after the last newline waits for the next poll. Once over kMaxLineBytes it is dropped to
  // bound memory, and the flag makes the rest of that line be skipped, with one log entry at its
  // newline.
  partialLine_ += chunk.substr(start);
  if (partialLine_.size() > kMaxLineBytes) {
    partialLine_.clear();
    skippingLongLine_ = true;
  }
}

void LocalPushProvider::Run() {
  const auto poll = std::chrono::duration<double>(settings_.pollSeconds);
  auto nextPoll = std::chrono::steady_clock::now();
  for (;;) {
    std::deque<std::function<void()>> jobs;
    std::deque<PushMessage> messages;
    {
      std::unique_lock guard(lock_);
      wake_.wait_until(guard, nextPoll, [this] { return stop_ || !jobs_.empty() || !messages_.empty(); });
      // Stopping discards jobs and messages still queued, so the done callbacks of those jobs are
      // not called.
      if (stop_) return;
      jobs.swap(jobs_);
      messages.swap(messages_);
    }
    // Jobs go before messages, so a Subscribe posted before a Deliver is in force when that
    // message is filtered, even in the same batch.
    for (auto& job : jobs) job();
    for (const PushMessage& m : messages) Dispatch(m);
    // Checked by the clock, not by why the wait ended, so a steady flow of jobs cannot starve the
    // inbox.
    if (std::chrono::steady_clock::now() >= nextPoll) {
      PollInbox();
      nextPoll = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(poll);
    }
  }
}

}  // namespace kx
