#pragma once
// The checks of what the player types on the login screen, in the order the screen runs
// them; each gives the red message of the first failure, or nothing when all pass.
#include <optional>
#include <string>
#include <string_view>

namespace kx {

class Censor;

/// The e-mail check of both forms: "The email you entered is not valid!" unless the trimmed
/// text is a valid address (game/core/email_address.h).
std::optional<std::string> EmailRefusal(std::string_view email);

/// The create-account form: e-mail, then the trimmed name (empty, then the name filter), then
/// the passwords (equal, then at least 8 characters).
std::optional<std::string> CreateAccountRefusal(std::string_view email, std::string_view name, std::string_view password,
                                                std::string_view confirmPassword, const Censor* censor);

}  // namespace kx
