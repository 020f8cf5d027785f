/*
 * Schedules notifications in memory, mirrors them to a JSON store and delivers those that are due
 * to the desktop and the arrival handler. Sending needs a channel registered earlier or restored
 * from the store. A polling thread, if enabled, calls DeliverDue, which relies on the list being
 * in fire-time order. One mutex guards the channels, schedule, identifiers and handler; a second
 * keeps delivery passes from overlapping.
 */
#include "game/device/local_notification_provider.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"

namespace kx {

namespace {
// The pointer lives inside the function, so it is ready whenever it is first used, whatever the
// order of static initialisation. It does not own the provider.
NotificationProvider*& CurrentSlot() {
  static NotificationProvider* current = nullptr;
  return current;
}

nlohmann::json ToJson(const LocalNotificationProvider::Scheduled& s) {
  const Color& c = s.notification.color;
  return {{"id", s.id},
          {"channel", s.channel},
          {"title", s.notification.title},
          {"text", s.notification.text},
          {"fireTime", s.notification.fireTime.ToString()},
          {"color", {c.r, c.g, c.b, c.a}},
          {"autoCancel", s.notification.autoCancel}};
}

// Reads back what ToJson writes. A missing key, a wrong type or a bad time throws, and Load
// handles the exception for the store as a whole.
LocalNotificationProvider::Scheduled FromJson(const nlohmann::json& j) {
  LocalNotificationProvider::Scheduled s;
  s.id = j.at("id").get<int32_t>();
  s.channel = j.at("channel").get<std::string>();
  s.notification.title = j.at("title").get<std::string>();
  s.notification.text = j.at("text").get<std::string>();
  std::string error;
  const std::optional<DateTime> when = DateTime::Parse(j.at("fireTime").get<std::string>(), &error);
  if (!when) throw std::runtime_error("fireTime: " + error);
  s.notification.fireTime = *when;
  const std::vector<float> c = j.at("color").get<std::vector<float>>();
  if (c.size() != 4) throw std::runtime_error("color: four numbers expected");
  s.notification.color = Color{c[0], c[1], c[2], c[3]};
  s.notification.autoCancel = j.at("autoCancel").get<bool>();
  return s;
}
}  // namespace

NotificationProvider* NotificationProvider::Current() { return CurrentSlot(); }
void NotificationProvider::SetCurrent(NotificationProvider* provider) { CurrentSlot() = provider; }

LocalNotificationProvider::LocalNotificationProvider(LocalNotificationSettings settings, DesktopNotifier* desktop)
    : settings_(std::move(settings)), desktop_(desktop) {
  // Loading comes before the thread starts, which is why Load can fill the lists without taking
  // the lock.
  Load();
  if (settings_.startThread) thread_ = std::thread([this] { Run(); });
}

LocalNotificationProvider::~LocalNotificationProvider() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The flag and the handler change under the lock. A pass already under way may still use its
    // own copy of the handler, and join waits for that pass to end.
    stop_ = true;
    arrival_ = nullptr;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

DateTime LocalNotificationProvider::Now() const {
  return settings_.localNow ? settings_.localNow() : DateTime::NowLocal();
}

void LocalNotificationProvider::Load() {
  if (settings_.store.empty()) return;
  std::string text, error;
  const ReadStatus status = ReadWholeFile(settings_.store, kMaxStoreBytes, &text, &error);
  // No store yet is the normal first run, so nothing is logged or set aside.
  if (status == ReadStatus::Missing) return;
  try {
    if (status == ReadStatus::Error) throw std::runtime_error(error);
    const nlohmann::json j = nlohmann::json::parse(text);
    std::vector<NotificationChannel> channels;
    for (const nlohmann::json& c : j.at("channels"))
      channels.push_back({c.at("id").get<std::string>(), c.at("name").get<std::string>(),
                          c.at("description").get<std::string>(), c.at("importance").get<int32_t>()});
    std::vector<Scheduled> scheduled;
    for (const nlohmann::json& s : j.at("scheduled")) {
      // A store holding exactly the maximum is accepted; one more entry makes the whole store
      // count as unreadable.
      if (scheduled.size() >= kMaxScheduled) throw std::runtime_error("more than the most scheduled notifications");
      scheduled.push_back(FromJson(s));
    }
    channels_ = std::move(channels);
    scheduled_ = std::move(scheduled);
    // Raises a stored value that is too low, so automatic identifiers start no lower than
    // kFirstAssignedId.
    nextId_ = std::max(kFirstAssignedId, j.at("nextId").get<int32_t>());
  } catch (const std::exception& e) {
    // Kept for a look rather than overwritten; the service starts empty.
    std::string moveError;
    const auto aside = MoveAside(settings_.store, ".bad", &moveError);
    LogError("KX: notification store " + settings_.store.string() + " unreadable (" + e.what() + "); " +
             (aside ? "set aside as " + aside->string() : "not set aside: " + moveError));
  }
}

// The caller must hold lock_. The complete state is rewritten on each call, and a failed write is
// only logged: the change stays in memory and goes out with the next successful write.
void LocalNotificationProvider::StoreLocked() {
  if (settings_.store.empty()) return;
  nlohmann::json channels = nlohmann::json::array();
  for (const NotificationChannel& c : channels_)
    channels.push_back({{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
  nlohmann::json scheduled = nlohmann::json::array();
  for (const Scheduled& s : scheduled_) scheduled.push_back(ToJson(s));
  const nlohmann::json j = {{"channels", channels}, {"nextId", nextId_}, {"scheduled", scheduled}};
  std::string error;
  if (!WriteFileAtomically(settings_.store, j.dump(1), &error))
    LogError("KX: notification store not written: " + error);
}

void LocalNotificationProvider::RegisterChannel(const NotificationChannel& channel) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = std::find_if(channels_.begin(), channels_.end(),
                         [&](const NotificationChannel& c) { return c.id == channel.id; });
  // Registering a known identifier again updates that channel in place, so repeated runs do not
  // pile up duplicates.
  if (it != channels_.end()) *it = channel;
  else channels_.push_back(channel);
  StoreLocked();
}

void LocalNotificationProvider::Schedule(Scheduled s) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (std::none_of(channels_.begin(), channels_.end(), [&](const NotificationChannel& c) { return c.id == s.channel; })) {
      LogWarning("KX: notification \"" + s.notification.title + "\" on unknown channel \"" + s.channel + "\" dropped");
      return;
    }
    // Removing the old entry with this identifier comes before the capacity check, so a
    // notification can still be replaced when the list is full.
    std::erase_if(scheduled_, [&](const Scheduled& o) { return o.id == s.id; });
    if (scheduled_.size() >= kMaxScheduled) {
      LogWarning("KX: too many scheduled notifications; \"" + s.notification.title + "\" dropped");
      return;
    }
    scheduled_.push_back(std::move(s));
    // Keeps the order that DeliverDue depends on. The sort is stable, so notifications with equal
    // times go out in the order they were scheduled.
    std::stable_sort(scheduled_.begin(), scheduled_.end(), [](const Scheduled& a, const Scheduled& b) {
      return a.notification.fireTime < b.notification.fireTime;
    });
    StoreLocked();
  }
  wake_.notify_all();
}

int32_t LocalNotificationProvider::SendNotification(const LocalNotification& n, const std::string& channel) {
  int32_t id = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto taken = [&](int32_t candidate) {
      return std::any_of(scheduled_.begin(), scheduled_.end(), [&](const Scheduled& s) { return s.id == candidate; });
    };
    // Skips identifiers still in the schedule, including those chosen by callers. With nextId_ at
    // N and N taken, it returns N + 1 and leaves nextId_ at N + 2. After INT32_MAX the count goes
    // back to kFirstAssignedId.
    do {
      id = nextId_;
      nextId_ = nextId_ == INT32_MAX ? kFirstAssignedId : nextId_ + 1;
    } while (taken(id));
  }
  // Called after the lock is released, because Schedule takes the same non-recursive mutex. The
  // identifier is returned even if Schedule drops the notification.
  Schedule({id, channel, n});
  return id;
}

