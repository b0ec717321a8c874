// LeakSanitizer's defaults for a program that may open the window. Xlib and
// libdbus (SDL opens a D-Bus connection for input methods and the screen
// saver) keep a few blocks to the end of the process, which LeakSanitizer
// would report at every exit of a run with a window. The definitions are
// process-wide hooks: include this file in a program's main source file
// only, never in a library.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define SURVEYX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SURVEYX_LEAK_CHECKED 1
#endif
#endif

#ifdef SURVEYX_LEAK_CHECKED
// The same list as a suppressions file says it, for programs that cannot
// carry the hooks (a Harbour program, whose main is Harbour's).
inline constexpr const char surveyx_leak_suppressions[] = "leak:libX11.so\nleak:libdbus-1.so\n";
extern "C" const char* __lsan_default_suppressions() { return surveyx_leak_suppressions; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
