// SX_WINDOW() for an application linked with another terminal driver
// (GTTRM in a terminal, for instance): the chart screen in a window of its
// own while a chart mode is set, its keys going to Harbour's key buffer.
// Under GTTRM in a terminal that draws sixels (asked at the first
// SX_WINDOW( .T. )) the chart goes to the terminal instead, as a sixel
// picture over GTTRM's screen (harbour/terminal_chart.h), and GTTRM draws
// its screen again, whole, when a text mode comes back. Under GTSX the
// chart is on the driver's own screen and this does nothing.
#pragma once

#include <string>

namespace harbour {

// Turns the chart window on or off. Gives what went wrong when it should
// show now and cannot (no display, no SDL); it is then off.
std::string set_chart_window(bool on);
bool chart_window_on();

// After each module routine: opens the window when a chart mode was set,
// closes it when a text mode came back. Gives what went wrong when it could
// not open (it is then off).
std::string follow_chart_mode();

// Reads the window's events: keys go to Harbour's key buffer. Called while
// a chart command waits for a key and from Harbour's idle state. Does not
// unwind: closing the window turns it off and the application goes on.
void poll_chart_window();

}  // namespace harbour
