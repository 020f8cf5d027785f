#include "tests/engine/platform/real_window/real_window.h"

namespace kx::testing {
namespace {
bool g_opened_real_window = false;
}  // namespace

void NoteRealWindowOpened() { g_opened_real_window = true; }

}  // namespace kx::testing

// Consulted by the leak checker at exit when the program is built with it.
extern "C" int __lsan_is_turned_off() { return kx::testing::g_opened_real_window ? 1 : 0; }
