#include "harbour/window_keys.h"

#include "gfx/font.h"
#include "hbapigt.h"
#include "inkey.ch"

namespace harbour {

int harbour_key(const window::Key& key) {
  int flags = 0;
  if (key.shift) flags |= HB_KF_SHIFT;
  if (key.ctrl) flags |= HB_KF_CTRL;
  if (key.alt) flags |= HB_KF_ALT;
  using window::KeyName;
  switch (key.name) {
    case KeyName::character:
      if (flags != 0) return HB_INKEY_NEW_CHARF(key.character, flags);
      if (key.character < 0x80) return HB_INKEY_NEW_CHAR(key.character);
      // As Unicode, so that Harbour gives the application the byte of its
      // own code page.
      return HB_INKEY_NEW_UNICODE(static_cast<int>(gfx::cp437_unicode[key.character]));
    case KeyName::enter: return HB_INKEY_NEW_KEY(HB_KX_ENTER, flags);
    case KeyName::escape: return HB_INKEY_NEW_KEY(HB_KX_ESC, flags);
    case KeyName::backspace: return HB_INKEY_NEW_KEY(HB_KX_BS, flags);
    case KeyName::tab: return HB_INKEY_NEW_KEY(HB_KX_TAB, flags);
    case KeyName::up: return HB_INKEY_NEW_KEY(HB_KX_UP, flags);
    case KeyName::down: return HB_INKEY_NEW_KEY(HB_KX_DOWN, flags);
    case KeyName::left: return HB_INKEY_NEW_KEY(HB_KX_LEFT, flags);
    case KeyName::right: return HB_INKEY_NEW_KEY(HB_KX_RIGHT, flags);
    case KeyName::home: return HB_INKEY_NEW_KEY(HB_KX_HOME, flags);
    case KeyName::end: return HB_INKEY_NEW_KEY(HB_KX_END, flags);
    case KeyName::page_up: return HB_INKEY_NEW_KEY(HB_KX_PGUP, flags);
    case KeyName::page_down: return HB_INKEY_NEW_KEY(HB_KX_PGDN, flags);
    case KeyName::insert: return HB_INKEY_NEW_KEY(HB_KX_INS, flags);
    case KeyName::del: return HB_INKEY_NEW_KEY(HB_KX_DEL, flags);
    default: break;
  }
  const int f = static_cast<int>(key.name) - static_cast<int>(KeyName::f1);
  return HB_INKEY_NEW_KEY(HB_KX_F1 + f, flags);
}

}  // namespace harbour
