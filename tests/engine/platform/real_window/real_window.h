#pragma once
// A real window brings in system libraries (X11 through SDL, D-Bus for the desktop
// notifications) that keep allocations for the whole process. A test program that opened one
// says so, and the leak checker then stays quiet at its exit; address errors are still
// reported, and programs that open no window are checked for leaks as usual.
namespace kx::testing {

/// Marks this program as one that opened a real window (link kx_test_real_window).
void NoteRealWindowOpened();

}  // namespace kx::testing
