// The DOS services the module uses, as plain functions over the machine the
// host binds (dos/machine.h). Error numbers are the run-time library's, in
// POSIX errno numbering: 2 no such file or path, 9 bad handle, 13 access
// denied, 24 too many open files.
#pragma once

#include <cstdint>

// Handle of the standard printer stream (PRN), open from program start.
inline constexpr int16_t dos_printer_handle = 4;

// Function 0Bh, check standard input status: true when a key waits in the
// keyboard buffer. The key is not taken.
bool dos_key_waiting();
