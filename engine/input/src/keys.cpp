/*
 * Turns a key code into its printable name by using the enum value as an index into a fixed table.
 */
#include "engine/input/keys.h"

#include <array>

namespace kx {
namespace {
// Lookup is by position, so a name must sit at the index of its enumerator. Key::Count sets the
// size: too many names fail to compile, too few leave empty ones at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kNames = {
    "Unknown",    "A",        "B",         "C",       "D",        "E",    "F",     "G",     "H",     "I",
    "J",          "K",        "L",         "M",       "N",        "O",    "P",     "Q",     "R",     "S",
    "T",          "U",        "V",         "W",       "X",        "Y",    "Z",     "0",     "1",     "2",
    "3",          "4",        "5",         "6",       "7",        "8",    "9",     "Space", "Enter", "Escape",
    "Backspace",  "Tab",      "Delete",    "Home",    "End",      "Left", "Right", "Up",    "Down",  "LeftShift",
    "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "F1",   "F2",    "F3",    "F4",    "F5",
    "F6",         "F7",       "F8",        "F9",      "F10",      "F11",  "F12"};
}  // namespace

std::string_view KeyName(Key key) {
  const auto i = static_cast<std::size_t>(key);
  // A value past the table, Key::Count included, reads as "Unknown".
  return i < kNames.size() ? kNames[i] : kNames[0];
}

}  // namespace kx
