// The terminal driver that shows the package's screen itself (GTSX), for
// the parts of the package that ask what is shown or wait on its window. The
// driver registers itself; nothing here knows the driver.
#pragma once

#include "gfx/render.h"

namespace harbour {

// What a driver showing the package's screen offers: what it shows now
// (what SX_SNAPSHOT writes), and a wait in its window or for its terminal.
class ShownScreen {
 public:
  virtual ~ShownScreen() = default;
  virtual gfx::Image picture() = 0;
  // Waits up to `ms` for a key or a close, asleep, showing the screen as
  // it changes (in a terminal: a chart picture held back when it is due).
  // Does not unwind: a close is a quit request (or HB_K_CLOSE) that
  // Harbour carries out after the wait.
  virtual void wait_for_input(int ms) = 0;
  // After each of the module's routines: what it drew or the mode it set
  // is to be shown.
  virtual void routine_done() {}
};

// The driver showing the screen, or null (Harbour's screen is another
// GT's). Set by the driver for its lifetime.
ShownScreen* shown_screen();
void set_shown_screen(ShownScreen* screen);

}  // namespace harbour
