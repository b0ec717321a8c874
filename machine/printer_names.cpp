#include "machine/printer_names.h"

#include "base/ascii_case.h"

namespace machine {

bool dos_printer_name(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  for (std::string_view port : {"PRN", "LPT1", "LPT2", "LPT3"}) {
    if (base::same_ignoring_case(name, port)) return true;
  }
  return false;
}

bool harbour_default_printer(std::string_view setting) {
  return setting.empty() || setting == "|lpr" || dos_printer_name(setting);
}

}  // namespace machine
