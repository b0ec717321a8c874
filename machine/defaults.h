// The emulated machine as a host sets it up: the adapter, its monitor and
// the text mode it starts in, the console fonts, and the names a user
// chooses them by.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gfx/adapter.h"

namespace machine {

// The adapters and monitors by the names gfx::parse_adapter and
// gfx::parse_monitor take, for messages and help texts: "vga, ega, cga,
// mcga, hercules, mda" (the default first) and "mono, colour, enhanced,
// analog".
std::string_view adapter_names();
std::string_view monitor_names();

struct MachineChoice {
  gfx::AdapterKind adapter = gfx::AdapterKind::vga;
  gfx::Monitor monitor = gfx::Monitor::analog;
  int16_t mode = 3;
};

// What is not given, as the machine had it: the adapter's usual monitor,
// text mode 3 on a colour monitor and 7 on a mono one. Whether the three go
// together is the adapter's to say (gfx::Adapter throws when not).
MachineChoice choose_machine(gfx::AdapterKind adapter, std::optional<gfx::Monitor> monitor = std::nullopt,
                             std::optional<int16_t> mode = std::nullopt);

// Gives `adapter` the console fonts (read once per process) for the text it
// draws in graphics modes. Gives why they could not be read (the message
// names the file and the Debian package that holds it), nothing when they
// were; the adapter then leaves that text blank. What follows is the host's
// choice: the runner ends the run, the Harbour package raises the error
// once and goes on.
std::optional<std::string> load_console_fonts(gfx::Adapter& adapter);

// The line a person reads about fonts that could not be read, when the
// machine goes on without them.
std::string fonts_missing_message(std::string_view error);

}  // namespace machine
