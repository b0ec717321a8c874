// CHART_WAIT_KEY on Harbour: the key buffer asked is Harbour's own, the one
// INKEY() reads and KEYBOARD fills.
#pragma once

#include "dos/keyboard.h"

namespace harbour {

// Looks at Harbour's next key (hb_inkeyNext) without taking it, so the
// application's next INKEY() reads the key that ended the wait. Between
// looks it lets Harbour run its idle tasks, which also gives up the
// processor for a moment; under GTSX it sleeps in the window's event wait
// in between.
class HarbourKeyboard final : public dos::KeyboardDevice {
 public:
  // May unwind: throws WaitAbandoned once the application has been asked
  // to end or to break out (QUIT, BREAK, an error handler's decision, a
  // close of GTSX's window) while it waits. It goes through the module's
  // key wait (CHART_WAIT_KEY), which holds nothing that needs freeing, up
  // to call_routine (routines.h), which ends the call.
  bool key_waiting() override;
};

// The wait ends without a key: Harbour carries out its pending request as
// soon as the routine has returned.
struct WaitAbandoned {};

}  // namespace harbour
