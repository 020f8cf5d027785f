#pragma once
// Where a due local notification is shown on this machine: the desktop's notification service
// (freedesktop notifications over D-Bus, through libnotify).
#include <string>

namespace kx {

class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  /// Shows a notification; false with the reason in `error` when nothing could show it.
  virtual bool Show(const std::string& title, const std::string& text, std::string* error) = 0;
};

/// libnotify. Without a D-Bus session bus (no DBUS_SESSION_BUS_ADDRESS) it does not try, so
/// a headless run never starts a bus of its own.
class LibnotifyNotifier : public DesktopNotifier {
 public:
  explicit LibnotifyNotifier(std::string appName = "kxgame");
  ~LibnotifyNotifier() override;
  LibnotifyNotifier(const LibnotifyNotifier&) = delete;
  LibnotifyNotifier& operator=(const LibnotifyNotifier&) = delete;
  bool Show(const std::string& title, const std::string& text, std::string* error) override;

 private:
  std::string appName_;
  bool initialised_ = false;
};

}  // namespace kx
