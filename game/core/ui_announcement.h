#pragma once
// The one channel for short on-screen messages (toasts) from every subsystem, and the panel
// shown when the connection to the realtime server is lost.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "game/core/session_links.h"

namespace kx {

class AssetDatabase;

/// The colours callers give toasts (red, green, blue, alpha, 0..1).
struct AnnouncementColor {
  float r = 1, g = 1, b = 1, a = 1;
  /// Errors and refusals.
  static constexpr AnnouncementColor Red() { return {1, 0, 0, 1}; }
  /// Success.
  static constexpr AnnouncementColor Green() { return {0, 1, 0, 1}; }
  /// Rewards, conversions and progress (255, 235, 4 of 255).
  static constexpr AnnouncementColor Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  /// Neutral notices.
  static constexpr AnnouncementColor White() { return {1, 1, 1, 1}; }
  /// E-mail and friend-list notices.
  static constexpr AnnouncementColor Magenta() { return {1, 0, 1, 1}; }
};

/// The look of the toasts and the disconnect panel (asset type "AnnouncementStyle").
class AnnouncementStyle : public Asset {
 public:
  float lifetimeSeconds = 3;                 ///< a toast removes itself after this long
  int32_t fontSize = 40;                     ///< canvas units
  std::array<float, 2> toastSize{1400, 72};  ///< canvas units
  std::array<float, 4> toastBackground{0, 0, 0, 0.65f};
  float spacing = 8;     ///< between stacked toasts, canvas units
  float topMargin = 40;  ///< above the first toast, canvas units
  std::string disconnectMessage = "Connection to the server was lost.";
  std::string tryAgainText = "Try Again";
};
inline constexpr std::string_view kAnnouncementStyleName = "Announcement Style";
void RegisterAnnouncementTypes(AssetDatabase& db);

/// The realtime client's disconnect notice as the toasts subscribe to it; the app wires the
/// realtime module's notice in. It may be raised on a socket thread, so an implementation hands
/// it to the main thread before calling the handler.
class DisconnectNotice {
 public:
  virtual ~DisconnectNotice() = default;
  /// `onMainThread` runs on the main thread after each disconnect.
  virtual void Subscribe(std::function<void()> onMainThread) = 0;
  static DisconnectNotice* Current();
  static void SetCurrent(DisconnectNotice* notice);
};

class UI_Announcement : public Singleton<UI_Announcement, SingletonPolicy::KeepFirst>, public ToastLink {
 public:
  Handle<GameObject> announcementParent;  ///< where toasts appear (its layout stacks them)
  ui::Template announcementTemplate;      ///< one toast: a node with a Text among its children
  Handle<GameObject> disconnectedPanel;
  Handle<ui::Button> tryAgainBtn;

  /// A new toast under announcementParent: the first Text found gets the colour and the
  /// message exactly as given, and the toast is shown. Several may be on screen at once.
  void DisplayAnnouncement(const std::string& message, float color_r, float color_g, float color_b, float color_a) override;
  void DisplayAnnouncement(const std::string& message, AnnouncementColor c) {
    DisplayAnnouncement(message, c.r, c.g, c.b, c.a);
  }
  /// Shows the disconnect panel when there is one.
  void OnDisconnected();
  /// The same as OnDisconnected (the realtime session noticed the connection is gone).
  void FailedToConnect() { OnDisconnected(); }
  /// Hides the panel and quits the application.
  void OnClickTryAgainBtn();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

/// Builds the toast layer on its own persistent object: a canvas above every other, the toast
/// column at the top, the toast template (a backdrop and one text; it removes itself after the
/// style's lifetime) and the hidden disconnect panel with its button. Returns the component
/// (the running one when a copy already exists).
UI_Announcement* CreateAnnouncementLayer(Engine& engine, const AnnouncementStyle& style);

}  // namespace kx
