/*
 * Gives game code one process-wide set of links to other systems, with helpers that fall back when
 * a link is unset.
 */
#include "game/core/session_links.h"

#include "profile_support.h"

namespace kx {

SessionLinks& SessionLinks::Get() {
  static SessionLinks links;
  return links;
}

void ShowToast(const std::string& message, ToastColor color) {
  if (ToastLink* toasts = SessionLinks::Get().toasts)
    toasts->DisplayAnnouncement(message, color.r, color.g, color.b, color.a);
}

DateTime DeviceLocalNow() {
  const SessionLinks& links = SessionLinks::Get();
  return links.localNow ? links.localNow() : DateTime::NowLocal();
}

League LeagueOf(int32_t trophies) {
  const LeagueLink* leagues = SessionLinks::Get().leagues;
  // Without a league link, every trophy count gives League::Biddy.
  return leagues ? leagues->GetLeague(trophies) : League::Biddy;
}

}  // namespace kx
