// The module's routines as Harbour functions: a call binds the package's
// machine and Harbour's key buffer for the routine. A chart print is part
// of the printer's job in progress (machine/print_jobs.h); a job that the
// printer's idle time ended and could not send is raised at the next call.
#pragma once

#include <string_view>

namespace harbour {

// Runs the module routine of that name with the parameters of the Harbour
// function call in progress; its result becomes the call's return value.
// A name the module does not have raises a Harbour runtime error. Nothing
// unwinds out of it into Harbour: a key wait the application abandons
// (QUIT, BREAK) unwinds through the module's code up to here and ends the
// call, and any other exception ends the program.
void call_routine(std::string_view name);

// True while a module routine runs (an idle task may call back in).
bool in_routine();

}  // namespace harbour
