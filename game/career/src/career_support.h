#pragma once
// Small helpers shared by the career sources: the signed-in profile, toasts, the save, the
// reward effects and the server clock, each through the session hub and its links.
#include <string>

#include "game/core/date_time.h"
#include "game/core/player_profile.h"
#include "game/core/session_links.h"
#include "game/core/session_manager.h"
#include "game/core/ui_announcement.h"

namespace kx::career {

/// The signed-in player's profile; null without a session hub or profile.
inline PlayerProfile* CurrentProfile() {
  SessionManager* hub = SessionManager::instance();
  return hub ? hub->currentPlayerProfile : nullptr;
}

/// Asks the session hub to save the profile (the hub refuses before sign-in).
inline void SaveProfile() {
  if (SessionManager* hub = SessionManager::instance()) hub->SavePlayerProfile();
}

inline void Toast(const std::string& message, AnnouncementColor c) {
  if (ToastLink* toasts = SessionLinks::Get().toasts) toasts->DisplayAnnouncement(message, c.r, c.g, c.b, c.a);
}

inline EffectsLink* Effects() { return SessionLinks::Get().effects; }

/// The server clock, when it is known (neither the minimum nor the maximum date).
inline bool ServerNow(DateTime& now) {
  const BackendLink* backend = SessionLinks::Get().backend;
  if (!backend) return false;
  now = backend->savedUTCTime();
  return !now.IsMin() && !now.IsMax();
}

/// The device's local time now (daily challenges).
inline DateTime LocalNow() {
  const SessionLinks& links = SessionLinks::Get();
  return links.localNow ? links.localNow() : DateTime::NowLocal();
}

}  // namespace kx::career
