#pragma once
// The one test of an e-mail address the player types (login, registration, recovery,
// binding). An address is checked, never rewritten: a rewritten address would sign in to
// another account or to none.
#include <string>
#include <string_view>

namespace kx {

/// `text` without surrounding white space.
std::string TrimWhiteSpace(std::string_view text);

/// True for a plain address "local@domain" (no display name, no comments, no quoting):
/// a dot-atom local part of at most 64 characters, a domain of dot-separated labels (letters,
/// digits, inner hyphens) with at least one dot, at most 254 characters in all. Surrounding
/// white space is ignored; a text ending in "." is invalid.
bool IsEmailAddressValid(std::string_view text);

}  // namespace kx
