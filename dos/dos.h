// The DOS services the module uses, as plain functions over the machine the
// host binds (dos/keyboard.h, dos/files.h). Error numbers are the run-time
// library's, in POSIX errno numbering: 2 no such file or path, 9 bad handle,
// 13 access denied, 24 too many open files, 28 no space left on the device.
//
// Unwinding: dos_key_waiting may unwind (a C++ exception passes through the
// caller) when the host ends the program while it waits: no key can ever
// come (dos::NoKeyPossible), the window the keys came from was closed
// (dos::ConsoleClosed), or the host's own wait ended the program (Harbour's
// quit). A caller holds nothing across it that it would have to give back.
// The file functions never unwind: they report every failure by its error
// number.
#pragma once

#include <cstdint>

// Handle of the standard printer stream (PRN), open from program start.
inline constexpr int16_t dos_printer_handle = 4;

// Access codes of function 3Dh.
inline constexpr int16_t dos_access_read = 0;
inline constexpr int16_t dos_access_write = 1;
inline constexpr int16_t dos_access_read_write = 2;

// Function 0Bh, check standard input status: true when a key waits in the
// keyboard buffer. The key is not taken. May unwind (see above).
bool dos_key_waiting();

// Function 3Dh, open an existing file: gives 0 and sets *handle, or gives
// the error number. A file that does not exist is never created. The handle
// stays taken until dos_close: a caller that holds one does not call
// anything that may unwind (host_alloc, host_fatal, dos_key_waiting) before
// it closes it.
int16_t dos_open(const char* path, int16_t access, int16_t* handle);
// Function 42h with method 2 and offset 0: the file pointer to the end of
// the file, so that what is written next follows the old contents. Gives 0
// or the error number.
int16_t dos_seek_end(int16_t handle);
// Function 40h: writes at most `count` bytes at the file pointer and sets
// *written to the number the file or device took (0 when the write fails).
// Gives 0 or the error number; a write that takes nothing at all counts as
// failed with 28, as the run-time library reports a full disk.
int16_t dos_write(int16_t handle, const void* bytes, uint16_t count, uint16_t* written);
// Function 3Eh: gives 0 or the error number.
int16_t dos_close(int16_t handle);

// The run-time library's last error number (errno): every failing call
// above sets it, a call that succeeds leaves it as it was.
int16_t dos_errno();
void dos_set_errno(int16_t number);
