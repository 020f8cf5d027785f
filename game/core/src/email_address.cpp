/*
 * Trims text and decides whether it has the plain form of an e-mail address. IsEmailAddressValid
 * works on a trimmed copy, splits it at the last '@' and hands the halves to IsDotAtom and
 * IsDomain. Quoted local parts and bracketed IP addresses are refused.
 */
#include "game/core/email_address.h"

#include <cctype>

namespace kx {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool IsAtext(char c) {
  // The cast keeps negative chars out of isalnum, and the 0x80 bound shuts out letters that a
  // locale might add.
  if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) return true;
  return std::string_view("!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos;
}

bool IsLabelChar(char c) { return static_cast<unsigned char>(c) < 0x80 && std::isalnum(static_cast<unsigned char>(c)); }

// Dot-separated atoms, none empty.
bool IsDotAtom(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  char prev = 0;
  for (char c : s) {
    if (c == '.') {
      if (prev == '.') return false;
    } else if (!IsAtext(c)) {
      return false;
    }
    prev = c;
  }
  return true;
}

bool IsDomain(std::string_view s) {
  if (s.empty() || s.size() > 253) return false;
  size_t labels = 0;
  size_t start = 0;
  // `<=` lets a trailing dot produce one last empty label, which is then refused.
  while (start <= s.size()) {
    size_t dot = s.find('.', start);
    std::string_view label = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!IsLabelChar(c) && c != '-') return false;
    ++labels;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // A single label such as "localhost" is not enough.
  return labels >= 2;
}

}  // namespace

std::string TrimWhiteSpace(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

bool IsEmailAddressValid(std::string_view text) {
  const std::string s = TrimWhiteSpace(text);
  if (s.empty() || s.size() > 254 || s.back() == '.') return false;
  // With two '@' signs the first lands in the local part, where IsAtext refuses it.
  const size_t at = s.rfind('@');
  if (at == std::string::npos) return false;
  const std::string_view local = std::string_view(s).substr(0, at);
  const std::string_view domain = std::string_view(s).substr(at + 1);
  return local.size() <= 64 && IsDotAtom(local) && IsDomain(domain);
}

}  // namespace kx
