#include "game/realtime/email_check.h"

#include "game/core/email_address.h"

namespace kx::realtime::Data {

// One address check for the whole game: the login screen's and this one must agree.
bool IsEmailValid(std::string_view text) { return IsEmailAddressValid(text); }

}  // namespace kx::realtime::Data
