#include "game/shell/login_checks.h"

#include <algorithm>

#include "engine/ui/controls.h"
#include "game/core/censor.h"

namespace kx {

namespace {
constexpr std::string_view kSpace = " \t\r\n\v\f";

bool IsAtext(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool DotAtom(std::string_view s, bool (*allowed)(char)) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.') {
      if (s[i + 1] == '.') return false;
    } else if (!allowed(s[i])) {
      return false;
    }
  }
  return true;
}

bool IsDomainChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'; }
}  // namespace

std::string TrimSpace(std::string_view text) {
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

bool IsEmailValid(std::string_view text) {
  const std::string s = TrimSpace(text);
  if (s.empty() || s.back() == '.' || s.size() > 254) return false;
  const auto at = s.rfind('@');
  if (at == std::string::npos) return false;
  const std::string_view local = std::string_view(s).substr(0, at), domain = std::string_view(s).substr(at + 1);
  if (local.size() > 64 || !DotAtom(local, IsAtext) || !DotAtom(domain, IsDomainChar)) return false;
  // Labels neither start nor end with a hyphen.
  std::size_t start = 0;
  while (start <= domain.size()) {
    const auto end = std::min(domain.find('.', start), domain.size());
    const std::string_view label = domain.substr(start, end - start);
    if (label.front() == '-' || label.back() == '-') return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> EmailRefusal(std::string_view email) {
  if (!IsEmailValid(TrimSpace(email))) return "The email you entered is not valid!";
  return std::nullopt;
}

std::optional<std::string> CreateAccountRefusal(std::string_view email, std::string_view name, std::string_view password,
                                                std::string_view confirmPassword, const Censor* censor) {
  const std::string trimmedName = TrimSpace(name);
  if (auto refusal = EmailRefusal(email)) return refusal;
  if (trimmedName.empty()) return "Username cannot be empty!.";
  if (censor && censor->Test(trimmedName)) return "Inappropriate words used. Please choose a better display name.";
  if (password != confirmPassword) return "The passwords you entered do not match!";
  if (ui::Utf16Length(password) <= 7) return "Password must be atleast 8 characters long!";
  return std::nullopt;
}

}  // namespace kx
