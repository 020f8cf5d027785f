/*
 * Shows desktop notifications through libnotify, which is started on the first Show that finds a
 * session bus and shut down in the destructor if it started.
 */
#include "game/device/desktop_notifier.h"

#include <cstdlib>

#include <libnotify/notify.h>

namespace kx {

LibnotifyNotifier::LibnotifyNotifier(std::string appName) : appName_(std::move(appName)) {}

LibnotifyNotifier::~LibnotifyNotifier() {
  if (initialised_) notify_uninit();
}

bool LibnotifyNotifier::Show(const std::string& title, const std::string& text, std::string* error) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) {
    if (error) *error = "no D-Bus session bus";
    return false;
  }
  // A failed start is not remembered as final, so the next call tries again.
  if (!initialised_) initialised_ = notify_init(appName_.c_str());
  if (!initialised_) {
    if (error) *error = "libnotify did not start";
    return false;
  }
  NotifyNotification* n = notify_notification_new(title.c_str(), text.c_str(), nullptr);
  GError* failure = nullptr;
  const bool shown = notify_notification_show(n, &failure);
  if (!shown && error) *error = failure ? failure->message : "not shown";
  // The error and the notification belong to this function and are released whether or not showing
  // worked.
  if (failure) g_error_free(failure);
  g_object_unref(G_OBJECT(n));
  return shown;
}

}  // namespace kx
