// Keys typed in a surveyx window as Harbour's extended key codes
// (hbapigt.h: HB_INKEY_NEW_KEY and its kin), which Harbour's key buffer
// turns into the inkey.ch codes the application reads, Shift, Ctrl and Alt
// included.
#pragma once

#include "window/keys.h"

namespace harbour {

int harbour_key(const window::Key& key);

}  // namespace harbour
