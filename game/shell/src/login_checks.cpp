/*
 * Checks the entries of the login forms and returns the first refusal as a text for the player, or
 * nothing when all pass.
 */
#include "game/shell/login_checks.h"

#include "engine/ui/controls.h"
#include "game/core/censor.h"
#include "game/core/email_address.h"

namespace kx {

std::optional<std::string> EmailRefusal(std::string_view email) {
  if (!IsEmailAddressValid(TrimWhiteSpace(email))) return "The email you entered is not valid!";
  return std::nullopt;
}

std::optional<std::string> CreateAccountRefusal(std::string_view email, std::string_view name, std::string_view password,
                                                std::string_view confirmPassword, const Censor* censor) {
  // A name made only of spaces becomes empty and is refused. The passwords are compared as typed,
  // untrimmed.
  const std::string trimmedName = TrimWhiteSpace(name);
  if (auto refusal = EmailRefusal(email)) return refusal;
  if (trimmedName.empty()) return "Username cannot be empty!.";
  if (censor && censor->Test(trimmedName)) return "Inappropriate words used. Please choose a better display name.";
  if (password != confirmPassword) return "The passwords you entered do not match!";
  // Seven UTF-16 units are refused and eight pass.
  if (ui::Utf16Length(password) <= 7) return "Password must be atleast 8 characters long!";
  return std::nullopt;
}

}  // namespace kx
