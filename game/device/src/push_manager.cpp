/*
 * Connects the push manager component to the installed push provider and logs what happens. Start
 * asks the provider to check its dependencies; only an Available answer leads on to installing the
 * handlers, asking for permission and subscribing to the topic. Provider events are passed on to
 * the main thread, where a handle shows whether the manager still exists. The current provider is
 * a process-wide pointer, so it must be installed before Start reads it.
 */
#include "game/device/push_manager.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_reader.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"

namespace kx {

namespace {
// Not owned: whoever installs a provider must keep it alive while it is current.
PushProvider* g_current = nullptr;
}  // namespace

PushProvider* PushProvider::Current() { return g_current; }
void PushProvider::SetCurrent(PushProvider* provider) { g_current = provider; }

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

// An inbox name such as "push.jsonl" passes, while "a/b" and ".." are refused.
void RegisterPushSettingsType(AssetDatabase& db) {
  db.Register<PushSettings>("PushSettings", [](AssetReader& r, PushSettings& s) {
    r.Field("topic", s.topic);
    r.Field("inboxFile", s.inboxFile);
    if (s.topic.empty()) r.Fail("topic", "must not be empty");
    // A plain file name: the inbox stays inside the data folder.
    if (s.inboxFile.empty() || s.inboxFile.find('/') != std::string::npos ||
        s.inboxFile.find('\\') != std::string::npos || s.inboxFile == "." || s.inboxFile == "..")
      r.Fail("inboxFile", "must be a plain file name");
  });
}

void Push_Manager::Start() {
  provider_ = PushProvider::Current();
  if (!provider_) {
    LogError("KX: no push provider; push messaging is off");
    return;
  }
  Handle<Push_Manager> self(this);
  // The answer may come after this manager is destroyed, so the callback holds a handle and does
  // nothing once it is empty.
  provider_->CheckAndFixDependencies([self](DependencyStatus status) {
    Push_Manager* m = self.Get();
    if (!m) return;
    m->dependencyStatus = status;
    if (status == DependencyStatus::Available) m->InitializePushService();
    else LogError("Could not resolve all PushService dependencies: " + std::string(DependencyStatusName(status)));
  });
}

void Push_Manager::InitializePushService() {
  if (!provider_) return;
  // The handlers run on the provider's thread: they only carry the event to the main thread,
  // where this manager is checked before it is used.
  PushProvider* provider = provider_;
  Handle<Push_Manager> self(this);
  // The inner lambda must hold its own copy of the message: with LocalPushProvider the reference
  // points into the worker's data, which may be gone by the time the main thread runs.
  provider->SetMessageHandler([provider, self](const PushMessage& message) {
    provider->ContinueOnMainThread([self, message] {
      if (Push_Manager* m = self.Get()) m->OnMessageReceived(message);
    });
  });
  // With LocalPushProvider, installing this also queues a job that calls it with the current
  // token, unless registration on init is off.
  provider->SetTokenHandler([provider, self](const std::string& token) {
    provider->ContinueOnMainThread([self, token] {
      if (Push_Manager* m = self.Get()) m->OnTokenReceived(token);
    });
  });
  provider->RequestPermission([](const PushTask& task) { LogTaskCompletion(task, "RequestPermissionAsync"); });
  // Tells OnDestroy that there are handlers to detach. It does not wait for the permission or
  // subscription results, which are only logged.
  isPushServiceInitialized = true;
  SubscribeToTopic(topic);
}

void Push_Manager::SubscribeToTopic(const std::string&) {
  if (provider_) provider_->Subscribe(topic, [](const PushTask& task) { LogTaskCompletion(task, "SubscribeAsync"); });
}

void Push_Manager::OnMessageReceived(const PushMessage& message) {
  LogInfo("Received a new message");
  if (message.notification) {
    LogInfo("title: " + message.notification->title);
    LogInfo("body: " + message.notification->body);
    if (message.notification->androidChannelId)
      LogInfo("android channel_id: " + *message.notification->androidChannelId);
  }
  if (!message.from.empty()) LogInfo("from: " + message.from);
  if (message.link) LogInfo("link: " + *message.link);
  if (!message.data.empty()) {
    LogInfo("data:");
    for (const auto& [key, value] : message.data) LogInfo("  " + key + ": " + value);
  }
}

void Push_Manager::OnTokenReceived(const std::string&) {}

// True only for Completed. A faulted task logs each error, with its code if it has one: code
// InvalidArgument and text "Invalid topic name: 'a b'" give "Error.InvalidArgument: Invalid topic
// name: 'a b'".
bool Push_Manager::LogTaskCompletion(const PushTask& task, const std::string& operation) {
  switch (task.state) {
    case PushTask::State::Canceled: LogInfo(operation + " canceled."); return false;
    case PushTask::State::Faulted:
      LogInfo(operation + " encounted an error.");
      for (const PushError& e : task.errors)
        LogInfo((e.codeName ? "Error." + *e.codeName + ": " : std::string()) + e.text);
      return false;
    case PushTask::State::Completed: return true;
  }
  return false;
}

void Push_Manager::GetToken() {
  if (provider_)
    provider_->GetToken([](const PushTask& task, const std::string&) { LogTaskCompletion(task, "GetTokenAsync"); });
}

void Push_Manager::DeleteToken() {
  if (provider_) provider_->DeleteToken([](const PushTask& task) { LogTaskCompletion(task, "DeleteTokenAsync"); });
}

void Push_Manager::UnsubscribeToTopic(const std::string& t) {
  if (provider_ && t.empty())
    provider_->Unsubscribe(topic, [](const PushTask& task) { LogTaskCompletion(task, "UnsubscribeAsync"); });
}

void Push_Manager::ToggleTokenOnInit() {
  // LocalPushProvider reads this flag in the job that follows attaching a token handler, so a
  // toggle leaves an existing token and GetToken as they were.
  if (provider_) provider_->SetTokenRegistrationOnInitEnabled(!provider_->TokenRegistrationOnInitEnabled());
}

void Push_Manager::OnDestroy() {
  // Only a provider still installed is alive to hear the detach.
  if (!provider_ || !isPushServiceInitialized || PushProvider::Current() != provider_) return;
  // Detaching does not recall work already queued for the main thread; the handle check in each
  // continuation covers that.
  provider_->SetMessageHandler(nullptr);
  provider_->SetTokenHandler(nullptr);
}

}  // namespace kx