void LocalNotificationProvider::SendNotification(const LocalNotification& n, const std::string& channel, int32_t id) {
  Schedule({id, channel, n});
}

void LocalNotificationProvider::CancelScheduledNotification(int32_t id) {
  std::lock_guard<std::mutex> hold(lock_);
  // The store is rewritten only when something was removed.
  if (std::erase_if(scheduled_, [&](const Scheduled& s) { return s.id == id; }) > 0) StoreLocked();
}

void LocalNotificationProvider::SetArrivalHandler(ArrivalHandler handler) {
  std::lock_guard<std::mutex> hold(lock_);
  arrival_ = std::move(handler);
}

std::size_t LocalNotificationProvider::DeliverDue() {
  // Held for the whole pass, so two passes cannot overlap. For the same reason an arrival handler
  // must not call DeliverDue itself, as that would lock this mutex twice on one thread.
  std::lock_guard<std::mutex> pass(deliver_);
  std::vector<Scheduled> due;
  ArrivalHandler arrival;
  {
    std::lock_guard<std::mutex> hold(lock_);
    const DateTime now = Now();
    // The list is sorted, so the first later entry splits it. At 10:05, entries for 10:00 and
    // 10:05 are taken and one for 10:10 stays. Entries that fell due while the game was not
    // running go out in the first pass.
    auto firstLater = std::find_if(scheduled_.begin(), scheduled_.end(),
                                   [&](const Scheduled& s) { return s.notification.fireTime > now; });
    due.assign(scheduled_.begin(), firstLater);
    scheduled_.erase(scheduled_.begin(), firstLater);
    // The removal is saved before delivery, so a restart in the middle of a pass does not show the
    // same notifications again.
    if (!due.empty()) StoreLocked();
    arrival = arrival_;
  }
  // Runs without lock_, so a slow desktop service does not block senders, and the handler may
  // schedule or cancel notifications.
  for (const Scheduled& s : due) {
    std::string error;
    if (!desktop_ || !desktop_->Show(s.notification.title, s.notification.text, &error))
      LogInfo("KX: notification " + std::to_string(s.id) + " (no desktop notification service" +
              (error.empty() ? std::string() : ": " + error) + "): " + s.notification.title + " - " + s.notification.text);
    if (arrival) arrival(s.id, s.notification);
  }
  return due.size();
}

std::vector<LocalNotificationProvider::Scheduled> LocalNotificationProvider::ScheduledNotifications() const {
  // Returns a copy taken under the lock; later changes do not show in it.
  std::lock_guard<std::mutex> hold(lock_);
  return scheduled_;
}

std::vector<NotificationChannel> LocalNotificationProvider::Channels() const {
  std::lock_guard<std::mutex> hold(lock_);
  return channels_;
}

void LocalNotificationProvider::Run() {
  const auto poll = std::chrono::duration<double>(settings_.pollSeconds);
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      // Ends early only for shutdown; otherwise it lasts one poll interval. A notification can
      // therefore appear up to about one interval after its fire time.
      wake_.wait_for(hold, poll, [this] { return stop_; });
      if (stop_) return;
    }
    // Called outside the block above, because DeliverDue takes lock_ itself.
    DeliverDue();
  }
}

}  // namespace kx
