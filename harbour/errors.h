// Harbour's errors for the package: runtime errors of subsystem SURVEYX for
// the function call in progress, and the unrecoverable error that ends the
// program. The bottom of the package: it uses nothing else of it.
#pragma once

namespace harbour {

// Ends the program with Harbour's own unrecoverable error (number 9000, as
// Harbour numbers one that has none of its own), naming the module.
[[noreturn]] void end_program(const char* message);

// Runs `fn`; an exception it lets out (memory exhausted) ends the program
// with Harbour's unrecoverable error rather than unwinding into Harbour's C.
void run_guarded(void (*fn)());

// Raises a Harbour runtime error of subsystem SURVEYX for the function call
// in progress. The error handler decides what follows: it may quit, BREAK,
// or return .F. to let the function go on with its default result. It
// returns here in every case (a BREAK or QUIT is carried out by Harbour
// once the function has returned); it never unwinds.
void raise_error(int gen_code, int sub_code, const char* description);

}  // namespace harbour
