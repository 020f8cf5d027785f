#pragma once
// What the backend client's three sources share: the answer binding, toast colours, the
// remembered-login names and the services the client was configured with.
#include <array>
#include <string_view>

#include "game/backend/backend_login.h"

namespace kx {

struct Rgb {
  float r, g, b;
};
inline constexpr Rgb kRed{1, 0, 0};
inline constexpr Rgb kGreen{0, 1, 0};
inline constexpr Rgb kYellow{1, 0.92156863f, 0.015686275f};
inline constexpr Rgb kWhite{1, 1, 1};
inline constexpr Rgb kMagenta{1, 0, 1};

/// Every preference name a remembered login has been kept under (e-mail and user name).
inline constexpr std::array<std::string_view, 3> kRememberedLoginPreferences = {"EMAIL", "email", "username"};
/// Every credential-store name a remembered password has been kept under.
inline constexpr std::array<std::string_view, 2> kRememberedLoginSecrets = {"PASSWORD", "password"};

/// The services of `BackEndLogin::Configure`.
BackEndLoginServices& ConfiguredBackendServices();

template <class F>
auto BackEndLogin::Bind(F fn) {
  Handle<BackEndLogin> self(this);
  const uint64_t session = session_;
  return [self, session, fn = std::move(fn)](const auto& answer) {
    BackEndLogin* me = self.Get();
    if (!me || me->session_ != session) return;
    fn(*me, answer);
  };
}

}  // namespace kx
