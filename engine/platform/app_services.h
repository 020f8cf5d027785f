#pragma once
// Services of the operating system the game asks for: open a link, quit, the device's id.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

/// True for an http:// or https:// address with a host and no spaces or control characters.
bool IsOpenableLink(std::string_view url);

class AppServices {
 public:
  virtual ~AppServices() = default;
  /// Opens `url` in the browser (or store); only http and https are opened. False when refused
  /// or the launcher could not be started.
  virtual bool OpenLink(std::string_view url) = 0;
  /// Asks the app to quit after the current frame.
  void Quit() { quit_requested_ = true; }
  bool QuitRequested() const { return quit_requested_; }

  /// The services the running app uses (a null one until the app installs another).
  static AppServices& Current();
  static void SetCurrent(AppServices* services);

 private:
  bool quit_requested_ = false;
};

/// Headless services: links are checked and recorded, never opened.
class NullAppServices : public AppServices {
 public:
  bool OpenLink(std::string_view url) override;
  const std::vector<std::string>& OpenedLinks() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

/// Desktop services: links go to a launcher program (default "xdg-open") started directly,
/// never through a shell, with the address as its only argument.
class DesktopAppServices : public AppServices {
 public:
  explicit DesktopAppServices(std::string launcher = "xdg-open") : launcher_(std::move(launcher)) {}
  bool OpenLink(std::string_view url) override;

 private:
  std::string launcher_;
};

/// File name of the device id inside the data folder.
inline constexpr std::string_view kDeviceIdFile = "device_id";

/// The device's stable identifier: read from its own file in `data_folder`, created there
/// (32 lowercase hex digits from the system's random source) when missing or malformed.
/// Returns the id even when it could not be stored (it then changes next run; logged).
std::string DeviceUniqueIdentifier(const std::filesystem::path& data_folder);

}  // namespace kx
