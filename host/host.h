// The host extension interface: the only way the module's host-callable
// routines (CFUNCZ, X_SCREEN, X_REWORD) reach the runtime that called them.
//
// A routine takes no arguments: it fetches its parameters by 1-based
// position, in ascending order, and hands back at most one result after all
// its fetches. The functions below forward to whichever runtime is bound
// (the built-in one of `surveyx run`, or another host's binding); the module
// never knows which.
//
// Unwinding: host_alloc and host_fatal may end the program; the host then
// unwinds out of the routine (a C++ exception through the module's code to
// the host's caller) and takes back every block the routine holds. Nothing else the routine holds goes back: it takes no DOS
// file handle, or anything else that needs giving back, before a call that
// may unwind. The other functions never unwind.
#pragma once

#include <cstdint>

// A signed 16-bit integer: the low 16 bits of a numeric parameter, a value
// with a fraction first truncated toward zero; any other kind, or an absent
// parameter, gives 0.
int16_t host_param_int(int16_t position);

// The bytes of a character parameter, followed by a zero byte (the value may
// hold zero bytes of its own). Stays valid and unchanged until the routine
// returns, also across host_alloc. Another kind or an absent parameter gives
// a null pointer.
const char* host_param_text(int16_t position);

// The length in bytes of a character parameter, its own zero bytes included
// and the terminating one not; at most 65,535, the host's string limit. 0 for
// another kind or an absent parameter. Routines that take binary data in a
// character value (a packed screen image) need it, since the zero byte after
// the text cannot tell where it ends. (Harbour: hb_parclen.)
uint16_t host_param_text_length(int16_t position);

// 1 for a true logical parameter, 0 for false, another kind or absent.
int16_t host_param_flag(int16_t position);

void host_return_int(int16_t value);
// The host copies the text up to its zero byte at once; null gives "".
void host_return_text(const char* text);
// The host copies exactly `length` bytes, zero bytes included, at once.
void host_return_bytes(const char* bytes, uint16_t length);

// A zero-filled block. When memory is exhausted the host stops the program
// with its own unrecoverable error and does not return: may unwind.
void* host_alloc(uint16_t size);
// Gives a block back; the caller passes the size it asked for.
void host_free(void* block, uint16_t size);

// Ends the program with the host's own unrecoverable error, as the runtime
// does when a string would pass its limit of 65,535 bytes. Does not return:
// always unwinds.
[[noreturn]] void host_fatal(const char* message);
