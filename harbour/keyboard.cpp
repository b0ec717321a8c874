#include "harbour/keyboard.h"

#include <chrono>
#include <thread>

#include "harbour/chart_window.h"
#include "harbour/shown_screen.h"
#include "hbapi.h"
#include "hbapigt.h"
#include "hbset.h"
#include "hbvm.h"

namespace harbour {

bool HarbourKeyboard::key_waiting() {
  // The event mask of SET EVENTMASK is what a plain INKEY() answers to.
  // Keys typed in the chart window (SX_WINDOW) come into Harbour's buffer.
  poll_chart_window();
  if (hb_inkeyNext(hb_setGetEventMask()) != 0) return true;
  if (hb_vmRequestQuery() != 0) throw WaitAbandoned{};
  // Under GTSX the wait sleeps in the window system's event wait (or, in
  // a terminal, until the terminal sends a byte), a quarter of a second at
  // most between turns of Harbour's idle tasks.
  if (ShownScreen* screen = shown_screen()) {
    screen->wait_for_input(250);
    if (hb_inkeyNext(hb_setGetEventMask()) != 0) return true;
    if (hb_vmRequestQuery() != 0) throw WaitAbandoned{};
  }
  const auto start = std::chrono::steady_clock::now();
  hb_idleState();
  // Inside an idle task Harbour's idle state does nothing and returns at
  // once; a short sleep then keeps the poll from spinning the processor.
  if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (hb_vmRequestQuery() != 0) throw WaitAbandoned{};
  return hb_inkeyNext(hb_setGetEventMask()) != 0;
}

}  // namespace harbour
