// The names under which an application means the printer itself rather
// than a file: DOS's names for the printer port, and Harbour's default print
// file. One place decides, for every host, what they mean.
#pragma once

#include <string_view>

namespace machine {

// PRN and LPT1 to LPT3, in any case, with or without a trailing colon, as
// DOS took them: the printer port, whatever the directory holds.
bool dos_printer_name(std::string_view name);

// The print file setting of a Harbour program that chose no printer of its
// own: empty, Harbour's default "|lpr" (a pipe to lpr on Unix), or a DOS
// printer name (Harbour's default elsewhere, and what a program ported from
// DOS sets).
bool harbour_default_printer(std::string_view setting);

}  // namespace machine
